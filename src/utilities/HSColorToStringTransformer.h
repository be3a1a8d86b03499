#pragma once

#include "platform/foundation/ValueTransformer.h"
#include "platform/graphics/Color.h"

#include <optional>
#include <string>

// Turns colour text into colours and back, for bindings. Colours are no property values, so the typed
// functions carry the colour side; through the generic interface a colour travels as its text form, so
// both directions give the text of the colour that the value stands for.
class HSColorToStringTransformer : public platform::ValueTransformer {
public:
    ValueClass transformedValueClass() const override { return ValueClass::Color; }
    bool allowsReverseTransformation() const override { return true; }
    // The text of the colour of a text value; black's text for anything else.
    platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
    // The text of the colour of a text value; none for anything else.
    platform::PropertyValue reverseTransformedValue(const platform::PropertyValue& value) const override;

    // The colour of the text; black for no text or text that is no colour.
    platform::Color transformedColor(const std::optional<std::string>& value) const;
    // The text of the colour; none for no colour.
    std::optional<std::string> reverseTransformedColor(const std::optional<platform::Color>& value) const;
};
