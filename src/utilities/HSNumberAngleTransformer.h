#pragma once

#include "platform/foundation/ValueTransformer.h"

// A number of degrees as a whole angle with a ring mark ("45˚"), cut toward zero.
class HSNumberAngleTransformer : public platform::ValueTransformer {
public:
    // The class bindings are told of is the number the value starts as, not the text it becomes.
    ValueClass transformedValueClass() const override { return ValueClass::Number; }
    platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};
