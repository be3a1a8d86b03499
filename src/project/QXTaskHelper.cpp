#include "project/QXTaskHelper.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"

#include <charconv>
#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr int32_t PercentOrNoUnit = 0x10;
constexpr int32_t Estimated = 0x20;

struct Unit {
    std::vector<std::string> words; // the first is the code text
    std::string singular, plural;
    int32_t code = 0;
};

std::vector<std::string> splitList(const std::string& list) {
    std::vector<std::string> items(1);
    for (char c : list) {
        if (c == ',')
            items.emplace_back();
        else
            items.back() += c;
    }
    return items;
}

// Marks, unit words and the table of code texts, built once from the "PMBase" strings.
struct Tables {
    std::string estimatedMark, elapsedMark;
    std::vector<Unit> units; // minutes, hours, days, weeks, months
    Unit percent;
    std::map<std::string, int32_t> codeByText;
    std::map<int32_t, std::string> textByCode;

    Tables() {
        auto text = [](const char* key) { return platform::localizedString(key, "PMBase"); };
        estimatedMark = text("?");
        elapsedMark = text("e");
        const std::pair<const char*, const char*> lists[] = {
            {"m,ms,min,mins,minute,minutes", "min,mins"},
            {"h,ho,hs,hr,hrs,hour,hours", "hr,hrs"},
            {"d,day,days", "day,days"},
            {"w,wk,week,weeks,wks", "wk,wks"},
            {"mo,mon,mth,mths,month,months", "mth,mths"},
        };
        int32_t code = 3;
        for (const auto& [words, display] : lists) {
            units.push_back(makeUnit(text(words), text(display), code));
            code += 2;
        }
        percent = makeUnit("%,%,%,%", ",%", 19);
        for (const Unit& unit : units)
            addCodes(unit);
        addCodes(percent);
        add("Null", 21);
        add("Null1", 21 + Estimated);
    }

    static Unit makeUnit(const std::string& words, const std::string& display, int32_t code) {
        Unit unit;
        unit.words = splitList(words);
        const auto pair = splitList(display);
        unit.singular = pair.front();
        unit.plural = pair.size() > 1 ? pair[1] : pair.front();
        unit.code = code;
        return unit;
    }

    void add(const std::string& text, int32_t code) {
        codeByText.emplace(text, code);
        textByCode.emplace(code, text);
    }

    void addCodes(const Unit& unit) {
        const std::string& first = unit.words.front();
        add(first, unit.code);
        add(elapsedMark + first, unit.code + 1);
        add(first + estimatedMark, unit.code + Estimated);
        add(elapsedMark + first + estimatedMark, unit.code + 1 + Estimated);
    }
};

const Tables& tables() {
    static const Tables built;
    return built;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return !suffix.empty() && text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string lowerTrimmed(const std::string& text) {
    const std::string lower = platform::Locale::current().lowercase(text);
    const size_t first = lower.find_first_not_of(", ;:");
    if (first == std::string::npos)
        return {};
    return lower.substr(first, lower.find_last_not_of(", ;:") - first + 1);
}

// The unit that a default code falls back to.
const Unit& defaultUnit(int32_t format) {
    const auto& units = tables().units;
    switch (format) {
    case 3:
    case 35:
        return units[0];
    case 5:
    case 37:
        return units[1];
    case 9:
    case 41:
        return units[3];
    case 11:
    case 43:
        return units[4];
    default:
        return units[2];
    }
}

bool isOneOf(int32_t format, std::initializer_list<int32_t> codes) {
    for (int32_t code : codes)
        if (format == code)
            return true;
    return false;
}

} // namespace

QXTaskHelper QXTaskHelper::helperWithPercentage() {
    QXTaskHelper helper;
    helper.m_percentageValid = true;
    return helper;
}

bool QXTaskHelper::isMinutes(int32_t format) {
    return isOneOf(format, {3, 4, 35, 36});
}
bool QXTaskHelper::isHours(int32_t format) {
    return isOneOf(format, {5, 6, 37, 38});
}
bool QXTaskHelper::isDays(int32_t format) {
    return isOneOf(format, {7, 8, 39, 40});
}
bool QXTaskHelper::isWeeks(int32_t format) {
    return isOneOf(format, {9, 10, 41, 42});
}
bool QXTaskHelper::isMonths(int32_t format) {
    return isOneOf(format, {11, 12, 43, 44});
}

bool QXTaskHelper::isElapsed(int32_t format) {
    return isOneOf(format, {4, 6, 8, 10, 12, 20, 36, 38, 40, 42, 44, 52});
}

std::string QXTaskHelper::codeText(int32_t format) {
    const auto& byCode = tables().textByCode;
    const auto it = byCode.find(format);
    return it == byCode.end() ? std::string() : it->second;
}

// Duration texts

int32_t QXTaskHelper::parseDurationFormatDefaultFormat(double value, std::string& format, int32_t defaultFormat) const {
    const Tables& t = tables();
    std::string text = lowerTrimmed(format);
    // Skip a number typed in front of the unit ("12.5d").
    const std::string separator = decimalSeperator();
    while (!text.empty()) {
        if (startsWith(text, separator))
            text.erase(0, separator.size());
        else if (std::string("0123456789+-").find(text[0]) != std::string::npos)
            text.erase(0, 1);
        else
            break;
    }
    text = lowerTrimmed(text);
    const bool elapsed = startsWith(text, t.elapsedMark);
    if (elapsed)
        text.erase(0, t.elapsedMark.size());
    const bool estimated = endsWith(text, t.estimatedMark);
    if (estimated)
        text.erase(text.size() - t.estimatedMark.size());
    const std::string word = "," + lowerTrimmed(text) + ",";

    const Unit* unit = nullptr;
    for (const Unit& candidate : t.units) {
        std::string list = ",";
        for (const auto& w : candidate.words)
            list += w + ",";
        if (list.find(word) != std::string::npos) {
            unit = &candidate;
            break;
        }
    }
    if (!unit && m_percentageValid && word.find('%') != std::string::npos)
        unit = &t.percent;
    if (!unit)
        unit = &defaultUnit(defaultFormat);

    std::string code = unit->words.front();
    const bool plural = value == 0 || std::fabs(value) > 1 || unit == &t.percent;
    std::string display = plural ? unit->plural : unit->singular;
    if (estimated) {
        code += t.estimatedMark;
        display += t.estimatedMark;
    }
    if (elapsed) {
        code = t.elapsedMark + code;
        display = t.elapsedMark + display;
    }
    format = display;
    const auto it = t.codeByText.find(code);
    return it == t.codeByText.end() ? defaultFormat : it->second;
}

int32_t QXTaskHelper::parseDurationFormat(double value, std::string& format) const {
    return parseDurationFormatDefaultFormat(value, format, 7);
}

std::string QXTaskHelper::stringDurationFormat(int32_t format, double value) {
    QXTaskHelper helper;
    helper.setPercentageValid((format & PercentOrNoUnit) != 0);
    std::string text = codeText(format);
    helper.parseDurationFormatDefaultFormat(value, text, format);
    return text;
}

// Conversions

double QXTaskHelper::unitsFormatProject(const HSTimeSpanTask& span, int32_t format,
                                        const QXProjectWorkingTime* project) const {
    const double m = span.totalMinutes();
    const QXProjectWorkingTime working = project ? *project : QXProjectWorkingTime();
    const bool elapsed = isElapsed(format);
    const auto perDay = static_cast<double>(working.workingTimePerDay);
    const auto perWeek = static_cast<double>(working.workingTimePerWeek);
    const auto daysPerMonth = static_cast<double>(working.workingDaysPerMonth);
    if (isMinutes(format))
        return m;
    if (isHours(format))
        return m / 60;
    if (isDays(format)) {
        if (elapsed)
            return m / 1440;
        return perDay < 1 ? 0 : m / perDay;
    }
    if (isWeeks(format)) {
        if (elapsed)
            return m / 10080;
        if (perWeek <= 0)
            return 0;
        // Whole working hours per week; a week of less than an hour counts in minutes instead.
        const double hoursPerWeek = std::trunc(perWeek / 60);
        return hoursPerWeek >= 1 ? (m / 60) / hoursPerWeek : m / perWeek;
    }
    if (isMonths(format)) {
        if (elapsed)
            return m / 43200;
        return perDay <= 0 || daysPerMonth <= 0 ? 0 : m / perDay / daysPerMonth;
    }
    if (format & PercentOrNoUnit)
        return m_percentageValid ? span.duration() : 0;
    return 0;
}

HSTimeSpanTask QXTaskHelper::timeSpanFormatProject(double units, int32_t format,
                                                   const QXProjectWorkingTime* project) const {
    double minutes = units;
    if (project) {
        const bool elapsed = isElapsed(format);
        const auto perDay = static_cast<double>(project->workingTimePerDay);
        if (isMinutes(format))
            minutes = units;
        else if (isHours(format))
            minutes = units * 60;
        else if (isDays(format))
            minutes = units * (elapsed ? 1440 : perDay);
        else if (isWeeks(format))
            minutes = units * (elapsed ? 10080 : static_cast<double>(project->workingTimePerWeek));
        else if (isMonths(format))
            minutes = units * (elapsed ? 43200 : perDay * static_cast<double>(project->workingDaysPerMonth));
        else if ((format & PercentOrNoUnit) && m_percentageValid)
            return HSTimeSpanTask(units);
        else
            minutes = 0;
    }
    minutes = std::trunc(minutes);
    return HSTimeSpanTask(std::isfinite(minutes) ? minutes * 60 : 0);
}

std::string QXTaskHelper::spanStringFormatProject(const HSTimeSpanTask& span, int32_t format,
                                                  const QXProjectWorkingTime* project) const {
    const double units = std::trunc(unitsFormatProject(span, format, project));
    return platform::format("%lld ", std::isfinite(units) ? static_cast<long long>(units) : 0LL) + codeText(format);
}

std::string QXTaskHelper::formatedDurationFormat(double value, int32_t format) const {
    const bool joined = m_percentageValid && (format & PercentOrNoUnit) && format != 21;
    return asString(value) + (joined ? "" : " ") + stringDurationFormat(format, value);
}

// Number texts

std::string QXTaskHelper::asStringDecimalsLessDecimals(double value, int32_t decimals, bool lessDecimals) const {
    char buffer[64];
    std::string text;
    if (value != 0 && value > -1 && value < 1) {
        auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 10).ptr;
        text.assign(buffer, end);
        if (value < 0)
            text = "-" + text;
        text.erase(text.find_last_not_of('0') + 1);
    } else {
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
        text.assign(buffer, end);
    }
    const size_t point = text.find('.');
    if (point != std::string::npos && text.find('e') == std::string::npos) {
        const size_t digits = text.size() - point - 1;
        if (decimals >= 0 && digits > static_cast<size_t>(decimals))
            text.erase(point + 1 + static_cast<size_t>(decimals));
        if (lessDecimals)
            text.erase(std::max(text.find_last_not_of('0') + 1, point + 1));
        else if (decimals >= 0)
            text.append(point + 1 + static_cast<size_t>(decimals) - text.size(), '0');
        if (text.back() == '.')
            text.pop_back();
        const size_t at = text.find('.');
        if (at != std::string::npos)
            text.replace(at, 1, decimalSeperator());
    }
    return text;
}

std::string QXTaskHelper::decimalSeperator() {
    return platform::Locale::current().decimalSeparator();
}

double QXTaskHelper::asDoubleMaxDecimals(const std::string& text, int32_t maxDecimals) {
    std::string plain = text;
    const std::string separator = decimalSeperator();
    if (!separator.empty()) {
        const size_t at = plain.find(separator);
        if (at != std::string::npos)
            plain.replace(at, separator.size(), ".");
    }
    size_t start = plain.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return 0;
    start += plain[start] == '+';
    const size_t point = plain.find('.', start);
    if (maxDecimals >= 0 && point != std::string::npos)
        plain = plain.substr(0, point + 1 + static_cast<size_t>(maxDecimals));
    double value = 0;
    std::from_chars(plain.data() + start, plain.data() + plain.size(), value);
    return value;
}

std::string QXTaskHelper::shortRegionalDate(const HSDateTime& date) const {
    const auto instant = date.date();
    return instant ? platform::Locale::current().shortDateString(*instant) : std::string();
}
