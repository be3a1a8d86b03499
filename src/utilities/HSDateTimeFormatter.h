#pragma once

#include "utilities/HSDateTime.h"
#include "utilities/HSFormatterValue.h"

#include "platform/text/AttributedString.h"

#include <cstdint>
#include <optional>
#include <string>

// Writes HSDateTime values as the texts users see and edit, and reads typed texts back, in one of six
// calendar kinds (the format type): 0 common era, 1 historic (BC and AD), 2 geological (years, shown
// divided by a power of ten while the picker's geological view is open), 3 weekly, 4 daily, 5 task dates.
//
// Display and editing operations require a value of their kind (InternalInconsistencyException
// otherwise). Readers return none with an error description for a value out of range; when a date
// setter refuses a month, day or time they stop, describe the refusal and return the value built so far.
class HSDateTimeFormatter {
public:
    HSDateTimeFormatter() = default;

    // The format type of a document time-scale type (0 standard, 1 daily, 2 weekly, 3 historic,
    // 4 geological, 5 task and 6 project management).
    static int32_t formatTypeForScale(int32_t scale);

    int32_t formatType() const { return m_type; }
    void setFormatType(int32_t type) { m_type = type; }
    int32_t yearScale() const { return m_yearScale; }
    const std::optional<std::string>& yearScaleSuffix() const { return m_yearSuffix; }
    void setYearScaleSuffix(int32_t scale, std::optional<std::string> suffix);

    // A formatter of the same format type; year scale and suffix are not copied.
    HSDateTimeFormatter copy() const;

    // None gives the empty text, a text is returned as it is, a date goes to the current type's
    // operation; anything else (and an unknown type) gives the empty text.
    std::string stringForObjectValue(const HSFormatterValue& value) const;
    // The text of stringForObjectValue with the attributes a cell draws it in.
    platform::AttributedString attributedStringForObjectValue(const HSFormatterValue& value,
                                                              const platform::TextAttributes& defaultAttributes) const;
    std::string editingStringForObjectValue(const HSFormatterValue& value) const;
    // An empty text reads as none with success; fails for an unknown type or when the reader gives none.
    bool getObjectValueForString(HSFormatterValue* value, const std::string& text,
                                 std::string* errorDescription = nullptr) const;
    bool isPartialStringValid(const std::string&, std::string* = nullptr) const { return true; }

    std::string stringForCommonEraDate(const HSDateTime& value) const;
    std::string stringForHistoricDate(const HSDateTime& value) const;
    std::string stringForGeologicalDate(const HSDateTime& value) const;
    std::string stringForWeeklyDate(const HSDateTime& value) const;
    std::string stringForDailyDate(const HSDateTime& value) const;
    std::string stringForTaskDate(const HSDateTime& value) const;

    std::string editingStringForCommonEraDate(const HSDateTime& value) const;
    std::string editingStringForHistoricDate(const HSDateTime& value) const;
    std::string editingStringForGeologicalDate(const HSDateTime& value) const;
    std::string editingStringForWeeklyDate(const HSDateTime& value) const;
    std::string editingStringForDailyDate(const HSDateTime& value) const;
    std::string editingStringForTaskDate(const HSDateTime& value) const;

    std::optional<HSDateTime> parseCommonEraDate(const std::string& text, std::string* error = nullptr) const;
    std::optional<HSDateTime> parseHistoricDate(const std::string& text, std::string* error = nullptr) const;
    std::optional<HSDateTime> parseGeologicalDate(const std::string& text, std::string* error = nullptr) const;
    std::optional<HSDateTime> parseWeeklyDate(const std::string& text, std::string* error = nullptr) const;
    std::optional<HSDateTime> parseDailyDate(const std::string& text, std::string* error = nullptr) const;
    std::optional<HSDateTime> parseTaskDate(const std::string& text, std::string* error = nullptr) const;

private:
    using Writer = std::string (HSDateTimeFormatter::*)(const HSDateTime&) const;
    // A text is returned as it is, a date goes to the writer of the current type, anything else is empty.
    std::string textForObjectValue(const HSFormatterValue& value, const Writer (&writers)[6]) const;

    int32_t m_type = 0;
    int32_t m_yearScale = 0;
    std::optional<std::string> m_yearSuffix;
};

// The current locale's short date pattern (no time).
std::string shortDateFormat();
