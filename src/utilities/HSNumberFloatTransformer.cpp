#include "utilities/HSNumberFloatTransformer.h"

#include "platform/foundation/Format.h"

platform::PropertyValue HSNumberFloatTransformer::transformedValue(const platform::PropertyValue& value) const {
    return platform::format("%.01f", static_cast<double>(static_cast<float>(value.realValue())));
}
