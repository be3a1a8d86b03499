/*
 * Extends a text item with two mouse-state colours and carries them through copying and template
 * XML, each override handling the colours itself and leaving the rest to QXTextDef.
 */
#include "htmlexport/QXLinkDef.h"

#include "htmlexport/TemplateAttributes.h"

QXLinkDef::QXLinkDef() { setFontUnderline(true); }

std::shared_ptr<QXPersistentObject> QXLinkDef::copy() const {
    auto object = QXTextDef::copy();
    // The base copy comes back as a general object, so the colours can be set only once it proves
    // to be a link.
    if (auto link = std::dynamic_pointer_cast<QXLinkDef>(object)) {
        link->m_pressedTextColor = m_pressedTextColor;
        link->m_hoveredTextColor = m_hoveredTextColor;
    }
    return object;
}

bool QXLinkDef::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    setTemplateColor(element, m_pressedTextColor, "m_pressedTextColor");
    setTemplateColor(element, m_hoveredTextColor, "m_hoveredTextColor");
    return QXTextDef::saveToXMLElement(element, recursive);
}

bool QXLinkDef::loadFromXMLElement(const platform::XMLElement& element) {
    m_pressedTextColor = templateColor(element, "m_pressedTextColor");
    m_hoveredTextColor = templateColor(element, "m_hoveredTextColor");
    return QXTextDef::loadFromXMLElement(element);
}
