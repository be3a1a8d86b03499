#pragma once

#include "htmlexport/QXPageItemDef.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <optional>
#include <string>

// A text item of a template: the text, its colour, font and underline, margin, alignment code, and whether
// the text stays the same on every page.
class QXTextDef : public QXPageItemDef {
public:
    QXTextDef();
    const char* className() const override { return "QXTextDef"; }

    const std::string& text() const { return m_text; }
    // Sets the text; extending grows the item to fit it (never shrinks it).
    void setText(const std::string& text, bool extendToFit);
    // The size the text needs: its measured width plus twice the margin plus 2, and its height.
    platform::Size calculateTextExtent(const std::string& text) const;

    const platform::Color& textColor() const { return m_textColor; }
    void setTextColor(const platform::Color& color) { m_textColor = color; }
    const std::optional<platform::Font>& font() const { return m_font; }
    void setFont(const std::optional<platform::Font>& font) { m_font = font; }
    bool fontUnderline() const { return m_fontUnderline; }
    void setFontUnderline(bool flag) { m_fontUnderline = flag; }
    int horizontalTextMargin() const { return m_horizontalTextMargin; }
    void setHorizontalTextMargin(int margin) { m_horizontalTextMargin = margin; }
    int textAlignment() const { return m_textAlignment; }
    void setTextAlignment(int alignment) { m_textAlignment = alignment; }
    bool textIsFixed() const { return m_textIsFixed; }
    void setTextIsFixed(bool flag) { m_textIsFixed = flag; }

    std::string fontFace() const { return m_font ? m_font->familyName() : std::string(); }
    double fontSize() const { return m_font ? m_font->pointSize() : 0; }
    int fontWeight() const;
    bool fontItalic() const;

    std::shared_ptr<QXPersistentObject> copy() const override;
    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;

private:
    std::string m_text;
    platform::Color m_textColor = platform::Color::rgb(0, 0, 0);
    std::optional<platform::Font> m_font;
    bool m_fontUnderline = false;
    int m_horizontalTextMargin = 0;
    int m_textAlignment = 1;
    bool m_textIsFixed = false;
};
