#include "utilities/HSNumberAngleTransformer.h"

#include "platform/foundation/Format.h"

#include <cstdint>

platform::PropertyValue HSNumberAngleTransformer::transformedValue(const platform::PropertyValue& value) const {
    return platform::format("%d\u02DA", static_cast<int32_t>(value.integerValue()));
}
