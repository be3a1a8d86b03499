#include "utilities/HSNumberRadToAngleTransformer.h"

#include "platform/foundation/Format.h"

#include <cmath>
#include <numbers>

platform::PropertyValue HSNumberRadToAngleTransformer::transformedValue(const platform::PropertyValue& value) const {
    // lrint rounds halves to even in the default rounding mode.
    float radians = static_cast<float>(value.realValue());
    return platform::format("%ld\u02DA", std::lrint(radians * 180.0f / std::numbers::pi));
}
