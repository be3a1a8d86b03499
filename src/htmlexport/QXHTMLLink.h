#pragma once

#include "htmlexport/QXHTMLRendering.h"
#include "htmlexport/QXLinkDef.h"

// A link to another page of the site: under a CSS class whose rules (with hover and pressed colours) it
// writes as style blocks, or, without a class name, styled inline.
class QXHTMLLink : public QXLinkDef, public QXHTMLRendering {
public:
    const char* className() const override { return "QXHTMLLink"; }

    // Sets the class name and forgets the cached rules.
    void usePredefinedStyle(const std::string& styleId);
    const std::string& styleId() const { return m_styleIDToUse; }
    void setLinkXGap(int xGap, int yGap) {
        m_xGap = xGap;
        m_yGap = yGap;
    }
    void setLeftMargin(int margin) { m_leftMargin = margin; }
    void setForceInline(bool flag) { m_forceInline = flag; }

    std::string getHTMLAsString(QXHTMLExport& exporter) override;
    // The cached rules; made for the current class name when empty.
    std::string getStyleBlocksAsString() override;

private:
    std::string generateStyleBlocks(const std::string& styleId) const;

    int m_xGap = 0;
    int m_yGap = 0;
    int m_leftMargin = 0;
    bool m_forceInline = false;
    std::string m_styleIDToUse;
    std::string m_styleBlocks;
};
