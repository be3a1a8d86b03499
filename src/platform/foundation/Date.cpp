#include "platform/foundation/Date.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

constexpr double MaximumMagnitude = 1e17;
constexpr int64_t SecondsPerDay = 86400;

int64_t floorDivide(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    int64_t era = floorDivide(year, 400);
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day) {
    days += 719468;
    int64_t era = floorDivide(days, 146097);
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = yearOfEra + era * 400 + (month <= 2);
}

// 1 - 0.digits, as decimal digits without trailing zeros; `digits` is non-empty and ends in a non-zero digit.
std::string complementFraction(const std::string& digits) {
    std::string result(digits.size(), '0');
    for (size_t i = 0; i < digits.size(); ++i)
        result[i] = static_cast<char>('0' + ('9' - digits[i]));
    result.back() = static_cast<char>(result.back() + 1);
    return result;
}

// Splits |value| into its integer part and the exact decimal digits of its fraction (glibc prints doubles
// exactly); trailing zeros are dropped.
void splitExactly(double magnitude, int64_t& integer, std::string& fraction) {
    char buffer[1200];
    std::snprintf(buffer, sizeof buffer, "%.1100f", magnitude);
    std::string text(buffer);
    size_t point = text.find('.');
    integer = std::strtoll(text.substr(0, point).c_str(), nullptr, 10);
    fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
}

bool readDigits(std::string_view text, size_t& i, size_t count, int64_t& value) {
    if (text.size() - i < count)
        return false;
    value = 0;
    for (size_t end = i + count; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool expect(std::string_view text, size_t& i, char c) {
    if (i >= text.size() || text[i] != c)
        return false;
    ++i;
    return true;
}

} // namespace

Date Date::now() {
    auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    return fromTimeIntervalSince1970(std::chrono::duration<double>(since1970).count());
}

std::string Date::iso8601String() const {
    double value = std::isnan(m_seconds) ? 0 : std::clamp(m_seconds, -MaximumMagnitude, MaximumMagnitude);
    int64_t integer;
    std::string fraction;
    splitExactly(std::fabs(value), integer, fraction);
    int64_t seconds = integer;
    if (value < 0) {
        seconds = fraction.empty() ? -integer : -(integer + 1);
        if (!fraction.empty())
            fraction = complementFraction(fraction);
    }
    seconds += static_cast<int64_t>(TimeIntervalBetween1970AndReferenceDate);
    int64_t days = floorDivide(seconds, SecondsPerDay);
    int64_t secondOfDay = seconds - days * SecondsPerDay;
    int64_t year, month, day;
    civilFromDays(days, year, month, day);

    char buffer[96];
    const char* sign = year < 0 ? "-" : (year > 9999 ? "+" : "");
    std::snprintf(buffer, sizeof buffer, "%s%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", sign,
                  static_cast<long long>(std::llabs(year)), static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    std::string text(buffer);
    if (!fraction.empty())
        text += "." + fraction;
    return text + "Z";
}

std::optional<Date> Date::fromISO8601String(std::string_view text) {
    size_t i = 0;
    bool negativeYear = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negativeYear = text[0] == '-';
        ++i;
    }
    size_t yearDigits = 0;
    while (i + yearDigits < text.size() && text[i + yearDigits] >= '0' && text[i + yearDigits] <= '9')
        ++yearDigits;
    int64_t year, month, day, hour, minute, second;
    if (yearDigits < 4 || yearDigits > 12 || !readDigits(text, i, yearDigits, year) || !expect(text, i, '-') ||
        !readDigits(text, i, 2, month) || !expect(text, i, '-') || !readDigits(text, i, 2, day) ||
        !expect(text, i, 'T') || !readDigits(text, i, 2, hour) || !expect(text, i, ':') ||
        !readDigits(text, i, 2, minute) || !expect(text, i, ':') || !readDigits(text, i, 2, second))
        return std::nullopt;
    std::string fraction;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            fraction += text[i];
        if (fraction.empty())
            return std::nullopt;
    }
    if (!expect(text, i, 'Z') || i != text.size())
        return std::nullopt;
    if (negativeYear)
        year = -year;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    int64_t days = daysFromCivil(year, month, day);
    int64_t checkYear, checkMonth, checkDay;
    civilFromDays(days, checkYear, checkMonth, checkDay);
    if (checkMonth != month || checkDay != day)
        return std::nullopt;
    int64_t seconds = days * SecondsPerDay + hour * 3600 + minute * 60 + second -
                      static_cast<int64_t>(TimeIntervalBetween1970AndReferenceDate);

    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (fraction.empty())
        return Date(static_cast<double>(seconds));
    // seconds + 0.fraction, written as one exact decimal so that strtod rounds only once.
    std::string decimal = seconds >= 0 ? std::to_string(seconds) + "." + fraction
                                       : "-" + std::to_string(-(seconds + 1)) + "." + complementFraction(fraction);
    return Date(std::strtod(decimal.c_str(), nullptr));
}

} // namespace platform
