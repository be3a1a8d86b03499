/*
 * Measures a text item's text, grows its frame to fit, and moves its fields to and from copies and
 * XML attributes. Sizing uses the font and margin held at that moment, so both must be set before
 * setText is asked to extend the frame. Copying, saving and loading each handle the item's own
 * fields and leave the rest to the base class, so a new field has to be added to all three.
 */
#include "htmlexport/QXTextDef.h"

#include "htmlexport/TemplateAttributes.h"

#include "utilities/QXCustomXMLAttributes.h"

#include "platform/graphics/TextLayout.h"

QXTextDef::QXTextDef() : m_font(defaultTemplateFont()) {}

platform::Size QXTextDef::calculateTextExtent(const std::string& text) const {
    platform::TextRunAttributes attributes;
    attributes.font = m_font;
    auto size = platform::TextLayout(text, attributes).exactSizeWithWidth(0);
    // A measured width of 80 with a margin of 5 gives 80 + 10 + 2 = 92. The height gets no margin.
    float width = static_cast<float>(size.width) + 2.0f * static_cast<float>(m_horizontalTextMargin) + 2.0f;
    return {width, size.height};
}

void QXTextDef::setText(const std::string& text, bool extendToFit) {
    m_text = text;
    if (!extendToFit)
        return;
    auto size = calculateTextExtent(text);
    auto frame = this->frame();
    // Each side grows on its own: a 100 by 20 frame with text needing 92 by 24 becomes 100 by 24.
    if (size.width > frame.size.width)
        frame.size.width = size.width;
    if (size.height > frame.size.height)
        frame.size.height = size.height;
    setFrame(frame);
}

// An item without a font counts as platform weight 0, which stays 0 on the template scale.
int QXTextDef::fontWeight() const { return templateFontWeight(m_font ? m_font->weight() : 0); }

bool QXTextDef::fontItalic() const { return fontIsItalic(m_font); }

std::shared_ptr<QXPersistentObject> QXTextDef::copy() const {
    auto object = QXPageItemDef::copy();
    if (auto text = std::dynamic_pointer_cast<QXTextDef>(object)) {
        text->m_textIsFixed = m_textIsFixed;
        text->m_text = m_text;
        text->m_textColor = m_textColor;
        text->m_font = m_font;
        text->m_fontUnderline = m_fontUnderline;
        text->m_textAlignment = m_textAlignment;
        text->m_horizontalTextMargin = m_horizontalTextMargin;
    }
    return object;
}

bool QXTextDef::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    setStringValueForAttribute(element, m_text, "m_textStr");
    setTemplateColor(element, m_textColor, "m_textColor");
    setTemplateFont(element, m_font, m_fontUnderline);
    setIntValueForAttribute(element, m_horizontalTextMargin, "m_iHorizontalTextMargin");
    setIntValueForAttribute(element, m_textAlignment, "m_textAlignment");
    setBoolValueForAttribute(element, m_textIsFixed, "m_bTextIsFixed");
    return QXPageItemDef::saveToXMLElement(element, recursive);
}

// Absent attributes replace the constructor's values: the alignment becomes 0 instead of 1, and
// without a font face m_font becomes empty.
bool QXTextDef::loadFromXMLElement(const platform::XMLElement& element) {
    m_text = element.attributeValue("m_textStr").value_or("");
    m_textColor = templateColor(element, "m_textColor");
    m_font = templateFont(element);
    m_fontUnderline = boolValueForAttributeValue(element, "m_bUnderline", false);
    m_horizontalTextMargin = intValueForAttributeValue(element, "m_iHorizontalTextMargin", 0);
    m_textAlignment = intValueForAttributeValue(element, "m_textAlignment", 0);
    m_textIsFixed = boolValueForAttributeValue(element, "m_bTextIsFixed", false);
    return QXPageItemDef::loadFromXMLElement(element);
}
