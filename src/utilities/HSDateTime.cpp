#include "utilities/HSDateTime.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>

namespace {

constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t SecondsPerYear = 31536000;     // 365 days
constexpr int64_t SecondsPerUnitMonth = 2678400; // 31 days
constexpr int64_t SecondsPerWeek = 604800;

[[noreturn]] void invalid(const char* reason) {
    throw platform::Exception(HSDateTime::InvalidException, reason);
}

int64_t saturate(__int128 value) {
    if (value > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (value < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date; month 1 to 12.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int64_t month;
    int64_t day;
};

Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2), m, d};
}

const int64_t BaseDay = daysFromCivil(1, 1, 1);
const int64_t Seconds3000 = (daysFromCivil(3000, 1, 1) - BaseDay) * SecondsPerDay;

// Days since 0001-01-01 of year/month/day; months beyond 12 and days beyond the month carry over.
int64_t daysSinceBase(int64_t year, int64_t month, int64_t day) {
    const int64_t m0 = month - 1;
    year += floorDiv(m0, 12);
    return daysFromCivil(year, m0 - floorDiv(m0, 12) * 12 + 1, 1) + (day - 1) - BaseDay;
}

int64_t clampField(int64_t value, int64_t maximum) {
    return value >= maximum ? maximum : value;
}

// The leading decimal number of a piece of text; 0 when there is none.
int64_t leadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    __int128 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<__int128>(value * 10 + (text[i] - '0'), std::numeric_limits<int64_t>::max());
    return static_cast<int64_t>(negative ? -value : value);
}

double leadingDouble(const std::string& text) {
    size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos)
        return 0;
    if (text[i] == '+')
        ++i;
    double value = 0;
    std::from_chars(text.data() + i, text.data() + text.size(), value);
    return value;
}

bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::string> split(const std::string& text, const char* separators) {
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (std::char_traits<char>::find(separators, std::char_traits<char>::length(separators), c))
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

HSDateTime fromTm(const std::tm& tm) {
    return HSDateTime::withYearsMonthDayHoursMinutesSeconds(tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                                                            static_cast<int8_t>(tm.tm_min),
                                                            static_cast<int8_t>(std::min(tm.tm_sec, 59)));
}

// The number before `letter` in `text`; `text` becomes what follows the letter. 0 when there is no letter.
double takeNumberBefore(std::string& text, char letter) {
    const size_t at = text.find(letter);
    if (at == std::string::npos)
        return 0;
    const double value = leadingDouble(text.substr(0, at));
    text.erase(0, at + 1);
    return value;
}

} // namespace

// Construction

HSDateTime HSDateTime::withYears(int64_t years) {
    HSDateTime value;
    value.setYear(years);
    return value;
}

HSDateTime HSDateTime::withYearsMonthDay(int64_t years, int64_t month, int64_t day) {
    return withYearsMonthDayHoursMinutesSeconds(years, month, day, 0, 0, 0);
}

HSDateTime HSDateTime::withYearsMonthDayHoursMinutesSeconds(int64_t years, int64_t month, int64_t day, int64_t hours,
                                                            int8_t minutes, int8_t seconds) {
    HSDateTime value;
    value.setYear(years);
    value.setMonth(month);
    value.setDay(day);
    value.setHour(hours);
    value.setMinute(minutes);
    value.setSecond(seconds);
    return value;
}

HSDateTime HSDateTime::withMonthsDay(int64_t months, int64_t day) {
    HSDateTime value;
    value.m_scale = 1;
    value.setMonth(months);
    value.setDay(day);
    return value;
}

HSDateTime HSDateTime::withWeeksDay(int64_t weeks, int64_t day) {
    HSDateTime value;
    value.m_scale = 2;
    value.setWeek(weeks);
    value.setDay(day);
    return value;
}

HSDateTime HSDateTime::withDays(int64_t days) {
    HSDateTime value;
    value.m_scale = 3;
    value.setDay(days);
    return value;
}

HSDateTime HSDateTime::withHours(int64_t hours) {
    HSDateTime value;
    value.m_scale = 4;
    value.setHour(hours);
    return value;
}

std::optional<HSDateTime> HSDateTime::dateWithString(const std::string& text) {
    if (text.empty() || text.size() >= 2000)
        return std::nullopt;
    for (unsigned char c : text)
        if (c >= 0x80 || c == 0)
            return std::nullopt;

    long long count = 0;
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
    HSDateTime value;
    const char* s = text.c_str();
    switch (s[0]) {
    case 'Y':
        std::sscanf(s, "Y%lld/%d/%d %d:%d:%d", &count, &month, &day, &hour, &minute, &second);
        value.m_scale = 0;
        break;
    case 'M':
        std::sscanf(s, "M%lld/%d %d:%d:%d", &count, &day, &hour, &minute, &second);
        value.m_scale = 1;
        break;
    case 'W':
        std::sscanf(s, "W%lld/%d %d:%d:%d", &count, &day, &hour, &minute, &second);
        value.m_scale = 2;
        break;
    case 'D':
        std::sscanf(s, "D%lld %d:%d:%d", &count, &hour, &minute, &second);
        value.m_scale = 3;
        break;
    case 'H':
        std::sscanf(s, "H%lld:%d:%d", &count, &minute, &second);
        value.m_scale = 4;
        break;
    default:
        return std::nullopt;
    }
    // Small fields keep the low 8 bits of what was read, unchecked.
    value.m_year = count;
    value.m_month = static_cast<int8_t>(month);
    value.m_day = static_cast<int8_t>(day);
    value.m_hour = static_cast<int8_t>(hour);
    value.m_minute = static_cast<int8_t>(minute);
    value.m_second = static_cast<int8_t>(second);
    value.calcTimeInterval();
    return value;
}

std::optional<HSDateTime> HSDateTime::dateWithXMLTimeString(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    const std::string trimmed = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    const auto pieces = split(trimmed, ":");
    if (pieces.size() != 2 && !(pieces.size() == 3 && allDigits(pieces[0])))
        platform::assertionFailure("The string has unsupported time format");

    HSDateTime value;
    value.m_year = 1;
    value.m_month = 1;
    value.m_day = 1;
    value.m_hour = static_cast<int8_t>(clampField(leadingInteger(pieces[0]), 23));
    value.m_minute = static_cast<int8_t>(clampField(leadingInteger(pieces[1]), 59));
    value.m_second = pieces.size() == 3 ? static_cast<int8_t>(clampField(leadingInteger(pieces[2]), 59)) : 0;
    value.calcTimeInterval();
    return value;
}

std::optional<HSDateTime> HSDateTime::dateWithXMLDateString(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    const auto pieces = split(text, "-");
    if (pieces.size() != 3 || !allDigits(pieces[0]))
        platform::assertionFailure("The string has unsupported date format");
    return withYearsMonthDay(leadingInteger(pieces[0]), leadingInteger(pieces[1]), leadingInteger(pieces[2]));
}

std::optional<HSDateTime> HSDateTime::dateWithXMLDateTimeString(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    const auto pieces = split(text, "-:T+");
    if (pieces.size() < 3 || !allDigits(pieces[0]))
        platform::assertionFailure("The string has unsupported date format");
    auto piece = [&](size_t index, int64_t maximum) {
        return index < pieces.size() ? clampField(leadingInteger(pieces[index]), maximum) : 0;
    };
    HSDateTime value;
    value.setYear(leadingInteger(pieces[0]));
    value.setMonth(leadingInteger(pieces[1]));
    value.setDay(leadingInteger(pieces[2]));
    value.setHour(piece(3, 23));
    value.setMinute(static_cast<int8_t>(piece(4, 59)));
    value.setSecond(static_cast<int8_t>(piece(5, 59)));
    return value;
}

HSDateTime HSDateTime::currentDate() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    return fromTm(tm);
}

HSDateTime HSDateTime::systemDate() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return fromTm(tm);
}

HSDateTime HSDateTime::dateWithSystemDate(std::chrono::sys_seconds instant) {
    const std::time_t time = instant.time_since_epoch().count();
    std::tm tm{};
    localtime_r(&time, &tm);
    return withYearsMonthDay(tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday);
}

std::optional<HSDateTime> HSDateTime::dateTimeWithBaseSeconds(int64_t seconds) {
    if (seconds < 1)
        return std::nullopt;
    const Civil civil = civilFromDays(seconds / SecondsPerDay + BaseDay);
    const int64_t secondsOfDay = seconds % SecondsPerDay;
    HSDateTime value;
    value.m_year = civil.year;
    value.m_month = static_cast<int8_t>(civil.month);
    value.m_day = static_cast<int8_t>(civil.day);
    value.m_hour = static_cast<int8_t>(secondsOfDay / 3600);
    value.m_minute = static_cast<int8_t>(secondsOfDay % 3600 / 60);
    value.m_second = static_cast<int8_t>(secondsOfDay % 60);
    value.calcTimeInterval();
    return value;
}

bool HSDateTime::useAMPM() {
    // Documents may be read on worker threads.
    static std::mutex mutex;
    static std::map<std::string, bool> answers;
    std::lock_guard lock(mutex);
    const auto locale = platform::Locale::current();
    auto it = answers.find(locale.identifier());
    if (it != answers.end())
        return it->second;
    const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::string text = locale.shortTimeString(now);
    const bool uses = (!locale.amSymbol().empty() && text.find(locale.amSymbol()) != std::string::npos) ||
                      (!locale.pmSymbol().empty() && text.find(locale.pmSymbol()) != std::string::npos);
    answers.emplace(locale.identifier(), uses);
    return uses;
}

std::string HSDateTime::AMSymbol() {
    return platform::Locale::current().amSymbol();
}

std::string HSDateTime::PMSymbol() {
    return platform::Locale::current().pmSymbol();
}

int32_t HSDateTime::daysInMonthForYear(int32_t month, int32_t year) {
    if (!(year > 0 && year <= 3000 && month > 0 && month <= 12))
        platform::assertionFailure(
            "Invalid parameter not satisfying: year > 0 && year <= 3000 && month > 0 && month <= 12");
    static constexpr int32_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Every fourth year from 8 is a leap year until 1700; from then on the Gregorian rule applies.
    const bool leap = year >= 8 && year % 4 == 0 && (year < 1700 || year % 100 != 0 || year % 400 == 0);
    return lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

double HSDateTime::timeIntervalFromISO8601Duration(const std::string& text) {
    const size_t t = text.find('T');
    std::string datePart = text.substr(0, t);
    std::string timePart = t == std::string::npos ? std::string() : text.substr(t + 1);
    if (!datePart.empty() && datePart[0] == 'P')
        datePart.erase(0, 1);

    double years = 0, months = 0, days = 0;
    if (datePart.find('W') != std::string::npos) {
        const double weeks = takeNumberBefore(datePart, 'W');
        if (weeks != 0)
            return weeks * 7 * SecondsPerDay;
    } else {
        years = takeNumberBefore(datePart, 'Y');
        months = takeNumberBefore(datePart, 'M');
        days = takeNumberBefore(datePart, 'D');
    }
    const double hours = takeNumberBefore(timePart, 'H');
    const double minutes = takeNumberBefore(timePart, 'M');
    const double seconds = takeNumberBefore(timePart, 'S');
    return years * 365 * SecondsPerDay + months * 30 * SecondsPerDay + days * SecondsPerDay + hours * 3600 +
           minutes * 60 + seconds;
}

// Accessors

int64_t HSDateTime::year() const {
    return m_scale == 0 ? m_year : m_timeInterval / SecondsPerYear;
}

int64_t HSDateTime::month() const {
    if (m_scale == 1)
        return m_year;
    return m_scale == 0 ? m_month : m_timeInterval / SecondsPerUnitMonth;
}

int64_t HSDateTime::week() const {
    return m_scale == 2 ? m_year : m_timeInterval / SecondsPerWeek;
}

int64_t HSDateTime::day() const {
    if (m_scale == 3)
        return m_year;
    return m_scale == 4 ? m_timeInterval / SecondsPerDay : m_day;
}

int64_t HSDateTime::hour() const {
    return m_scale == 4 ? m_year : m_hour;
}

int32_t HSDateTime::daysInMonth() const {
    if (m_scale == 0 && m_year >= 1 && m_month >= 1)
        return daysInMonthForYear(m_month, static_cast<int32_t>(m_year));
    return 31;
}

int64_t HSDateTime::quarter() const {
    const int64_t m = month();
    return m / 3 + (m % 3 != 0 ? 1 : 0);
}

int64_t HSDateTime::halfYear() const {
    const int64_t m = month();
    return m / 6 + (m % 6 != 0 ? 1 : 0);
}

int64_t HSDateTime::yearday() const {
    int64_t days = day();
    const int64_t y = year();
    for (int64_t m = 1; m < month(); ++m)
        days += daysInMonthForYear(static_cast<int32_t>(m), static_cast<int32_t>(y));
    return days;
}

int64_t HSDateTime::calendarSeconds() const {
    // The instant is built from a 32-bit year.
    const int64_t y = static_cast<int32_t>(m_year);
    if (m_month <= 0)
        return (daysSinceBase(y, 1, 1)) * SecondsPerDay;
    if (m_day <= 0)
        return daysSinceBase(y, m_month, 1) * SecondsPerDay;
    return daysSinceBase(y, m_month, m_day) * SecondsPerDay + m_hour * 3600 + m_minute * 60 + m_second;
}

int64_t HSDateTime::weekday() const {
    if (!date())
        return 0;
    const int64_t days = floorDiv(calendarSeconds(), SecondsPerDay);
    return days - floorDiv(days, 7) * 7 + 1; // 0001-01-01 is a Monday
}

int64_t HSDateTime::weekNumber() const {
    if (!date())
        return 0;
    // ISO 8601: the week belongs to the year of its Thursday.
    const int64_t days = floorDiv(calendarSeconds(), SecondsPerDay) + BaseDay;
    const int64_t thursday = days - (weekday() - 1) + 3;
    const int64_t thursdayYear = civilFromDays(thursday).year;
    return (thursday - daysFromCivil(thursdayYear, 1, 1)) / 7 + 1;
}

std::optional<std::chrono::sys_seconds> HSDateTime::date() const {
    if (m_scale != 0 || m_year < 1)
        return std::nullopt;
    return std::chrono::sys_seconds(std::chrono::seconds(calendarSeconds() + BaseDay * SecondsPerDay));
}

std::optional<std::chrono::sys_seconds> HSDateTime::calendarDate() const {
    if (m_scale != 0 || m_year < 1)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = static_cast<int>(m_year - 1900);
    tm.tm_mon = std::max<int>(m_month, 1) - 1;
    tm.tm_mday = std::max<int>(m_day, 1);
    tm.tm_hour = m_hour;
    tm.tm_min = m_minute;
    tm.tm_sec = m_second;
    tm.tm_isdst = -1;
    return std::chrono::sys_seconds(std::chrono::seconds(std::mktime(&tm)));
}

// Text forms

namespace {

// The text of `separator` then the number, as "%d" writes it.
void appendNumber(std::string& text, char separator, long long number) {
    char digits[24];
    digits[0] = separator;
    const char* end = std::to_chars(digits + 1, digits + sizeof digits, number).ptr;
    text.append(digits, static_cast<size_t>(end - digits));
}

} // namespace

std::string HSDateTime::stringRepresentation() const {
    static constexpr char Scales[] = "YMWDH";
    if (m_scale < 0 || m_scale > 4)
        return {};
    std::string text;
    appendNumber(text, Scales[m_scale], m_year);
    switch (m_scale) {
    case 0:
        if (m_month != 0)
            appendNumber(text, '/', m_month);
        if (m_month != 0 && m_day != 0)
            appendNumber(text, '/', m_day);
        break;
    case 1:
    case 2:
        if (m_day != 0)
            appendNumber(text, '/', m_day);
        break;
    case 4:
        if (m_minute != 0 || m_second != 0) {
            appendNumber(text, ':', m_minute);
            appendNumber(text, ':', m_second);
        }
        return text;
    default:
        break;
    }
    if (m_hour != 0 || m_minute != 0 || m_second != 0) {
        appendNumber(text, ' ', m_hour);
        appendNumber(text, ':', m_minute);
        appendNumber(text, ':', m_second);
    }
    return text;
}

std::string HSDateTime::description() const {
    if (m_scale == 4) {
        std::string text = platform::format("H%02lld", static_cast<long long>(m_year));
        if (m_minute != 0 || m_second != 0)
            text += platform::format(":%02d:%02d", m_minute, m_second);
        return text;
    }
    std::string text = stringRepresentation();
    const size_t blank = text.find(' ');
    if (blank != std::string::npos)
        text = text.substr(0, blank) + platform::format(" %02d:%02d:%02d", m_hour, m_minute, m_second);
    return text;
}

std::string HSDateTime::XMLTimeString() const {
    return platform::format("%02d:%02d:%02d", m_hour, m_minute, m_second);
}

std::string HSDateTime::XMLDateString() const {
    return platform::format("%04lld-%02d-%02d", static_cast<long long>(m_year), m_month, m_day);
}

std::string HSDateTime::XMLDateTimeString() const {
    return platform::format("%04lld-%02d-%02dT%02d:%02d:%02d", static_cast<long long>(m_year), m_month, m_day, m_hour,
                            m_minute, m_second);
}

// Setters

void HSDateTime::setYear(int64_t year) {
    if (m_scale == 0) {
        m_year = year;
        calcTimeInterval();
    } else {
        setMonth(saturate(static_cast<__int128>(year) * 12 + 1));
    }
}

void HSDateTime::setMonth(int64_t month) {
    switch (m_scale) {
    case 0:
        if (m_year < 1 || m_year > 3000)
            invalid("invalid year to set month");
        if (month < 0 || month > 12)
            invalid("invalid month value");
        m_month = static_cast<int8_t>(month);
        break;
    case 1:
        m_year = month;
        break;
    default:
        setDay(saturate(static_cast<__int128>(month) * 31 + 1));
        return;
    }
    calcTimeInterval();
}

void HSDateTime::setWeek(int64_t week) {
    if (m_scale != 2) {
        setDay(saturate(static_cast<__int128>(week) * 7 + 1));
        return;
    }
    m_year = week;
    calcTimeInterval();
}

void HSDateTime::setDay(int64_t day) {
    switch (m_scale) {
    case 0:
        if (m_year < 1 || m_year > 3000)
            invalid("invalid year to set day");
        if (m_month < 1 || m_month > 12)
            invalid("invalid month to set day");
        if (day < 0 || day > daysInMonthForYear(m_month, static_cast<int32_t>(m_year)))
            invalid("invalid day value");
        m_day = static_cast<int8_t>(day);
        break;
    case 1:
    case 2:
        if (day < 0 || day > (m_scale == 1 ? 31 : 7))
            invalid("invalid day value");
        m_day = static_cast<int8_t>(day);
        break;
    case 3:
        m_year = day;
        break;
    default:
        setHour(saturate(static_cast<__int128>(day) * 24));
        return;
    }
    calcTimeInterval();
}

void HSDateTime::setHour(int64_t hour) {
    if (m_scale == 4) {
        m_year = hour;
    } else {
        if (hour < 0 || hour > 23)
            invalid("invalid time value");
        m_hour = static_cast<int8_t>(hour);
    }
    calcTimeInterval();
}

void HSDateTime::setMinute(int8_t minute) {
    if (minute < 0 || minute > 59)
        invalid("invalid time value");
    m_minute = minute;
    calcTimeInterval();
}

void HSDateTime::setSecond(int8_t second) {
    if (second < 0 || second > 59)
        invalid("invalid time value");
    m_second = second;
    calcTimeInterval();
}

void HSDateTime::calcTimeInterval() {
    const __int128 time = m_hour * 3600 + m_minute * 60 + m_second;
    const __int128 count = m_year;
    __int128 seconds = 0;
    switch (m_scale) {
    case 0:
        if (m_year < 0) {
            seconds = (count + 1) * SecondsPerYear;
        } else if (m_year == 0) {
            seconds = 0;
        } else if (m_year < 3000) {
            seconds = calendarSeconds();
        } else {
            seconds = Seconds3000 + (count - 3000) * SecondsPerYear;
            if (m_month >= 1) {
                seconds += (m_month - 1) * SecondsPerUnitMonth;
                if (m_day >= 1)
                    seconds += (m_day - 1) * SecondsPerDay + time;
            }
        }
        break;
    case 1:
    case 2:
        seconds = count * (m_scale == 1 ? SecondsPerUnitMonth : SecondsPerWeek) + time;
        if (m_day >= 1)
            seconds += (m_day - 1) * SecondsPerDay;
        break;
    case 3:
        seconds = count * SecondsPerDay + time;
        break;
    case 4:
        seconds = count * 3600 + m_minute * 60 + m_second;
        break;
    default:
        break;
    }
    m_timeInterval = saturate(seconds);
}

// Comparison and arithmetic

int HSDateTime::compare(const std::optional<HSDateTime>& other) const {
    if (!other || m_timeInterval < other->m_timeInterval)
        return -1;
    return m_timeInterval == other->m_timeInterval ? 0 : 1;
}

bool HSDateTime::isEqual(const HSDateTime& other) const {
    if (m_timeInterval != other.m_timeInterval || m_year != other.m_year)
        return false;
    const bool sameTime = m_hour == other.m_hour && m_minute == other.m_minute && m_second == other.m_second;
    switch (m_scale) {
    case 0:
        return m_month == other.m_month && m_day == other.m_day && sameTime;
    case 1:
    case 2:
        return m_day == other.m_day && sameTime;
    case 3:
        return sameTime;
    case 4:
        return m_minute == other.m_minute && m_second == other.m_second;
    default:
        return false;
    }
}

double HSDateTime::timeIntervalSinceDate(const HSDateTime& other) const {
    return static_cast<double>(m_timeInterval) - static_cast<double>(other.m_timeInterval);
}

void HSDateTime::addSeconds(int64_t seconds) {
    if (m_scale < 1 || m_scale > 4)
        platform::assertionFailure("invalid time scale to addSeconds:");
    const int64_t unit = m_scale == 1 ? SecondsPerUnitMonth : m_scale == 2 ? SecondsPerWeek : 0;
    int day = m_day, hour = m_hour, minute = m_minute, second = m_second;
    __int128 count = m_year;
    if (m_scale == 4) {
        count += seconds / 3600;
    } else {
        if (unit) {
            count += seconds / unit;
            day += static_cast<int>(seconds % unit / SecondsPerDay);
        } else {
            count += seconds / SecondsPerDay;
        }
        hour += static_cast<int>(seconds % SecondsPerDay / 3600);
    }
    minute += static_cast<int>(seconds % 3600 / 60);
    second += static_cast<int>(seconds % 60);

    for (; second > 59; second -= 60)
        ++minute;
    if (m_scale == 4) {
        for (; minute > 59; minute -= 60)
            ++count;
    } else {
        for (; minute > 59; minute -= 60)
            ++hour;
        for (; hour > 23; hour -= 24)
            unit ? ++day : ++count;
        const int daysPerUnit = m_scale == 1 ? 31 : 7;
        for (; unit && day > daysPerUnit; day -= daysPerUnit)
            ++count;
    }
    m_year = saturate(count);
    m_day = static_cast<int8_t>(day);
    m_hour = static_cast<int8_t>(hour);
    m_minute = static_cast<int8_t>(minute);
    m_second = static_cast<int8_t>(second);
    calcTimeInterval();
}

std::optional<HSDateTime> HSDateTime::dateWithResolution(int32_t resolution) const {
    switch (resolution) {
    case 0:
        return withYears(year());
    case 2:
        return withYearsMonthDay(year(), month(), day());
    case 4:
        return withYearsMonthDayHoursMinutesSeconds(year(), month(), day(), hour(), 0, 0);
    case 5:
        return withYearsMonthDayHoursMinutesSeconds(year(), month(), day(), hour(), minute(), 0);
    case 6:
        return withYearsMonthDayHoursMinutesSeconds(year(), month(), day(), hour(), minute(), second());
    default:
        return std::nullopt;
    }
}
