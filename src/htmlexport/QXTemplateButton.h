/*
 * Loads a button description when constructed and answers questions about it from the fields the
 * base class filled. After a failed load the answers mix defaults with the values read before the
 * failure. The picture calls pass state 0, 1 or 2 to getImage, which composes a new picture on
 * each call and gives none for a state without one.
 */
#pragma once

#include "htmlexport/QXTemplateButtonInfo.h"

// The questions a caller asks of a template button.
class QXTemplateButton : public QXTemplateButtonInfo {
public:
    // A failed load still gives the button.
    explicit QXTemplateButton(const std::string& path) { loadButtonFromFile(path); }

    // loadBitmap enables a state and resets it again when its picture cannot be read.
    bool hasNormalImage() const { return getButtonForButtonState(0).enabled(); }
    bool hasHoverImage() const { return getButtonForButtonState(1).enabled(); }
    bool hasActivateImage() const { return getButtonForButtonState(2).enabled(); }
    std::string fontFace() const { return m_buttonFont ? m_buttonFont->familyName() : std::string(); }
    // A fraction of a point is cut off, and 0 means there is no font.
    int fontSize() const { return m_buttonFont ? static_cast<int>(m_buttonFont->pointSize()) : 0; }
    bool isFontBold() const;
    bool isFontItalic() const;
    bool isFontUnderline() const { return m_fontUnderline; }
    const platform::Color& textColor() const { return m_textColor; }
    int horizontalAlignment() const { return m_stringAlignmentHrz; }
    int verticalAlignment() const { return m_stringAlignmentVert; }
    const TextGaps& textGaps() const { return m_textGaps; }
    // Any other render type makes both this and isTiling false, and createImage then draws no
    // middle.
    bool isStretching() const { return m_renderType == 0; }
    bool isTiling() const { return m_renderType == 1; }
    std::optional<platform::Image> imageNormalForSize(platform::Size size) const { return getImage(0, size); }
    std::optional<platform::Image> imageHoverForSize(platform::Size size) const { return getImage(1, size); }
    std::optional<platform::Image> imageActivateForSize(platform::Size size) const { return getImage(2, size); }
    std::optional<platform::Image> imageNormalForText(const std::string& text, bool showText = true) const {
        return getImage(0, text, showText);
    }
    std::optional<platform::Image> imageHoverForText(const std::string& text, bool showText = true) const {
        return getImage(1, text, showText);
    }
    std::optional<platform::Image> imageActivateForText(const std::string& text, bool showText = true) const {
        return getImage(2, text, showText);
    }
};
