/*
 * Turns date values into display and editing texts and reads typed text back, in six format types
 * numbered 0 to 5. That number picks the writer from a table and the reader from a switch, so both
 * must keep the same order. A month or day of 0 means not given, and a time of 00:00:00 counts as
 * no time. Writers assert the kind of date they get. Readers scan leniently, check the range of
 * the main number, then build the date through its setters, whose refusal becomes the error
 * description.
 */
#include "utilities/HSDateTimeFormatter.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

// With "-" as a separator, 2010-05-17 splits into three positive numbers and a leading minus is
// skipped.
constexpr const char* DateSeparators = ":/\\,.;-";
// Without "-" here, a minus reaches scanInteger as a sign, so -44 stays negative. The readers that
// accept negative numbers use this set.
constexpr const char* SignedSeparators = ":/\\,.;";

// Localized texts of the default table, loaded once.
struct Texts {
    std::string adFormat = platform::localizedString("%d AD");
    std::string bcFormat = platform::localizedString("%d BC");
    std::string bcWord = platform::localizedString("BC");
    std::string bcPrefixWord = platform::localizedString("BCprefix");
};

const Texts& texts() {
    // Built on the first call and kept for the life of the process, so the string table is not
    // asked again.
    static const Texts loaded;
    return loaded;
}

// Puts the number in place of the format's "%d"; the format comes from a string table, so it is never
// handed to printf.
std::string yearText(const std::string& format, int64_t year) {
    std::string text = format;
    // "%d AD" with 476 becomes "476 AD"; a format without "%d" comes back unchanged, without the
    // number.
    const size_t at = text.find("%d");
    const std::string number = std::to_string(year);
    return at == std::string::npos ? text : text.replace(at, 2, number);
}

void require(bool condition, const char* text) {
    if (!condition)
        platform::assertionFailure(std::string("Invalid parameter not satisfying: ") + text);
}

void formatterSetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

std::string nameAt(const std::vector<std::string>& names, int64_t index) {
    // Indexes count from 1, as months and weekdays do: month 3 takes names[2]. Zero or an index
    // past the end gives an empty name instead of reading outside the vector.
    return index >= 1 && index <= static_cast<int64_t>(names.size()) ? names[static_cast<size_t>(index - 1)]
                                                                     : std::string();
}

// A name as the scanner can meet it in a word: up to its first separator ("So." matches "Sonntag").
std::string matchableName(const platform::Locale& locale, const std::string& name) {
    // A name that starts with a separator becomes empty here. Callers must skip empty names, since
    // an empty prefix would match every word.
    return locale.uppercase(name.substr(0, name.find_first_of(DateSeparators)));
}

std::string monthName(int64_t month) {
    return nameAt(platform::Locale::current().shortStandaloneMonthNames(), month);
}

std::string weekdayName(int64_t day) {
    return nameAt(HSDateTime::weekdayShortNames(), day);
}

bool formatterHasTime(const HSDateTime& value) {
    // Midnight can't be told from a missing time, so it is not written out. applyTime follows the
    // same rule when reading.
    return value.hour() != 0 || value.minute() != 0 || value.second() != 0;
}

// "HH:MM" or "HH:MM:SS" after `lead` (", " for display, " " for editing).
std::string timeText(const HSDateTime& value, const char* lead) {
    std::string text = lead + platform::format("%02lld:%02d", static_cast<long long>(value.hour()), value.minute());
    // Seconds appear only when they are not 0: 9:05:00 gives "09:05", 9:05:07 gives "09:05:07".
    if (value.second() != 0)
        text += platform::format(":%02d", value.second());
    return text;
}

std::string lld(int64_t number) {
    return std::to_string(number);
}

int8_t narrow8(int64_t value) {
    // Clamped before the cast, so a typed minute of 300 arrives as 127, still no valid minute,
    // instead of wrapping round to a plausible 44.
    return static_cast<int8_t>(std::clamp<int64_t>(value, std::numeric_limits<int8_t>::min(), 127));
}

int64_t currentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900. The year is that of local time, so it changes at local midnight.
    return tm.tm_year + 1900LL;
}

// Month-first when the first field of the locale's short date pattern is the month.
bool monthFirst() {
    // Finds the first pattern letter outside quotes: "M/d/yy" gives true, "dd.MM.yy" false. A
    // pattern that starts with the year also gives false and so counts as day-first in scanDate.
    const std::string pattern = shortDateFormat();
    bool quoted = false;
    for (char c : pattern) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return c == 'M' || c == 'L';
    }
    return false;
}

class Scanner {
public:
    // Keeps a reference to the text and the bare separator pointer, so both must outlive the
    // scanner. The readers pass their own parameter and a constant.
    Scanner(const std::string& text, const char* separators) : m_text(text), m_separators(separators) {}

    bool atEnd() const { return m_position >= m_text.size(); }
    // The '\0' at the end matches no digit, sign or separator, so callers can test the character
    // without checking for the end first.
    char peek() const { return atEnd() ? '\0' : m_text[m_position]; }
    void advance() { ++m_position; }
    size_t position() const { return m_position; }
    std::string rest() const { return m_text.substr(m_position); }

    bool isSeparator(char c) const {
        // The '\0' test is needed because strchr also finds the string's terminator, which would
        // make the end of the text count as a separator.
        return c != '\0' && (std::strchr(" \t\n\r\v\f", c) || std::strchr(m_separators, c));
    }

    void skip() {
        while (!atEnd() && isSeparator(peek()))
            ++m_position;
    }

    // An optional sign and decimal digits, saturating; nothing is consumed when there are no digits.
    bool scanInteger(int64_t& out) {
        // Works on a local index and moves m_position only once digits are found. A word or a lone
        // sign therefore stays in place for the next read.
        size_t i = m_position;
        bool negative = false;
        if (i < m_text.size() && (m_text[i] == '-' || m_text[i] == '+'))
            negative = m_text[i++] == '-';
        const size_t digitsStart = i;
        __int128 value = 0;
        // The value is held to the int64_t maximum after each digit, so the next step always fits
        // in 128 bits. A number of 30 digits ends as that maximum, and its negation fits as well.
        for (; i < m_text.size() && m_text[i] >= '0' && m_text[i] <= '9'; ++i)
            value = std::min<__int128>(value * 10 + (m_text[i] - '0'), std::numeric_limits<int64_t>::max());
        if (i == digitsStart)
            return false;
        m_position = i;
        out = static_cast<int64_t>(negative ? -value : value);
        return true;
    }

    int64_t integer() {
        int64_t value = 0;
        // Without digits the value stays 0 and the position stays put, which lets scanTime treat
        // missing parts as zero.
        scanInteger(value);
        return value;
    }

    // An integer whose thousands may be grouped with "," or ".": 1,000,001 is one number. A separator
    // followed by anything but exactly three digits is left for the next field.
    int64_t groupedInteger() {
        int64_t value = 0;
        if (!scanInteger(value))
            return 0;
        __int128 whole = value;
        auto digitAt = [this](size_t i) { return i < m_text.size() && m_text[i] >= '0' && m_text[i] <= '9'; };
        for (;;) {
            const size_t at = m_position;
            if (at >= m_text.size() || (m_text[at] != ',' && m_text[at] != '.'))
                break;
            // The fourth look-ahead rejects longer groups: in "1,2345" the comma is left alone and
            // the result is 1. In "3,2" the comma stays too, so a week 3 can be followed by day 2.
            if (!digitAt(at + 1) || !digitAt(at + 2) || !digitAt(at + 3) || digitAt(at + 4))
                break;
            const int digits = (m_text[at + 1] - '0') * 100 + (m_text[at + 2] - '0') * 10 + (m_text[at + 3] - '0');
            constexpr __int128 limit = std::numeric_limits<int64_t>::max();
            // The digits move away from zero with the sign: -1,250 goes from -1 to -1000 - 250 =
            // -1250. The clamp keeps many groups from overflowing.
            whole = std::clamp<__int128>(whole * 1000 + (whole < 0 ? -digits : digits), -limit, limit);
            m_position = at + 4;
        }
        return static_cast<int64_t>(whole);
    }

    // Digits only; their count as typed.
    std::string scanDigits() {
        const size_t start = m_position;
        while (!atEnd() && peek() >= '0' && peek() <= '9')
            ++m_position;
        // Returned as text because leading zeros and the number of digits decide the place value
        // in parseGeologicalDate.
        return m_text.substr(start, m_position - start);
    }

    std::string scanWord() {
        const size_t start = m_position;
        while (!atEnd() && !isSeparator(peek()))
            ++m_position;
        return m_text.substr(start, m_position - start);
    }

private:
    const std::string& m_text;
    const char* m_separators;
    size_t m_position = 0;
};

struct TimeOfDay {
    int64_t hour = 0, minute = 0, second = 0;
};

TimeOfDay scanTime(Scanner& scanner) {
    TimeOfDay time;
    // Parts may be parted by any separators and may be missing: "9:05" gives 9, 5, 0. Nothing is
    // checked here; the setters called by applyTime judge the numbers.
    scanner.skip();
    time.hour = scanner.integer();
    scanner.skip();
    time.minute = scanner.integer();
    scanner.skip();
    time.second = scanner.integer();
    return time;
}

void applyTime(HSDateTime& value, const TimeOfDay& time) {
    // All zeros means no time was typed, so the setters are not called and the date keeps the time
    // it was built with.
    if (time.hour == 0 && time.minute == 0 && time.second == 0)
        return;
    value.setHour(time.hour);
    value.setMinute(narrow8(time.minute));
    value.setSecond(narrow8(time.second));
}

// Runs the setters; a refusal stops them, and its reason becomes the error description.
template <typename Steps> HSDateTime buildKeepingRefusal(HSDateTime value, std::string* error, Steps steps) {
    try {
        steps(value);
    } catch (const platform::Exception& e) {
        // Only the date's own refusals are turned into text; other exceptions pass on to the
        // caller.
        if (e.name() != HSDateTime::InvalidException)
            throw;
        formatterSetError(error, e.reason());
    }
    // After a refusal the date is still returned as far as it was built, so a reader can succeed
    // and set an error description at once. Steps after the refused one, such as the time after a
    // bad day, are not run.
    return value;
}

struct ScannedDate {
    int64_t day = 0, month = 0, year = 0;
};

// Day, month and year in either order, with month words and before-Christ marks.
ScannedDate scanDate(Scanner& scanner, bool loneNumberIsYear) {
    ScannedDate out;
    int64_t a = 0, b = 0, c = 0;
    scanner.skip();
    // Up to three numbers are read, with a word looked for only when no second number follows the
    // first. "12 Mar 2004" gives a = 12, the word and c = 2004; "Mar 2004" gives only the word and
    // c.
    const bool readA = scanner.scanInteger(a);
    scanner.skip();
    const bool readB = scanner.scanInteger(b);

    int64_t monthWord = 0;
    bool beforeChrist = false;
    if (!readB) {
        const auto locale = platform::Locale::current();
        const std::string word = locale.uppercase(scanner.scanWord());
        if (!word.empty()) {
            const auto& names = locale.shortStandaloneMonthNames();
            for (size_t m = 0; m < names.size() && !monthWord; ++m) {
                const std::string name = matchableName(locale, names[m]);
                // The word only has to begin with the short name, so "MARCH" matches "MAR". The
                // first matching month wins.
                if (!name.empty() && word.compare(0, name.size(), name) == 0)
                    monthWord = static_cast<int64_t>(m) + 1;
            }
            const std::string bcPrefix = locale.uppercase(texts().bcPrefixWord);
            // The whole word must match here. The plain mark counts only if the word was not
            // already taken as a month, while the prefix mark counts in either case.
            beforeChrist = word == bcPrefix || (!monthWord && word == locale.uppercase(texts().bcWord));
        }
    }

    scanner.skip();
    // Looks at the character before the number is scanned, since the value no longer shows a
    // leading zero. In 5/6/07 the year becomes 2007, while 5/6/7 keeps year 7. Only the cases with
    // three numbers and a first one below 13 use cPlus.
    const bool zeroFirst = scanner.peek() == '0';
    const bool readC = scanner.scanInteger(c);
    scanner.skip();
    // Saturated like the scan itself, so a year of many digits cannot overflow.
    const int64_t cPlus = zeroFirst ? std::min<int64_t>(c, std::numeric_limits<int64_t>::max() - 2000) + 2000 : c;
    const bool dayFirst = !monthFirst();

    // A part passed as none keeps its 0, which the readers take as not given.
    auto set = [&](std::optional<int64_t> day, std::optional<int64_t> month, std::optional<int64_t> year) {
        if (day)
            out.day = *day;
        if (month)
            out.month = *month;
        if (year)
            out.year = *year;
    };
    const std::nullopt_t none = std::nullopt;
    // 2010/5/17 is read year first. 3/4/2010 is 3 April where the day comes first and 4 March
    // where the month does. 5/17/2010 is 17 May in both, because 17 can't be a month.
    if (readA && readB && readC) {
        if (a >= 13) // a first number of 13 to 31 is taken as the year, as one above 31 is
            set(c, b, a);
        else if (dayFirst && b < 13)
            set(a, b, cPlus);
        else
            set(b, a, cPlus);
    } else if (readA && readB) {
        if (a >= 32)
            set(none, b, a);
        else if (b >= 32)
            set(none, a, b);
        else if (dayFirst)
            set(a, b, currentYear());
        else
            set(b, a, currentYear());
    } else if (readA && monthWord) {
        if (readC)
            a < 32 ? set(a, monthWord, c) : set(c, monthWord, a);
        else
            a >= 32 ? set(none, monthWord, a) : set(a, monthWord, currentYear());
    } else if (readA) {
        if (readC)
            a >= 13 ? set(none, c, a) : set(none, a, c);
        else
            loneNumberIsYear || a >= 13 ? set(none, none, a) : set(none, a, currentYear());
    } else if (monthWord) {
        if (!readC)
            set(none, monthWord, currentYear());
        else if (dayFirst || c >= 32)
            set(none, monthWord, c);
        else
            set(c, monthWord, currentYear());
    } else if (readC) {
        set(none, none, c);
    }
    // Only a positive year is turned round, so "44 BC" and "-44 BC" both give -44. The second form
    // is what the historic editing text writes.
    if (beforeChrist && out.year > 0)
        out.year = -out.year;
    return out;
}

// Years are capped far beyond every accepted one, so that no step can overflow.
constexpr __int128 YearCap = static_cast<__int128>(1) << 100;

__int128 capped(__int128 value) {
    return value > YearCap ? YearCap : value < -YearCap ? -YearCap : value;
}

// value × factor (factor positive and at most 10^30), capped before it is multiplied.
__int128 cappedTimes(__int128 value, __int128 factor) {
    // Compares with the cap divided by the factor, because multiplying first could already
    // overflow.
    if (value > YearCap / factor)
        return YearCap;
    if (value < -YearCap / factor)
        return -YearCap;
    return value * factor;
}

__int128 powerOfTen(int64_t exponent) {
    __int128 value = 1;
    // Exponents above 30 count as 30, the largest factor cappedTimes allows for. Zero or a
    // negative exponent gives 1.
    for (int64_t i = 0; i < std::min<int64_t>(exponent, 30); ++i)
        value *= 10;
    return value;
}

} // namespace

std::string shortDateFormat() {
    return platform::Locale::current().shortDatePattern();
}

int32_t HSDateTimeFormatter::formatTypeForScale(int32_t scale) {
    // Each result is a format type from 0 to 5 and so a valid index into the writer tables. Scales
    // 5 and 6 share the task format, and an unknown scale falls back to the common era one.
    switch (scale) {
    case 1:
        return 4;
    case 2:
        return 3;
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
    case 6:
        return 5;
    default:
        return 0;
    }
}

void HSDateTimeFormatter::setYearScaleSuffix(int32_t scale, std::optional<std::string> suffix) {
    // The scale is a power of ten used by the geological format alone: with 6, the year -65000000
    // is written as -65. A scale below 1 means plain years, and the suffix is then not shown.
    m_yearScale = scale;
    m_yearSuffix = std::move(suffix);
}

HSDateTimeFormatter HSDateTimeFormatter::copy() const {
    HSDateTimeFormatter formatter;
    // The year scale and suffix are not carried over; the copy has those of a new formatter until
    // setYearScaleSuffix is called on it.
    formatter.m_type = m_type;
    return formatter;
}

// Object values

std::string HSDateTimeFormatter::textForObjectValue(const HSFormatterValue& value, const Writer (&writers)[6]) const {
    // A value that is already text is shown as it is, whatever the format type.
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    const auto* date = std::get_if<HSDateTime>(&value);
    // An empty value gives empty text. The type is checked because it is used as an index just
    // below.
    if (!date || m_type < 0 || m_type > 5)
        return {};
    return (this->*writers[m_type])(*date);
}

std::string HSDateTimeFormatter::stringForObjectValue(const HSFormatterValue& value) const {
    // The position in the table is the format type: 0 common era, 1 historic, 2 geological, 3
    // weekly, 4 daily, 5 task. The editing table and the switch in getObjectValueForString follow
    // the same order.
    static const Writer writers[6] = {
        &HSDateTimeFormatter::stringForCommonEraDate,  &HSDateTimeFormatter::stringForHistoricDate,
        &HSDateTimeFormatter::stringForGeologicalDate, &HSDateTimeFormatter::stringForWeeklyDate,
        &HSDateTimeFormatter::stringForDailyDate,      &HSDateTimeFormatter::stringForTaskDate,
    };
    return textForObjectValue(value, writers);
}

std::string HSDateTimeFormatter::editingStringForObjectValue(const HSFormatterValue& value) const {
    static const Writer writers[6] = {
        &HSDateTimeFormatter::editingStringForCommonEraDate,  &HSDateTimeFormatter::editingStringForHistoricDate,
        &HSDateTimeFormatter::editingStringForGeologicalDate, &HSDateTimeFormatter::editingStringForWeeklyDate,
        &HSDateTimeFormatter::editingStringForDailyDate,      &HSDateTimeFormatter::editingStringForTaskDate,
    };
    return textForObjectValue(value, writers);
}

bool HSDateTimeFormatter::getObjectValueForString(HSFormatterValue* value, const std::string& text,
                                                  std::string* errorDescription) const {
    // Empty text is a valid entry meaning no date, so it succeeds with an empty value for every
    // format type. The value pointer may be null when only the check is wanted.
    if (text.empty()) {
        if (value)
            *value = std::monostate();
        return true;
    }
    std::optional<HSDateTime> date;
    switch (m_type) {
    case 0:
        date = parseCommonEraDate(text, errorDescription);
        break;
    case 1:
        date = parseHistoricDate(text, errorDescription);
        break;
    case 2:
        date = parseGeologicalDate(text, errorDescription);
        break;
    case 3:
        date = parseWeeklyDate(text, errorDescription);
        break;
    case 4:
        date = parseDailyDate(text, errorDescription);
        break;
    case 5:
        date = parseTaskDate(text, errorDescription);
        break;
    default:
        // An unknown format type refuses the text without setting an error description.
        return false;
    }
    if (!date)
        return false;
    if (value)
        *value = *date;
    return true;
}

// Display texts

std::string HSDateTimeFormatter::stringForCommonEraDate(const HSDateTime& value) const {
    require(value.isYears(), "value && [value isYears]");
    // A year below 1 shows as empty text here, while the editing text of the same format asserts a
    // year above 0.
    if (value.year() < 1)
        return {};
    if (value.month() == 0)
        return lld(value.year());
    if (value.day() == 0)
        return monthName(value.month()) + " " + lld(value.year());
    std::string text = lld(value.day()) + " " + monthName(value.month()) + " " + lld(value.year());
    // The time is reached only for a full date: "2010", "May 2010", "17 May 2010, 09:30".
    return formatterHasTime(value) ? text + timeText(value, ", ") : text;
}

std::string HSDateTimeFormatter::stringForHistoricDate(const HSDateTime& value) const {
    require(value.isYears(), "value && [value isYears]");
    const int64_t year = value.year();
    // Before the common era only the year is shown, with its minus dropped: -44 becomes "44 BC".
    if (year < 1)
        return yearText(texts().bcFormat, -year);
    if (value.month() != 0 && value.day() != 0)
        return lld(value.day()) + " " + monthName(value.month()) + " " + lld(year);
    if (value.month() != 0)
        return monthName(value.month()) + " " + lld(year);
    // Short years get the era mark so that they read as years: 476 gives "476 AD", 1492 stays
    // "1492". Years with a month go without it.
    return year >= 1000 ? lld(year) : yearText(texts().adFormat, year);
}

std::string HSDateTimeFormatter::stringForGeologicalDate(const HSDateTime& value) const {
    // The editing text does the scaling and the check of the date's kind; only the suffix is added
    // here.
    std::string text = editingStringForGeologicalDate(value);
    if (m_yearScale >= 1 && m_yearSuffix)
        text += *m_yearSuffix;
    return text;
}

std::string HSDateTimeFormatter::stringForWeeklyDate(const HSDateTime& value) const {
    require(value.isWeeks(), "value && [value isWeeks]");
    std::string text = platform::localizedString("week") + " " + lld(value.week());
    // Day 0 stands for the week as a whole, so a time is not shown either.
    if (value.day() == 0)
        return text;
    text += " " + weekdayName(value.day());
    return formatterHasTime(value) ? text + timeText(value, ", ") : text;
}

std::string HSDateTimeFormatter::stringForDailyDate(const HSDateTime& value) const {
    require(value.isDays(), "value && [value isDays]");
    std::string text = platform::localizedString("day") + " " + lld(value.day());
    return formatterHasTime(value) ? text + timeText(value, ", ") : text;
}

std::string HSDateTimeFormatter::stringForTaskDate(const HSDateTime& value) const {
    require(value.isYears() && value.year() > 0, "value && [value isYears] && [value year] > 0");
    if (value.month() == 0)
        return lld(value.year());
    // A month without a day is shown as its first day: May 2010 reads "1 May 2010". The stored
    // date keeps day 0.
    return lld(value.day() != 0 ? value.day() : 1) + " " + monthName(value.month()) + " " + lld(value.year());
}

// Editing texts

std::string HSDateTimeFormatter::editingStringForCommonEraDate(const HSDateTime& value) const {
    require(value.isYears() && value.year() > 0, "value && [value isYears] && [value year] > 0");
    std::string text = lld(value.year());
    // Built from the year outwards, putting month and then day in front. The result, such as "17
    // May 2010 09:30", has the order scanDate reads, with the time left for scanTime.
    if (value.month() != 0)
        text = monthName(value.month()) + " " + text;
    if (value.month() != 0 && value.day() != 0) {
        text = lld(value.day()) + " " + text;
        if (formatterHasTime(value))
            text += timeText(value, " ");
    }
    return text;
}

std::string HSDateTimeFormatter::editingStringForHistoricDate(const HSDateTime& value) const {
    require(value.isYears(), "value && [value isYears]");
    const int64_t year = value.year();
    // The year keeps its sign here, unlike in the display text, so -44 gives "-44 BC", which
    // scanDate reads back as -44.
    std::string text = yearText(year > 0 ? texts().adFormat : texts().bcFormat, year);
    if (value.month() != 0) {
        text = monthName(value.month()) + " " + text;
        if (value.day() != 0)
            text = lld(value.day()) + " " + text;
    }
    return text;
}

std::string HSDateTimeFormatter::editingStringForGeologicalDate(const HSDateTime& value) const {
    require(value.isYears(), "value && [value isYears]");
    double year = static_cast<double>(value.year());
    // Scale 6 turns 1500000 into 1.5. The pattern allows three decimals, so at that scale the text
    // is no finer than 1,000 years.
    if (m_yearScale >= 1)
        year /= static_cast<double>(powerOfTen(m_yearScale));
    return platform::Locale::current().formatNumber(year, "###,###,###,##0.###");
}

std::string HSDateTimeFormatter::editingStringForWeeklyDate(const HSDateTime& value) const {
    require(value.isWeeks(), "value && [value isWeeks]");
    std::string text = lld(value.week());
    if (value.day() != 0) {
        text += " " + weekdayName(value.day());
        if (formatterHasTime(value))
            text += timeText(value, " ");
    }
    return text;
}

std::string HSDateTimeFormatter::editingStringForDailyDate(const HSDateTime& value) const {
    require(value.isDays(), "value && [value isDays]");
    std::string text = lld(value.day());
    return formatterHasTime(value) ? text + timeText(value, " ") : text;
}

std::string HSDateTimeFormatter::editingStringForTaskDate(const HSDateTime& value) const {
    require(value.isYears() && value.year() > 0, "value && [value isYears] && [value year] > 0");
    const std::string year = lld(value.year());
    if (value.month() == 0)
        return year;
    // Writes the day as 1 when it is missing, so committing this text back stores a full date.
    return lld(value.day() != 0 ? value.day() : 1) + " " + monthName(value.month()) + " " + year;
}

// Readers

std::optional<HSDateTime> HSDateTimeFormatter::parseCommonEraDate(const std::string& text, std::string* error) const {
    if (text.empty())
        return std::nullopt;
    Scanner scanner(text, DateSeparators);
    // A lone number below 13 is a month here: "5" means May of the current year.
    const ScannedDate date = scanDate(scanner, false);
    const TimeOfDay time = scanner.atEnd() ? TimeOfDay() : scanTime(scanner);
    // Year 0 is what scanDate leaves when it finds no year, so text without a usable date is
    // refused here as well.
    if (date.year < 1 || date.year > 3000) {
        formatterSetError(error, platform::localizedString("invalid year value"));
        return std::nullopt;
    }
    return buildKeepingRefusal(HSDateTime::withYears(date.year), error, [&](HSDateTime& value) {
        // Parts that were not given are skipped, so "May 2010" stays a date without a day.
        if (date.month != 0)
            value.setMonth(date.month);
        if (date.day != 0)
            value.setDay(date.day);
        applyTime(value, time);
    });
}

std::optional<HSDateTime> HSDateTimeFormatter::parseHistoricDate(const std::string& text, std::string* error) const {
    if (text.empty())
        return std::nullopt;
    Scanner scanner(text, SignedSeparators);
    // Here a lone number is a year even when it is small, so "5 AD" is year 5 and not May.
    const ScannedDate date = scanDate(scanner, true);
    if (date.year == 0 || date.year < -5000000 || date.year > 3000) {
        formatterSetError(error, platform::localizedString("invalid year value"));
        return std::nullopt;
    }
    return buildKeepingRefusal(HSDateTime::withYears(date.year), error, [&](HSDateTime& value) {
        // Years before the common era carry no month or day, so typed ones are dropped. A day
        // without a month is dropped too.
        if (date.year < 1 || date.month == 0)
            return;
        value.setMonth(date.month);
        if (date.day != 0)
            value.setDay(date.day);
    });
}

std::optional<HSDateTime> HSDateTimeFormatter::parseGeologicalDate(const std::string& text, std::string* error) const {
    if (text.empty())
        return std::nullopt;
    Scanner scanner(text, SignedSeparators);
    scanner.skip();
    int64_t first = 0;
    scanner.scanInteger(first);
    __int128 year = first;
    const bool negative = first < 0;
    const std::string& decimal = platform::Locale::current().decimalSeparator();
    const std::string rest = scanner.rest();

    // The decimal reading needs a scale, the locale's separator right after the number, and then
    // nothing but digits and blanks. Text such as "1.5 m" fails this test and goes through the
    // grouping branch.
    if (m_yearScale >= 1 && !decimal.empty() && rest.compare(0, decimal.size(), decimal) == 0 &&
        rest.find_first_not_of("0123456789 \t\r\n", decimal.size()) == std::string::npos &&
        rest.find_first_of("0123456789") != std::string::npos) {
        // While years are shown scaled, "1.5" (in the locale's decimals) is a fraction of the unit.
        std::string fraction = rest.substr(decimal.size());
        fraction = fraction.substr(0, fraction.find_first_not_of("0123456789"));
        // Digits finer than one year are cut off: at scale 3, 1.23456 keeps "234" and gives 1234.
        fraction = fraction.substr(0, static_cast<size_t>(std::min<int64_t>(m_yearScale, 30)));
        __int128 part = 0;
        for (char c : fraction)
            part = part * 10 + (c - '0');
        // The missing places are filled up: at scale 6, "1.5" has part 5 × 10^5 = 500000, added to
        // 1 × 10^6. For a negative year the part is subtracted, so -1.5 gives -1500000.
        part = cappedTimes(part, powerOfTen(m_yearScale - static_cast<int64_t>(fraction.size())));
        year = capped(cappedTimes(year, powerOfTen(m_yearScale)) + (negative ? -part : part));
    } else {
        // "," and "." separate groups of thousands; a short group is padded on the right ("1,5" is 1,500).
        while (!scanner.atEnd() && (scanner.peek() == ',' || scanner.peek() == '.')) {
            scanner.skip();
            if (scanner.atEnd())
                break;
            std::string digits = scanner.scanDigits();
            // Rounds the digit count up to a multiple of three: one digit gives width 3, four give
            // 6. Without digits the width is 0 and the year is left unchanged.
            const size_t width = (digits.size() + 2) / 3 * 3;
            digits.resize(width, '0');
            __int128 group = 0;
            for (char c : digits.substr(0, 30))
                group = capped(group * 10 + (c - '0'));
            year = capped(cappedTimes(year, powerOfTen(static_cast<int64_t>(width))) + (negative ? -group : group));
        }
        scanner.skip();
        if (scanner.atEnd()) {
            // A number without a unit is meant in the scaled unit: at scale 6, 65 is 65,000,000.
            // At a scale below 1 it is plain years.
            if (m_yearScale >= 1)
                year = cappedTimes(year, powerOfTen(m_yearScale));
        } else {
            // A typed unit replaces the formatter's scale: "65 m" is 65,000,000 and "12 t" is
            // 12,000 at any scale. Other words leave plain years. The cast to unsigned char is
            // needed because tolower is undefined for negative characters.
            const char unit = static_cast<char>(std::tolower(static_cast<unsigned char>(scanner.peek())));
            if (unit == 'm')
                year = cappedTimes(year, 1000000);
            else if (unit == 't')
                year = cappedTimes(year, 1000);
        }
    }
    constexpr __int128 limit = 20000000000LL;
    // Checked while still in 128 bits, so capped values are refused and the cast below can't lose
    // digits.
    if (year < -limit || year > limit) {
        formatterSetError(error, platform::localizedString("invalid year value"));
        return std::nullopt;
    }
    return HSDateTime::withYears(static_cast<int64_t>(year));
}

std::optional<HSDateTime> HSDateTimeFormatter::parseWeeklyDate(const std::string& text, std::string* error) const {
    if (text.empty())
        return std::nullopt;
    Scanner scanner(text, SignedSeparators);
    scanner.skip();
    const int64_t week = scanner.groupedInteger();
    scanner.skip();
    int64_t day = 0;
    // A failed scan consumes nothing, so the same place can then be read as a weekday word: "3 2"
    // and "3 Mon" both reach the day.
    if (!scanner.scanInteger(day)) {
        const auto locale = platform::Locale::current();
        const std::string word = locale.uppercase(scanner.scanWord());
        const auto names = HSDateTime::weekdayShortNames();
        auto find = [&](bool wordBeginsWithName) {
            for (size_t i = 0; i < names.size(); ++i) {
                const std::string name = matchableName(locale, names[i]);
                const std::string& longer = wordBeginsWithName ? word : name;
                const std::string& shorter = wordBeginsWithName ? name : word;
                // Adds 1 because weekdays count from 1 and 0 means no day was found.
                if (!name.empty() && longer.compare(0, shorter.size(), shorter) == 0)
                    return static_cast<int64_t>(i) + 1;
            }
            return int64_t(0);
        };
        if (!word.empty())
            day = find(true) ? find(true) : find(false);
    }
    const TimeOfDay time = scanTime(scanner);
    if (week < -100000 || week > 100000) {
        formatterSetError(error, platform::localizedString("invalid week value"));
        return std::nullopt;
    }
    // Starts from the whole week, day 0, and sets a day only if one was typed.
    return buildKeepingRefusal(HSDateTime::withWeeksDay(week, 0), error, [&](HSDateTime& value) {
        if (day != 0)
            value.setDay(day);
        applyTime(value, time);
    });
}

std::optional<HSDateTime> HSDateTimeFormatter::parseDailyDate(const std::string& text, std::string* error) const {
    if (text.empty())
        return std::nullopt;
    Scanner scanner(text, SignedSeparators);
    scanner.skip();
    // Grouping makes "1,000 9:30" day 1000 at 9:30. Without it the 000 would be taken as the hour.
    const int64_t count = scanner.groupedInteger();
    const TimeOfDay time = scanTime(scanner);
    if (count < -1000000 || count > 1000000) {
        formatterSetError(error, platform::localizedString("invalid day value"));
        return std::nullopt;
    }
    return buildKeepingRefusal(HSDateTime::withDays(count), error, [&](HSDateTime& value) { applyTime(value, time); });
}

std::optional<HSDateTime> HSDateTimeFormatter::parseTaskDate(const std::string& text, std::string* error) const {
    if (text.empty())
        return std::nullopt;
    Scanner scanner(text, DateSeparators);
    const ScannedDate date = scanDate(scanner, false);
    // A text that gives no year leaves 0 and is refused by the same test. Any time typed after the
    // date is not read.
    if (date.year < 1984 || date.year > 2049) {
        formatterSetError(error, platform::localizedString("invalid year value"));
        return std::nullopt;
    }
    return buildKeepingRefusal(HSDateTime::withYears(date.year), error, [&](HSDateTime& value) {
        // A lone year stays without month and day, and a day scanned without a month is ignored.
        if (date.month == 0)
            return;
        value.setMonth(date.month);
        if (date.day != 0)
            value.setDay(date.day);
    });
}

platform::AttributedString
HSDateTimeFormatter::attributedStringForObjectValue(const HSFormatterValue& value,
                                                    const platform::TextAttributes& defaultAttributes) const {
    // Uses the display text, so a date of the wrong kind for the format type fails the writer's
    // assertion here too.
    return platform::AttributedString(stringForObjectValue(value), defaultAttributes);
}
