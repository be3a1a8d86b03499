#pragma once

#include "platform/foundation/ValueTransformer.h"

// Radians as whole degrees with a ring mark ("90˚"), rounded half to even.
class HSNumberRadToAngleTransformer : public platform::ValueTransformer {
public:
    ValueClass transformedValueClass() const override { return ValueClass::String; }
    platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};
