#include "utilities/HSColorToStringTransformer.h"

#include "utilities/QXCustomXMLAttributes.h"

platform::Color HSColorToStringTransformer::transformedValue(const std::optional<std::string>& value) const {
    if (!value)
        return platform::Color::blackColor();
    return NSColorFromString(*value).value_or(platform::Color::blackColor());
}

std::optional<std::string>
HSColorToStringTransformer::reverseTransformedValue(const std::optional<platform::Color>& value) const {
    if (!value)
        return std::nullopt;
    return NSStringFromColor(value);
}
