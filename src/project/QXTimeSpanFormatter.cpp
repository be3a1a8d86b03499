/*
 * Converts durations between seconds, numbers in a unit, and text in the current locale. A format
 * code is first reduced to a scale and an elapsed flag, and these give the seconds per unit that
 * both conversion directions share. Typed text is split into its number and the remaining unit
 * word; QXTaskHelper turns that word into a code and supplies the word again when text is written.
 * The static functions keep no state between calls.
 */
#include "project/QXTimeSpanFormatter.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextUtilities.h"
#include "project/QXNodeLists.h"
#include "project/QXTaskHelper.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// The cast is needed because std::isspace is undefined for negative char values, which the bytes
// of non-ASCII text can be.
bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Seconds of one unit of a scale; 0 when the working time gives none.
double secondsPerUnit(int32_t scale, bool calendar, const QXProjectWorkingTime& working) {
    switch (scale) {
    case 0:
        return 60;
    case 1:
        return 3600;
    case 2:
        // Working times are held in minutes, hence the factor 60: a day of 480 minutes gives 28800
        // seconds, against 86400 for a calendar day.
        return calendar ? 86400 : static_cast<double>(working.workingTimePerDay) * 60;
    case 3:
        return calendar ? 604800 : static_cast<double>(working.workingTimePerWeek) * 60;
    default:
        // A calendar month counts as 30 days. A working month of 20 days at 480 minutes gives
        // 576000 seconds.
        return calendar ? 2592000 : static_cast<double>(working.workingDaysPerMonth * working.workingTimePerDay) * 60;
    }
}

} // namespace

int32_t QXTimeSpanFormatter::formatForString(const std::string& text, double* value, bool allowPercentage) {
    const std::string s = platform::trimmedWhitespace(text);
    std::string m = platform::Locale::current().lowercase(s);
    const std::string separator = platform::Locale::current().decimalSeparator();
    auto inRun = [&](size_t at) {
        return std::isdigit(static_cast<unsigned char>(m[at])) || m[at] == '.' || isSpace(m[at]) ||
               (!separator.empty() && m.compare(at, separator.size(), separator) == 0);
    };
    // Text that does not start with a number is parsed as 0, but the caller's value is then left
    // as it was.
    const double number = scanNumber(m).value_or(0);
    if (auto scanned = scanNumber(m); scanned && value)
        *value = *scanned;
    // Cuts the first run of digits, points, separators and white space out of the text, so that
    // only the unit is left: with a decimal comma, "2,5 ed" becomes "ed" and "3 wks?" becomes
    // "wks?".
    size_t begin = 0;
    while (begin < m.size() && !inRun(begin))
        ++begin;
    size_t end = begin;
    // The separator may be longer than one byte, so it is stepped over whole; its later bytes
    // would not count as part of the run.
    while (end < m.size() && inRun(end))
        end += m.compare(end, separator.size(), separator) == 0 && !separator.empty() ? separator.size() : 1;
    m.erase(begin, end - begin);
    QXTaskHelper helper;
    helper.setPercentageValid(allowPercentage);
    return helper.parseDurationFormat(number, m);
}

int32_t QXTimeSpanFormatter::formatForScale(int32_t scale, bool estimated, bool elapsed) {
    if (scale < 0 || scale > 4)
        return estimated ? 32 : 0;
    // Working codes are odd and elapsed codes are the even ones that follow; 32 marks an estimate.
    // For days (scale 2) this gives 7 working, 8 elapsed and 39 working estimated. scaleForFormat
    // is the inverse and must change along with it.
    return (4 + 2 * scale - (elapsed ? 0 : 1)) | (estimated ? 32 : 0);
}

int32_t QXTimeSpanFormatter::scaleForFormat(int32_t format, bool* elapsed) {
    // Working days are the fallback: 7, 39 and every code not listed below end up here.
    int32_t scale = 2;
    bool calendar = false;
    switch (format) {
    case 3:
    case 35:
        scale = 0;
        break;
    case 4:
    case 36:
        scale = 0, calendar = true;
        break;
    case 5:
    case 37:
        scale = 1;
        break;
    case 6:
    case 38:
        scale = 1, calendar = true;
        break;
    case 8:
    case 40:
        calendar = true;
        break;
    case 9:
    case 41:
        scale = 3;
        break;
    case 10:
    case 42:
        scale = 3, calendar = true;
        break;
    case 11:
    case 43:
        scale = 4;
        break;
    case 12:
    case 44:
        scale = 4, calendar = true;
        break;
    default:
        break;
    }
    if (elapsed)
        *elapsed = calendar;
    return scale;
}

bool QXTimeSpanFormatter::isElapsed(int32_t format) {
    return isElapsedDurationFormat(format);
}

double QXTimeSpanFormatter::valueForDuration(double seconds, int32_t format, const QXProjectWorkingTime* project) {
    // Codes with bit 16 set have no time unit, so the number passes through unchanged in both
    // directions.
    if (format & 16)
        return seconds;
    // Without a project the calendar flag is set, so the default working time passed here is never
    // read.
    const double unit = secondsPerUnit(scaleForFormat(format), !project || isElapsed(format),
                                       project ? *project : QXProjectWorkingTime());
    return unit > 0 ? seconds / unit : 0;
}

double QXTimeSpanFormatter::durationForValue(double value, int32_t format, const QXProjectWorkingTime* project) {
    if (format & 16)
        return value;
    return value * secondsPerUnit(scaleForFormat(format), !project || isElapsed(format),
                                  project ? *project : QXProjectWorkingTime());
}

std::string QXTimeSpanFormatter::stringForDuration(double value, int32_t format) {
    // Rounding comes before the unit word is chosen, so word and number agree: 0.999 is shown, and
    // worded, as 1.
    const double v = std::round(value * 100) / 100;
    const std::string unit = QXTaskHelper::stringDurationFormat(format, v);
    if (v == std::trunc(v))
        return platform::format("%lld ", static_cast<long long>(v)) + unit;
    // One decimal is enough when ten times the value is whole: 2.5 gives 25 and prints one
    // decimal, 2.25 gives 22.5 and prints two. The tolerance absorbs binary rounding errors.
    const double tenths = v * 10;
    return numberText(v, std::fabs(tenths - std::round(tenths)) < 1e-9 ? 1 : 2) + " " + unit;
}

bool QXTimeSpanFormatter::getObjectValue(double* value, const std::string& text) const {
    if (!value)
        return true;
    *value = 0;
    // The unit code is dropped here. Text without a number keeps the 0 set above.
    if (!text.empty())
        formatForString(text, value);
    return true;
}

std::optional<double> QXTimeSpanFormatter::scanNumber(const std::string& text) {
    const std::string separator = platform::Locale::current().decimalSeparator();
    size_t at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    std::string plain;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        plain += text[at++];
    bool digits = false;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        plain += text[at++], digits = true;
    // The position may equal the text's length here, which compare accepts.
    const bool point = !separator.empty() && text.compare(at, separator.size(), separator) == 0;
    if (point) {
        at += separator.size();
        // The number is rebuilt with a plain point, whatever the locale's separator, because
        // strtod does not know that separator.
        plain += '.';
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            plain += text[at++], digits = true;
    }
    // Digits on either side of the separator are enough, so "5," and ",5" are numbers with a
    // decimal comma, while a lone sign or separator is not.
    if (!digits)
        return std::nullopt;
    return std::strtod(plain.c_str(), nullptr);
}

std::string QXTimeSpanFormatter::numberText(double value, int32_t decimals) {
    std::string text = platform::format("%.*f", static_cast<int>(decimals), value);
    const std::string separator = platform::Locale::current().decimalSeparator();
    if (const size_t point = text.find('.'); point != std::string::npos && separator != ".")
        text.replace(point, 1, separator);
    return text;
}

std::optional<platform::AttributedString>
QXTimeSpanFormatter::attributedStringForObjectValue(double /*value*/,
                                                    const platform::TextAttributes& /*defaultAttributes*/) const {
    return std::nullopt;
}
