#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Font.h"
#include "platform/text/FontDescriptor.h"
#include "platform/ui/Binding.h"
#include "platform/ui/TextField.h"

#include <functional>
#include <optional>

// A text field that holds font attributes chosen through the font panel and writes them to the object
// bound to its "value".
class HSFontTextField : public platform::TextField {
public:
    using TextField::TextField;

    bool acceptsFirstResponder() const override { return true; }
    const std::optional<platform::FontDescriptor>& selectedFontAttributes() const { return m_selectedFontAttributes; }
    void setSelectedFontAttributes(std::optional<platform::FontDescriptor> attributes) {
        m_selectedFontAttributes = std::move(attributes);
    }
    // Brings the window front and takes the focus, so the font panel's changes come here.
    void startFontEditing();
    // The font the panel starts from: the stored attributes (at their own size), else the system font.
    platform::Font currentFont() const;
    // The font panel's change, as a conversion of the current font.
    void changeFont(const std::function<platform::Font(const platform::Font&)>& convert);

    platform::Bindings& bindings() { return m_bindings; }
    // The attributes as a bound value: family, face, size, bold, italic.
    static platform::PropertyValue propertyValueForAttributes(const platform::FontDescriptor& attributes);

private:
    std::optional<platform::FontDescriptor> m_selectedFontAttributes;
    platform::Bindings m_bindings;
};
