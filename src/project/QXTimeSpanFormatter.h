#pragma once

#include "project/QXProjectWorkingTime.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {
class AttributedString;
struct TextAttributes;
} // namespace platform

// Durations as text: a number in the unit of a duration format code ("2.5 days"), in the current locale, and
// the conversions between seconds and the units of a code.
//
// Scales: 0 minutes, 1 hours, 2 days, 3 weeks, 4 months.
class QXTimeSpanFormatter {
public:
    int32_t durationFormat() const { return m_durationFormat; }
    void setDurationFormat(int32_t format) { m_durationFormat = format; }

    // The code of a typed duration ("2,5 ed", "3 wks?", "50%" with percentages); the number goes to value.
    static int32_t formatForString(const std::string& text, double* value, bool allowPercentage = false);
    static int32_t formatForScale(int32_t scale, bool estimated, bool elapsed);
    static int32_t scaleForFormat(int32_t format, bool* elapsed = nullptr);
    static bool isElapsed(int32_t format);
    static bool isEstimated(int32_t format) { return (format & 32) != 0; }

    // Seconds in the units of a code, on the project's working time (calendar time for elapsed codes or
    // without a project). Percent and no-unit codes convert nothing; a working time of 0 gives 0.
    static double valueForDuration(double seconds, int32_t format, const QXProjectWorkingTime* project = nullptr);
    static double durationForValue(double value, int32_t format, const QXProjectWorkingTime* project = nullptr);
    // The value, rounded to two decimals, with its unit word ("2 days", "2.5 days", "2.25 days").
    static std::string stringForDuration(double value, int32_t format);

    std::string stringForObjectValue(double value) const { return stringForDuration(value, m_durationFormat); }
    std::string editingStringForObjectValue(double value) const { return stringForObjectValue(value); }
    // Durations have no attributed form: none, and cells draw the plain text.
    std::optional<platform::AttributedString>
    attributedStringForObjectValue(double value, const platform::TextAttributes& defaultAttributes) const;
    // The number of a typed text, in the text's own unit; 0 for the empty text. Always succeeds.
    bool getObjectValue(double* value, const std::string& text) const;
    bool isPartialStringValid(const std::string& /*text*/) const { return true; }

    // Number texts of the current locale: a double read from the start of the text (white space skipped)
    // with the locale's decimal separator, and a value written with a number of decimals.
    static std::optional<double> scanNumber(const std::string& text);
    static std::string numberText(double value, int32_t decimals);

private:
    int32_t m_durationFormat = 0;
};
