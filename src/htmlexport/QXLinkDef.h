#pragma once

#include "htmlexport/QXTextDef.h"

// A text item that is a hyperlink, with its colours while pressed and under the mouse. Underlined at creation.
class QXLinkDef : public QXTextDef {
public:
    QXLinkDef();
    const char* className() const override { return "QXLinkDef"; }

    const platform::Color& pressedTextColor() const { return m_pressedTextColor; }
    void setPressedTextColor(const platform::Color& color) { m_pressedTextColor = color; }
    const platform::Color& hoveredTextColor() const { return m_hoveredTextColor; }
    void setHoveredTextColor(const platform::Color& color) { m_hoveredTextColor = color; }

    std::shared_ptr<QXPersistentObject> copy() const override;
    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;

private:
    platform::Color m_pressedTextColor = platform::Color::rgb(0, 0, 0);
    platform::Color m_hoveredTextColor = platform::Color::rgb(0, 0, 0);
};
