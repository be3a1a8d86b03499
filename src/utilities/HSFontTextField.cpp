#include "utilities/HSFontTextField.h"

#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/ui/Window.h"

using namespace platform;

void HSFontTextField::startFontEditing() {
    if (window()) {
        window()->makeKeyAndOrderFront();
        window()->makeFirstResponder(this);
    }
}

Font HSFontTextField::currentFont() const {
    if (m_selectedFontAttributes && !m_selectedFontAttributes->family.empty())
        return fontForDescriptor(*m_selectedFontAttributes);
    return Font::systemFont();
}

void HSFontTextField::changeFont(const std::function<Font(const Font&)>& convert) {
    Font converted = convert(currentFont());
    m_selectedFontAttributes = fontDescriptorForFont(converted);
    if (const BindingInfo* info = m_bindings.infoForBinding("value"))
        if (auto object = info->observedObject.lock(); object && !info->keyPath.empty())
            object->setValueForKeyPath(propertyValueForAttributes(*m_selectedFontAttributes), info->keyPath);
}

PropertyValue HSFontTextField::propertyValueForAttributes(const FontDescriptor& attributes) {
    PropertyValue::Dictionary dictionary{
        {"family", attributes.family}, {"face", attributes.face},     {"size", attributes.size},
        {"bold", attributes.bold},     {"italic", attributes.italic},
    };
    return dictionary;
}
