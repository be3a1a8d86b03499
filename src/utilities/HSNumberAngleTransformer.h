#pragma once

#include "platform/foundation/ValueTransformer.h"

// A number of degrees as a whole angle with a ring mark ("45˚"), cut toward zero.
class HSNumberAngleTransformer : public platform::ValueTransformer {
public:
    ValueClass transformedValueClass() const override { return ValueClass::String; }
    platform::PropertyValue transformedValue(const platform::PropertyValue& value) const override;
};
