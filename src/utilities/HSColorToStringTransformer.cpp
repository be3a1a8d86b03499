#include "utilities/HSColorToStringTransformer.h"

#include "utilities/QXCustomXMLAttributes.h"

platform::PropertyValue HSColorToStringTransformer::transformedValue(const platform::PropertyValue& value) const {
    return NSStringFromColor(transformedColor(value.isString() ? std::optional(value.stringValue()) : std::nullopt));
}

platform::PropertyValue
HSColorToStringTransformer::reverseTransformedValue(const platform::PropertyValue& value) const {
    if (!value.isString())
        return {};
    auto color = NSColorFromString(value.stringValue());
    return color ? platform::PropertyValue(NSStringFromColor(color)) : platform::PropertyValue();
}

platform::Color HSColorToStringTransformer::transformedColor(const std::optional<std::string>& value) const {
    if (!value)
        return platform::Color::blackColor();
    return NSColorFromString(*value).value_or(platform::Color::blackColor());
}

std::optional<std::string>
HSColorToStringTransformer::reverseTransformedColor(const std::optional<platform::Color>& value) const {
    if (!value)
        return std::nullopt;
    return NSStringFromColor(value);
}
