#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The conventions of one language and region, read from ICU with the Gregorian calendar: month and
// weekday names, AM/PM symbols, short date and time patterns, decimal and grouping separators.
// Copies share their data.
class Locale {
public:
    // An ICU locale identifier such as "en_US" or "de_DE"; empty names the process default.
    explicit Locale(const std::string& identifier = {});

    // The locale that user-visible texts follow; the process default until setCurrent changes it.
    static Locale current();
    static void setCurrent(const std::string& identifier);

    const std::string& identifier() const;

    // Twelve names, January first.
    const std::vector<std::string>& monthNames() const;
    const std::vector<std::string>& shortMonthNames() const;
    const std::vector<std::string>& shortStandaloneMonthNames() const;
    // Seven names, Sunday first.
    const std::vector<std::string>& weekdayNames() const;
    const std::vector<std::string>& shortWeekdayNames() const;

    const std::string& amSymbol() const;
    const std::string& pmSymbol() const;
    // The date pattern of the short date style (no time), and the time pattern of the short time style.
    const std::string& shortDatePattern() const;
    const std::string& shortTimePattern() const;
    const std::string& decimalSeparator() const;
    const std::string& groupingSeparator() const;
    const std::string& currencySymbol() const;
    // ISO codes such as "en" and "US"; the country is empty for a locale without a region.
    std::string languageCode() const;
    std::string countryCode() const;
    // False only where US customary units are the system (the United States, Liberia, Myanmar).
    bool usesMetricSystem() const;
    // The identifier of the locale's own calendar ("gregorian", "buddhist", ...).
    const std::string& calendarIdentifier() const;
    // 1 for Sunday to 7 for Saturday, and the fewest days of the year's first week.
    int firstWeekday() const;
    int minimumDaysInFirstWeek() const;

    // The instant written in the short date style, as a calendar date at GMT.
    std::string shortDateString(std::chrono::sys_seconds instant) const;
    // The instant written in the short time style, in the system's time zone.
    std::string shortTimeString(std::chrono::sys_seconds instant) const;
    // The number written with a decimal pattern such as "#,##0.###" and this locale's separators.
    std::string formatNumber(double value, const std::string& pattern) const;

    std::string uppercase(const std::string& text) const;
    std::string lowercase(const std::string& text) const;

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

} // namespace platform
