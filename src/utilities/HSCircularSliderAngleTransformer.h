#pragma once

#include "platform/foundation/ValueTransformer.h"

// Between a model angle in radians and the value of a circular slider: the negated degrees, kept in
// [-450, -90). The reverse gives radians from 0 to 2π.
class HSCircularSliderAngleTransformer : public platform::ValueTransformer {
public:
    ValueClass transformedValueClass() const override { return ValueClass::Number; }
    bool allowsReverseTransformation() const override { return true; }
    platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
    platform::PropertyValue reverseTransformedValue(const platform::PropertyValue& value) const override;
};
