// Time-scale units and label codes of the Gantt tiers.
#include "project/QXTaskHelper.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

constexpr int64_t SecondsPerDay = 86400;

// The leading integer of a text (blanks skipped, optional sign); `found` tells whether there was one.
int64_t leadingCount(const std::string& text, bool* found = nullptr) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const long long value = std::strtoll(begin, &end, 10);
    if (found)
        *found = end != begin;
    return value;
}

// Unit letters in the order they are tested, so that "MIN" wins over "M".
constexpr std::pair<const char*, int32_t> UnitLetters[] = {{"MIN", 1}, {"H", 2}, {"D", 3},
                                                           {"W", 4},   {"M", 5}, {"Y", 6}};

int32_t unitOfLetters(const std::string& text) {
    for (const auto& [letters, unit] : UnitLetters)
        if (text.find(letters) != std::string::npos)
            return unit;
    return 0;
}

int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The first `count` characters of a UTF-8 text.
std::string firstCharacters(const std::string& text, size_t count) {
    size_t end = 0;
    for (size_t seen = 0; end < text.size() && seen < count; ++seen) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

std::string upperFirst(const std::string& text) {
    return platform::Locale::current().uppercase(firstCharacters(text, 1));
}

std::string number(int64_t value) {
    return std::to_string(value);
}

std::string twoDigits(int64_t value) {
    return platform::format("%02lld", static_cast<long long>(value));
}

std::string ordinal(int64_t value, const std::vector<const char*>& suffixes) {
    const bool known = value >= 1 && value <= static_cast<int64_t>(suffixes.size());
    return number(value) + (known ? suffixes[static_cast<size_t>(value - 1)] : "");
}

[[noreturn]] void unknownFormat() {
    platform::assertionFailure("Unknown Format");
}

// The date that lies that many seconds after 0001-01-01, or the all-zero date below one second.
HSDateTime elapsedDate(int64_t seconds) {
    const auto date = HSDateTime::dateTimeWithBaseSeconds(seconds);
    return date ? *date : HSDateTime();
}

int64_t wholeUnitsFloor(int64_t seconds, int64_t unit) {
    return floorDiv(seconds, unit);
}

struct Label {
    const HSDateTime& time;
    const HSDateTime& start;
    const HSDateTime& end;
    const std::string& format;

    int64_t sinceStart() const { return time.baseSeconds() - start.baseSeconds(); }
    int64_t untilEnd() const { return end.baseSeconds() - time.baseSeconds(); }

    std::string year(const std::string& code) const {
        if (code == "%Y")
            return number(time.year());
        if (code == "%Y1")
            return platform::format("%04lld", static_cast<long long>(time.year())).substr(2);
        if (code == "%YS")
            return number(time.year() - start.year() + 1);
        if (code == "%YE")
            return number(end.year() - time.year() + 1);
        unknownFormat();
    }

    std::string halfYear(const std::string& code) const {
        auto count = [](const HSDateTime& elapsed) { return 2 * elapsed.year() + elapsed.halfYear(); };
        if (code == "%H")
            return number(time.halfYear());
        if (code == "%H1")
            return ordinal(time.halfYear(), {"st", "nd"});
        if (code == "%HS")
            return number(count(elapsedDate(sinceStart())));
        if (code == "%HE")
            return number(count(elapsedDate(untilEnd())));
        unknownFormat();
    }

    std::string quarter(const std::string& code) const {
        auto count = [](const HSDateTime& elapsed) { return 4 * elapsed.year() + elapsed.quarter(); };
        if (code == "%Q")
            return number(time.quarter());
        if (code == "%Q1")
            return ordinal(time.quarter(), {"st", "nd", "rd", "th"});
        if (code == "%QS")
            return number(count(elapsedDate(sinceStart())));
        if (code == "%QE")
            return number(count(elapsedDate(untilEnd())));
        platform::assertionFailure("Unknown Format " + code);
    }

    std::string month(const std::string& code) const {
        if (code == "%M")
            return HSDateTime::longMonthName(time.month());
        if (code == "%M1")
            return HSDateTime::monthName(time.month());
        if (code == "%M2")
            return upperFirst(HSDateTime::monthName(time.month()));
        if (code == "%M3")
            return twoDigits(time.month());
        if (code == "%M4")
            return number(time.month());
        if (code == "%MS" || code == "%ME")
            platform::assertionFailure("NOT IMPLEMENTED");
        unknownFormat();
    }

    std::string week(const std::string& code) const {
        if (code == "%W")
            return number(QXTaskHelper::weekOfYear(time));
        if (code == "%W1")
            return twoDigits(QXTaskHelper::weekOfYear(time));
        if (code == "%WS")
            return number(QXTaskHelper::weekSpanTime1Time2(start, time) + 1);
        if (code == "%WE")
            return number(QXTaskHelper::weekSpanTime1Time2(time, end) + 1);
        unknownFormat();
    }

    std::string day(const std::string& code) const {
        const int64_t startOfStartDay = start.totalDays() * SecondsPerDay;
        const int64_t startOfEndDay = end.totalDays() * SecondsPerDay;
        if (code == "%D")
            return number(time.day());
        if (code == "%D6")
            return twoDigits(time.day());
        if (code == "%D1")
            return number(time.yearday());
        if (code == "%D2")
            return HSDateTime::weekdayName(time.weekday());
        if (code == "%D3")
            return HSDateTime::weekdayShortName(time.weekday());
        if (code == "%D7")
            return firstCharacters(HSDateTime::weekdayShortName(time.weekday()), 2);
        if (code == "%D4")
            return upperFirst(HSDateTime::weekdayShortName(time.weekday()));
        if (code == "%D5")
            return number(time.weekday() + 1);
        if (code == "%D51")
            return "0" + number(time.weekday() + 1);
        if (code == "%DS" || code == "%DS1") // whole seconds either way, so the same quotient
            return number((time.baseSeconds() - startOfStartDay) / SecondsPerDay);
        if (code == "%DE")
            return number((startOfEndDay - time.baseSeconds()) / SecondsPerDay);
        unknownFormat();
    }

    std::string hour(const std::string& code) const {
        const int64_t h = time.hour();
        if (code == "%h")
            return number(h);
        if (code == "%h1")
            return twoDigits(h);
        if (code == "%h2")
            return number(h > 12 ? h - 12 : h == 0 && format.find("%P") != std::string::npos ? 12 : h);
        if (code == "%h3")
            return twoDigits(h > 12 ? h - 12 : h);
        if (code == "%hS")
            return number(wholeUnitsFloor(sinceStart(), 3600) + 1);
        if (code == "%hE")
            return number(wholeUnitsFloor(untilEnd(), 3600) + 1);
        unknownFormat();
    }

    std::string minute(const std::string& code) const {
        if (code == "%m")
            return number(time.minute());
        if (code == "%m1")
            return twoDigits(time.minute());
        if (code == "%mS")
            return number(wholeUnitsFloor(sinceStart(), 60) + 1);
        if (code == "%mE")
            return number(wholeUnitsFloor(untilEnd(), 60) + 1);
        unknownFormat();
    }
};

} // namespace

std::shared_ptr<QXTaskHelper::SpanItem> QXTaskHelper::spanItemForSpan(const std::string& span) {
    static std::map<std::string, std::shared_ptr<SpanItem>> cache;
    if (auto it = cache.find(span); it != cache.end())
        return it->second;
    auto item = std::make_shared<SpanItem>();
    std::string upper = span;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    const int32_t unit = unitOfLetters(upper);
    if (unit) {
        const int64_t count = leadingCount(span);
        item->unit = unit;
        item->count = count == 0 ? 1 : count;
    }
    cache.emplace(span, item);
    return item;
}

HSDateTime QXTaskHelper::floorSpan(const HSDateTime& time, const std::string& span) {
    const auto item = spanItemForSpan(span);
    const int64_t c = item->count;
    int64_t year = time.year(), month = time.month(), day = time.day(), hour = time.hour(), minute = time.minute();
    switch (item->unit) {
    case 1:
        minute -= minute % c;
        break;
    case 2:
        minute = 0;
        hour -= hour % c;
        break;
    case 3:
        day -= day % c;
        hour = minute = 0;
        break;
    case 4: {
        const auto monday =
            HSDateTime::dateTimeWithBaseSeconds(time.baseSeconds() - (time.weekday() - 1) * SecondsPerDay);
        if (monday) {
            year = monday->year();
            month = monday->month();
            day = monday->day();
        }
        hour = minute = 0;
        break;
    }
    case 5:
        month -= (month - 1) % c;
        day = hour = minute = 0;
        break;
    case 6:
        year -= year % c;
        month = day = 1;
        hour = minute = 0;
        break;
    default:
        platform::assertionFailure("strange");
    }
    return HSDateTime::withYearsMonthDayHoursMinutesSeconds(year, month, day, hour, static_cast<int8_t>(minute), 0);
}

std::optional<HSDateTime> QXTaskHelper::addTimeSpan(const HSDateTime& time, const std::string& span) {
    const auto item = spanItemForSpan(span);
    if (!item->step) {
        const int64_t c = item->count;
        switch (item->unit) {
        case 1:
            item->step = HSTimeSpanTask(0, 0, c, 0);
            break;
        case 2:
            item->step = HSTimeSpanTask(0, c, 0, 0);
            break;
        case 3:
            item->step = HSTimeSpanTask(c, 0, 0, 0);
            break;
        case 4:
            item->step = HSTimeSpanTask(7 * c, 0, 0, 0);
            break;
        default:
            break;
        }
    }
    if (item->step)
        return timeByIncreasingOnTimeSpan(time, *item->step);
    if (item->unit != 5 && item->unit != 6)
        return std::nullopt;

    int64_t year = time.year(), month = time.month();
    if (item->unit == 5) {
        month += item->count;
        for (; month > 12; month -= 12)
            ++year;
    } else {
        year += item->count;
    }
    const int64_t day = std::min<int64_t>(
        time.day(), HSDateTime::daysInMonthForYear(static_cast<int32_t>(month), static_cast<int32_t>(year)));
    return HSDateTime::withYearsMonthDayHoursMinutesSeconds(year, month, day, time.hour(), time.minute(),
                                                            time.second());
}

int64_t QXTaskHelper::asSeconds(const std::string& span) {
    return asSecondsStartTime(span, std::nullopt);
}

int64_t QXTaskHelper::asSecondsStartTime(const std::string& span, const std::optional<HSDateTime>& startTime) {
    if (span.empty())
        return 0;
    static constexpr int64_t seconds[] = {0, 60, 3600, SecondsPerDay, 604800, 2592000, 31536000};
    const int32_t unit = unitOfLetters(span);
    // Months and years measured from a start date are not supported; nothing asks for them.
    if (unit == 0 || (startTime && unit >= 5))
        platform::assertionFailure("ToDo");
    return leadingCount(span) * seconds[unit];
}

int64_t QXTaskHelper::unitCountBaseUnit(const std::string& span, const std::string& baseUnit) {
    return unitCountBaseUnitTime(span, baseUnit, std::nullopt);
}

int64_t QXTaskHelper::unitCountBaseUnitTime(const std::string& span, const std::string& baseUnit,
                                            const std::optional<HSDateTime>& time) {
    const auto item = spanItemForSpan(span);
    const int32_t u = item->unit, b = spanItemForSpan(baseUnit)->unit;
    const int64_t c = item->count;
    if (b == 3) {
        if (u == 3)
            return c;
        if (u == 4)
            return 7 * c;
        if (u == 5 || u == 6) {
            if (!time)
                return (u == 5 ? 30 : 365) * c;
            const auto later = addTimeSpan(*time, span);
            return later ? floorDiv(later->baseSeconds() - time->baseSeconds(), SecondsPerDay) : 0;
        }
    } else if (b == 1) {
        if (u == 1)
            return c;
        if (u == 2)
            return 60 * c;
        if (u == 3)
            return 1440 * c;
    }
    platform::assertionFailure("Should not happen!");
}

std::string QXTaskHelper::commonUnitSpan1Span2(const std::string& span1, const std::string& span2) {
    auto belowDays = [](const std::string& span) {
        return span.find("MIN") != std::string::npos || span.find('H') != std::string::npos;
    };
    return belowDays(span1) || belowDays(span2) ? "MIN" : "D";
}

int64_t QXTaskHelper::weekSpanTime1Time2(const HSDateTime& time1, const HSDateTime& time2) {
    if (!(time1.year() <= time2.year()))
        platform::assertionFailure("Invalid parameter not satisfying: [time1 year] <= [time2 year]");
    // Counted from the Mondays of the two weeks, so that weeks belonging to a neighbouring year
    // (1 January in week 53, 31 December in week 1) count like any other.
    auto monday = [](const HSDateTime& time) { return time.totalDays() - (time.weekday() - 1); };
    const int64_t weeks = floorDiv(monday(time2) - monday(time1), 7) + 1;
    return weeks >= 0 ? weeks : 1;
}

bool QXTaskHelper::codeFormat(std::string& code, std::string& format) {
    size_t at = format.find(code);
    if (at == std::string::npos)
        return false;
    size_t end = at + code.size();
    while (end < format.size() &&
           (std::isdigit(static_cast<unsigned char>(format[end])) || format[end] == 'E' || format[end] == 'S'))
        ++end;
    code = format.substr(at, end - at);
    format.replace(at, end - at, "#" + code + "#");
    return true;
}

std::string QXTaskHelper::formatTimeTimeMinTimeMaxFormat(const HSDateTime& time, const HSDateTime& timeMin,
                                                         const HSDateTime& timeMax, const std::string& format) {
    std::string out = format;
    const Label label{time, timeMin, timeMax, out};
    using Group = std::string (Label::*)(const std::string&) const;
    const std::pair<const char*, Group> groups[] = {
        {"%Y", &Label::year}, {"%H", &Label::halfYear}, {"%Q", &Label::quarter}, {"%M", &Label::month},
        {"%W", &Label::week}, {"%D", &Label::day},      {"%h", &Label::hour},    {"%m", &Label::minute},
    };
    for (const auto& [base, text] : groups) {
        std::string code = base;
        while (codeFormat(code, out)) {
            const std::string marked = "#" + code + "#";
            const std::string value = (label.*text)(code);
            out.replace(out.find(marked), marked.size(), value);
            code = base;
        }
    }
    if (out.find("%P") != std::string::npos) {
        const std::string mark =
            HSDateTime::useAMPM() ? (time.hour() < 12 ? HSDateTime::AMSymbol() : HSDateTime::PMSymbol()) : "";
        for (size_t at = out.find("%P"); at != std::string::npos; at = out.find("%P", at + mark.size()))
            out.replace(at, 2, mark);
    }
    return out;
}

std::string QXTaskHelper::formatTimeFormat(const HSDateTime& time, const std::string& format) {
    static const HSDateTime start = HSDateTime::withYearsMonthDay(1990, 1, 1);
    static const HSDateTime end = HSDateTime::withYearsMonthDay(2050, 1, 1);
    return formatTimeTimeMinTimeMaxFormat(time, start, end, format);
}
