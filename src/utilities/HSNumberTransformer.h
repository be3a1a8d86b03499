#pragma once

#include "platform/foundation/ValueTransformer.h"

// A number as a whole number, rounded half away from zero ("3" for 2.5).
class HSNumberTransformer : public platform::ValueTransformer {
public:
    ValueClass transformedValueClass() const override { return ValueClass::String; }
    platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};
