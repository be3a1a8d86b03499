#pragma once

#include "platform/foundation/ValueTransformer.h"

// A number as a whole number, rounded half away from zero ("3" for 2.5).
class HSNumberTransformer : public platform::ValueTransformer {
public:
    // The class bindings are told of is the number the value starts as, not the text it becomes.
    ValueClass transformedValueClass() const override { return ValueClass::Number; }
    platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};
