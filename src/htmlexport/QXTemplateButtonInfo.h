#pragma once

#include "htmlexport/QXHTMLButtonStruct.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <array>
#include <optional>
#include <string>

// A template button read from its description file (font, alignment, colour, text gaps, corner width,
// smallest width, render type and the three state pictures, one a line, CR LF), with each state picture cut
// into corners and a middle, and button pictures composed at a size or for a text.
class QXTemplateButtonInfo {
public:
    struct TextGaps {
        int left = 10, top = 10, right = 10, bottom = 10;
    };

    QXTemplateButtonInfo();
    virtual ~QXTemplateButtonInfo() = default;

    // Reads the description and its pictures; false for a missing file, a malformed line or a picture that
    // cannot be read (the values read so far stay).
    bool loadButtonFromFile(const std::string& path);
    const std::string& getButtonPath() const { return m_filePath; }
    const std::string& getButtonName() const { return m_filename; }
    int getHorizontalAlignment() const { return m_stringAlignmentHrz; }
    int getVerticalAlignment() const { return m_stringAlignmentVert; }
    // 0 normal, 1 hover, any other value pressed.
    QXHTMLButtonStruct& getButtonForButtonState(int state);
    const QXHTMLButtonStruct& getButtonForButtonState(int state) const;
    std::optional<platform::Image> getImage(int state, platform::Size size) const;
    // A picture sized for the text (at least the smallest width), with the text drawn in when asked.
    std::optional<platform::Image> getImage(int state, const std::string& text, bool showText) const;
    std::optional<platform::Image> createImage(const QXHTMLButtonStruct& button, platform::Size size) const;
    // Loads a state's picture from its path and cuts it; a picture that cannot be read resets the state.
    bool loadBitmap(QXHTMLButtonStruct& button) const;

protected:
    void initializeStructures();
    void updateImage(QXHTMLButtonStruct& button) const;

    bool m_fontUnderline = false;
    std::optional<platform::Font> m_buttonFont;
    platform::Color m_textColor;
    int m_stringAlignmentHrz = 1;
    int m_stringAlignmentVert = 1;
    int m_renderType = 0;
    TextGaps m_textGaps;
    int m_cornerWidth = 10;
    int m_minButtonWidth = 30;
    std::array<QXHTMLButtonStruct, 3> m_buttonArray;
    std::string m_filename;
    std::string m_filePath;
};
