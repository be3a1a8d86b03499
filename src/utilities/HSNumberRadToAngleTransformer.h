#pragma once

#include "platform/foundation/ValueTransformer.h"

// Radians as whole degrees with a ring mark ("90˚"), rounded half to even.
class HSNumberRadToAngleTransformer : public platform::ValueTransformer {
public:
    // The class bindings are told of is the number the value starts as, not the text it becomes.
    ValueClass transformedValueClass() const override { return ValueClass::Number; }
    platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};
