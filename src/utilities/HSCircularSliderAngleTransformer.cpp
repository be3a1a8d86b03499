#include "utilities/HSCircularSliderAngleTransformer.h"

#include <cstdint>
#include <cstdlib>
#include <numbers>

platform::PropertyValue HSCircularSliderAngleTransformer::transformedValue(const platform::PropertyValue& value) const {
    float degrees = static_cast<float>(value.realValue()) * 180.0f / std::numbers::pi_v<float>;
    if (degrees < 90)
        degrees += 360;
    return static_cast<double>(-degrees);
}

platform::PropertyValue
HSCircularSliderAngleTransformer::reverseTransformedValue(const platform::PropertyValue& value) const {
    int64_t degrees = std::abs(static_cast<int64_t>(static_cast<int32_t>(value.integerValue())));
    if (degrees >= 360)
        degrees -= 360;
    return static_cast<double>(static_cast<float>(degrees) * std::numbers::pi_v<float> / 180.0f);
}
