#pragma once

#include "platform/foundation/ValueTransformer.h"

// Completion percentages as text, the same way as HSPercentFormatter: integers as "25%", other numbers
// with two decimals ("12.50%"), anything else "0%". The reverse reads a text with "." as a real number and
// any other as an integer; a value that is no text gives 0.
class HSPercentTransformer : public platform::ValueTransformer {
public:
    // The class bindings are told of is the number the value starts as, not the text it becomes.
    ValueClass transformedValueClass() const override { return ValueClass::Number; }
    bool allowsReverseTransformation() const override { return true; }
    platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
    platform::PropertyValue reverseTransformedValue(const platform::PropertyValue& value) const override;
};
