#pragma once

#include "platform/foundation/ValueTransformer.h"

// A number with one decimal ("2.5").
class HSNumberFloatTransformer : public platform::ValueTransformer {
public:
    // The class bindings are told of is the number the value starts as, not the text it becomes.
    ValueClass transformedValueClass() const override { return ValueClass::Number; }
    platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};
