#include "utilities/HSPercentFormatter.h"

#include "platform/foundation/Format.h"

#include <charconv>
#include <cstdlib>

std::string HSPercentFormatter::stringForObjectValue(const HSFormatterValue& value) const {
    if (const auto* integer = std::get_if<int64_t>(&value))
        return platform::format("%lld%%", static_cast<long long>(*integer));
    if (const auto* real = std::get_if<double>(&value))
        return platform::format("%.2f%%", *real);
    return "0%";
}

bool HSPercentFormatter::getObjectValueForString(HSFormatterValue* value, const std::string& text, std::string*) const {
    if (!value)
        return false;
    // Leading blanks are skipped and reading stops before a trailing "%"; no number reads 0.
    if (text.find('.') != std::string::npos) {
        size_t start = text.find_first_not_of(" \t\r\n");
        start = start == std::string::npos ? text.size() : start + (text[start] == '+');
        double real = 0;
        std::from_chars(text.data() + start, text.data() + text.size(), real);
        *value = real;
    } else {
        *value = static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10));
    }
    return true;
}

platform::AttributedString
HSPercentFormatter::attributedStringForObjectValue(const HSFormatterValue& value,
                                                   const platform::TextAttributes& defaultAttributes) const {
    return platform::AttributedString(stringForObjectValue(value), defaultAttributes);
}
