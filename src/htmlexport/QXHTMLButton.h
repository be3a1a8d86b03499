#pragma once

#include "htmlexport/QXButtonDef.h"
#include "htmlexport/QXHTMLRendering.h"

#include <optional>

namespace platform {
class Image;
}

// A navigation button of a button group: three state pictures made at the button's size with its text drawn
// in, and an anchor that swaps them as the pointer moves over and presses it.
class QXHTMLButton : public QXButtonDef, public QXHTMLRendering {
public:
    const char* className() const override { return "QXHTMLButton"; }

    void setButtonXGap(int xGap, int yGap) {
        m_xGap = xGap;
        m_yGap = yGap;
    }
    void usePredefinedStyle(const std::string& styleId) { m_styleIDToUse = styleId; }
    const std::string& styleId() const { return m_styleIDToUse; }

    std::string getHTMLAsString(QXHTMLExport& exporter) override;
    std::string getStyleBlocksAsString() override { return m_styleBlocks; }

    // The picture of a state (0 normal, 1 hovered, 2 pressed) at the button's size; none when the state's
    // source picture cannot be read or is empty.
    std::optional<platform::Image> prestretchedButtonImage(int buttonState, bool drawText) const;
    // That picture added to the site's "zvfiles" folder; its path there, or empty.
    std::string createPrestretchedButton(QXHTMLExport& exporter, int buttonState, bool drawText);

private:
    std::string generateStyleBlocks(const std::string& styleId) const;

    int m_xGap = 0;
    int m_yGap = 0;
    std::string m_styleIDToUse;
    std::string m_styleBlocks;
};
