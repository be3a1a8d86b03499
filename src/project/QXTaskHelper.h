#pragma once

#include "project/HSTimeSpanTask.h"
#include "project/QXProjectWorkingTime.h"
#include "utilities/HSDateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Duration formats and their texts, span and unit conversion (QXTaskHelper.cpp), and the time-scale
// units and label codes of the Gantt tiers (QXTaskHelper+TimeScale.cpp).
//
// Duration format codes: 3 minutes, 5 hours, 7 days, 9 weeks, 11 months, 19 percent, 21 no unit; +1 makes
// a unit elapsed (calendar time), +32 estimated. The unit words come from the "PMBase" string table.
class QXTaskHelper {
public:
    static QXTaskHelper helper() { return QXTaskHelper(); }
    static QXTaskHelper helperWithPercentage();

    bool isPercentageValid() const { return m_percentageValid; }
    void setPercentageValid(bool valid) { m_percentageValid = valid; }

    // The code of a typed unit text ("5d", "ed?", "50%"); the text becomes the display word for the value.
    // Text that names no unit takes the default code's unit, without its elapsed and estimated flags.
    int32_t parseDurationFormatDefaultFormat(double value, std::string& format, int32_t defaultFormat) const;
    int32_t parseDurationFormat(double value, std::string& format) const;
    // The display word of a value in a code ("day", "days", "edays?", "%").
    static std::string stringDurationFormat(int32_t format, double value);
    // The code text of a code ("d", "ew", "mo?"); empty for an unknown code.
    static std::string codeText(int32_t format);

    // A span as a number of the code's units, in calendar time (elapsed codes) or the project's working
    // time; none for the project counts as a project without working time.
    double unitsFormatProject(const HSTimeSpanTask& span, int32_t format, const QXProjectWorkingTime* project) const;
    // A span of that many units, in whole minutes; without a project the number is minutes.
    HSTimeSpanTask timeSpanFormatProject(double units, int32_t format, const QXProjectWorkingTime* project) const;
    std::string spanStringFormatProject(const HSTimeSpanTask& span, int32_t format,
                                        const QXProjectWorkingTime* project) const;
    std::string formatedDurationFormat(double value, int32_t format) const;

    // The number with at most `decimals` decimals (cut, not rounded) and the locale's decimal separator.
    std::string asStringDecimalsLessDecimals(double value, int32_t decimals, bool lessDecimals) const;
    std::string asString(double value) const { return asStringDecimalsLessDecimals(value, 2, true); }
    static std::string decimalSeperator();
    // Reads a number written with the locale's decimal separator; a negative maximum reads all decimals.
    static double asDoubleMaxDecimals(const std::string& text, int32_t maxDecimals);
    static double asDouble(const std::string& text) { return asDoubleMaxDecimals(text, -1); }
    // The date in the locale's short date style.
    std::string shortRegionalDate(const HSDateTime& date) const;

    static bool isMinutes(int32_t format);
    static bool isHours(int32_t format);
    static bool isDays(int32_t format);
    static bool isWeeks(int32_t format);
    static bool isMonths(int32_t format);
    static bool isElapsed(int32_t format);

    // Time-scale units: a count and unit letters ("15MIN", "1D", "3M"); units 1 minutes, 2 hours,
    // 3 days, 4 weeks, 5 months, 6 years.
    struct SpanItem {
        int32_t unit = 0;
        int64_t count = 0;
        std::optional<HSTimeSpanTask> step; // one step of units 1 to 4, made on first use
    };
    // Decoded once per text and shared; a text without unit letters gives an empty item.
    static std::shared_ptr<SpanItem> spanItemForSpan(const std::string& span);
    // The start of the unit step that contains the date.
    static HSDateTime floorSpan(const HSDateTime& time, const std::string& span);
    // The date one step later; none for a span without a unit.
    static std::optional<HSDateTime> addTimeSpan(const HSDateTime& time, const std::string& span);
    static int64_t asSeconds(const std::string& span);
    static int64_t asSecondsStartTime(const std::string& span, const std::optional<HSDateTime>& startTime);
    // How many base units one step has; calendar-exact for months and years from a given start.
    static int64_t unitCountBaseUnit(const std::string& span, const std::string& baseUnit);
    static int64_t unitCountBaseUnitTime(const std::string& span, const std::string& baseUnit,
                                         const std::optional<HSDateTime>& time);
    static std::string commonUnitSpan1Span2(const std::string& span1, const std::string& span2);
    static int64_t weekOfYear(const HSDateTime& time) { return time.weekNumber(); }
    // Weeks from time1's week to time2's, both counted.
    static int64_t weekSpanTime1Time2(const HSDateTime& time1, const HSDateTime& time2);
    // Finds the first code of `code`'s group in `format`, extends it over "0"-"9", "E" and "S", marks
    // it as "#code#" in the format and hands the full code back in `code`.
    static bool codeFormat(std::string& code, std::string& format);
    // A tier label: "%Y", "%M1", "%D2", "%h2" and the other codes expanded for the time, relative to the
    // chart's start and end.
    static std::string formatTimeTimeMinTimeMaxFormat(const HSDateTime& time, const HSDateTime& timeMin,
                                                      const HSDateTime& timeMax, const std::string& format);
    static std::string formatTimeFormat(const HSDateTime& time, const std::string& format);

private:
    bool m_percentageValid = false;
};
