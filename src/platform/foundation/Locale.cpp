#include "platform/foundation/Locale.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ulocdata.h>
#include <unicode/unistr.h>

#include <mutex>

namespace platform {

namespace {

std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString fromUTF8(const std::string& text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::vector<std::string> toVector(const icu::UnicodeString* items, int32_t count, int32_t first = 0) {
    std::vector<std::string> out;
    for (int32_t i = first; items && i < count; ++i)
        out.push_back(toUTF8(items[i]));
    return out;
}

std::unique_ptr<icu::DateFormat> makeFormatter(const icu::Locale& locale, icu::DateFormat::EStyle dateStyle,
                                               icu::DateFormat::EStyle timeStyle) {
    return std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, locale));
}

std::string patternOf(const icu::DateFormat* format) {
    auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format);
    if (!simple)
        return {};
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return toUTF8(pattern);
}

std::mutex currentMutex;
std::unique_ptr<Locale> currentLocale;

} // namespace

struct Locale::Data {
    std::string identifier;
    icu::Locale icuLocale;
    std::vector<std::string> monthNames, shortMonthNames, shortStandaloneMonthNames;
    std::vector<std::string> weekdayNames, shortWeekdayNames;
    std::string amSymbol, pmSymbol;
    std::string shortDatePattern, shortTimePattern;
    std::string decimalSeparator, groupingSeparator, currencySymbol;
    std::string calendarIdentifier = "gregorian";
    bool metric = true;
    int firstWeekday = 1, minimumDaysInFirstWeek = 1;
};

Locale::Locale(const std::string& identifier) {
    auto data = std::make_shared<Data>();
    icu::Locale base = identifier.empty() ? icu::Locale::getDefault() : icu::Locale(identifier.c_str());
    data->identifier = base.getName();
    // Names always come from the Gregorian calendar, whatever the locale's own calendar is.
    data->icuLocale = base;
    UErrorCode status = U_ZERO_ERROR;
    data->icuLocale.setKeywordValue("calendar", "gregorian", status);

    status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(data->icuLocale, status);
    if (U_SUCCESS(status)) {
        using S = icu::DateFormatSymbols;
        int32_t count = 0;
        const icu::UnicodeString* items = symbols.getMonths(count, S::FORMAT, S::WIDE);
        data->monthNames = toVector(items, count);
        items = symbols.getMonths(count, S::FORMAT, S::ABBREVIATED);
        data->shortMonthNames = toVector(items, count);
        items = symbols.getMonths(count, S::STANDALONE, S::ABBREVIATED);
        data->shortStandaloneMonthNames = toVector(items, count);
        // ICU's weekday lists start with an empty entry; Sunday is index 1.
        items = symbols.getWeekdays(count, S::FORMAT, S::WIDE);
        data->weekdayNames = toVector(items, count, 1);
        items = symbols.getWeekdays(count, S::FORMAT, S::ABBREVIATED);
        data->shortWeekdayNames = toVector(items, count, 1);
        items = symbols.getAmPmStrings(count);
        if (count >= 2) {
            data->amSymbol = toUTF8(items[0]);
            data->pmSymbol = toUTF8(items[1]);
        }
    }

    auto dateFormat = makeFormatter(data->icuLocale, icu::DateFormat::kShort, icu::DateFormat::kNone);
    data->shortDatePattern = patternOf(dateFormat.get());
    auto timeFormat = makeFormatter(data->icuLocale, icu::DateFormat::kNone, icu::DateFormat::kShort);
    data->shortTimePattern = patternOf(timeFormat.get());

    status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols numberSymbols(data->icuLocale, status);
    data->decimalSeparator = toUTF8(numberSymbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    data->groupingSeparator = toUTF8(numberSymbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    data->currencySymbol = toUTF8(numberSymbols.getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol));

    status = U_ZERO_ERROR;
    const UMeasurementSystem measurement = ulocdata_getMeasurementSystem(base.getName(), &status);
    // Great Britain's mixed system counts as metric: only the US system does not.
    data->metric = U_FAILURE(status) || measurement != UMS_US;
    // The week and the calendar's name follow the locale's own calendar.
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(base, status));
    if (U_SUCCESS(status) && calendar) {
        data->calendarIdentifier = calendar->getType();
        data->firstWeekday = calendar->getFirstDayOfWeek(status);
        data->minimumDaysInFirstWeek = calendar->getMinimalDaysInFirstWeek();
    }
    m_data = std::move(data);
}

Locale Locale::current() {
    std::lock_guard lock(currentMutex);
    if (!currentLocale)
        currentLocale = std::make_unique<Locale>();
    return *currentLocale;
}

void Locale::setCurrent(const std::string& identifier) {
    auto locale = std::make_unique<Locale>(identifier);
    std::lock_guard lock(currentMutex);
    currentLocale = std::move(locale);
}

const std::string& Locale::identifier() const {
    return m_data->identifier;
}
const std::vector<std::string>& Locale::monthNames() const {
    return m_data->monthNames;
}
const std::vector<std::string>& Locale::shortMonthNames() const {
    return m_data->shortMonthNames;
}
const std::vector<std::string>& Locale::shortStandaloneMonthNames() const {
    return m_data->shortStandaloneMonthNames;
}
const std::vector<std::string>& Locale::weekdayNames() const {
    return m_data->weekdayNames;
}
const std::vector<std::string>& Locale::shortWeekdayNames() const {
    return m_data->shortWeekdayNames;
}
const std::string& Locale::amSymbol() const {
    return m_data->amSymbol;
}
const std::string& Locale::pmSymbol() const {
    return m_data->pmSymbol;
}
const std::string& Locale::shortDatePattern() const {
    return m_data->shortDatePattern;
}
const std::string& Locale::shortTimePattern() const {
    return m_data->shortTimePattern;
}
const std::string& Locale::currencySymbol() const {
    return m_data->currencySymbol;
}
std::string Locale::languageCode() const {
    return m_data->icuLocale.getLanguage();
}
std::string Locale::countryCode() const {
    return m_data->icuLocale.getCountry();
}
bool Locale::usesMetricSystem() const {
    return m_data->metric;
}
const std::string& Locale::calendarIdentifier() const {
    return m_data->calendarIdentifier;
}
int Locale::firstWeekday() const {
    return m_data->firstWeekday;
}
int Locale::minimumDaysInFirstWeek() const {
    return m_data->minimumDaysInFirstWeek;
}
const std::string& Locale::decimalSeparator() const {
    return m_data->decimalSeparator;
}
const std::string& Locale::groupingSeparator() const {
    return m_data->groupingSeparator;
}

std::string Locale::shortDateString(std::chrono::sys_seconds instant) const {
    auto format = makeFormatter(m_data->icuLocale, icu::DateFormat::kShort, icu::DateFormat::kNone);
    if (!format)
        return {};
    format->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
    icu::UnicodeString out;
    format->format(static_cast<UDate>(instant.time_since_epoch().count()) * 1000.0, out);
    return toUTF8(out);
}

std::string Locale::shortTimeString(std::chrono::sys_seconds instant) const {
    auto format = makeFormatter(m_data->icuLocale, icu::DateFormat::kNone, icu::DateFormat::kShort);
    if (!format)
        return {};
    icu::UnicodeString out;
    format->format(static_cast<UDate>(instant.time_since_epoch().count()) * 1000.0, out);
    return toUTF8(out);
}

std::string Locale::formatNumber(double value, const std::string& pattern) const {
    UErrorCode status = U_ZERO_ERROR;
    auto symbols = std::make_unique<icu::DecimalFormatSymbols>(m_data->icuLocale, status);
    if (U_FAILURE(status))
        return {};
    // DecimalFormat adopts the symbols.
    icu::DecimalFormat format(fromUTF8(pattern), symbols.release(), status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString out;
    format.format(value, out);
    return toUTF8(out);
}

std::string Locale::uppercase(const std::string& text) const {
    auto unicode = fromUTF8(text);
    unicode.toUpper(m_data->icuLocale);
    return toUTF8(unicode);
}

std::string Locale::lowercase(const std::string& text) const {
    auto unicode = fromUTF8(text);
    unicode.toLower(m_data->icuLocale);
    return toUTF8(unicode);
}

} // namespace platform
