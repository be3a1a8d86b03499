#pragma once

#include "utilities/HSFormatterValue.h"

#include "platform/text/AttributedString.h"

#include <string>

// Percentages of completion: integers as "25%", other numbers with two decimals ("12.50%").
class HSPercentFormatter {
public:
    // "0%" for anything that is not a number.
    std::string stringForObjectValue(const HSFormatterValue& value) const;
    // The text of stringForObjectValue with the attributes a cell draws it in.
    platform::AttributedString attributedStringForObjectValue(const HSFormatterValue& value,
                                                              const platform::TextAttributes& defaultAttributes) const;
    // A text with "." reads as a floating number, any other as an integer; text that does not start with
    // a number reads 0. Never refuses a text; false only without a value to fill.
    bool getObjectValueForString(HSFormatterValue* value, const std::string& text,
                                 std::string* errorDescription = nullptr) const;
    bool isPartialStringValid(const std::string&, std::string* = nullptr) const { return true; }
};
