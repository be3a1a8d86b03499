#include "utilities/HSNumberTransformer.h"

#include "platform/foundation/Format.h"

#include <cmath>

platform::PropertyValue HSNumberTransformer::transformedValue(const platform::PropertyValue& value) const {
    return platform::format("%ld", std::lround(static_cast<float>(value.realValue())));
}
