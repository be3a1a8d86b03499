#include "utilities/HSPercentTransformer.h"

#include "utilities/HSPercentFormatter.h"

platform::PropertyValue HSPercentTransformer::transformedValue(const platform::PropertyValue& value) const {
    HSFormatterValue number;
    if (value.isInteger())
        number = value.integerValue();
    else if (value.isNumber())
        number = value.realValue();
    return HSPercentFormatter().stringForObjectValue(number);
}

platform::PropertyValue HSPercentTransformer::reverseTransformedValue(const platform::PropertyValue& value) const {
    if (!value.isString())
        return 0;
    HSFormatterValue number;
    HSPercentFormatter().getObjectValueForString(&number, value.stringValue());
    if (const auto* real = std::get_if<double>(&number))
        return *real;
    return std::get<int64_t>(number);
}
