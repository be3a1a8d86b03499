#pragma once

#include "platform/foundation/ValueTransformer.h"

// A number with one decimal ("2.5").
class HSNumberFloatTransformer : public platform::ValueTransformer {
public:
    ValueClass transformedValueClass() const override { return ValueClass::String; }
    platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};
