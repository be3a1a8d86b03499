#pragma once

#include "platform/foundation/ValueTransformer.h"

// A font-attribute dictionary (keys platform::FontNameAttribute and FontSizeAttribute) as
// "<display name> - <size>" ("Liberation Sans Bold - 12"). A font name that names no installed font shows
// as it is; a value that is no dictionary or has no font name gives none.
class HSFontAttributesToStringTransformer : public platform::ValueTransformer {
public:
    ValueClass transformedValueClass() const override { return ValueClass::String; }
    platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};
