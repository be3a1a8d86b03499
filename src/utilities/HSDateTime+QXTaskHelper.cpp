// The task model's additions to HSDateTime: locale names, task date limits and moved dates.
#include "utilities/HSDateTime.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Locale.h"

#include <cmath>

namespace {

void checkMonth(int64_t nMonthNumber) {
    if (!(nMonthNumber <= 12 && nMonthNumber > 0))
        platform::assertionFailure("Invalid parameter not satisfying: nMonthNumber<=12 && nMonthNumber>0");
}

void checkWeekday(int64_t nWeekdayNumber) {
    if (!(nWeekdayNumber < 8 && nWeekdayNumber > 0))
        platform::assertionFailure("Invalid parameter not satisfying: nWeekdayNumber<8 && nWeekdayNumber>0");
}

// The name list is Sunday first; weekday 7 (Sunday) is entry 0.
std::string lowercaseWeekday(const std::vector<std::string>& names, int64_t weekday) {
    checkWeekday(weekday);
    const auto locale = platform::Locale::current();
    return locale.lowercase(names.at(static_cast<size_t>(weekday % 7)));
}

} // namespace

std::vector<std::string> HSDateTime::monthNames() {
    return platform::Locale::current().monthNames();
}

std::vector<std::string> HSDateTime::weekdayNames() {
    return platform::Locale::current().weekdayNames();
}

std::vector<std::string> HSDateTime::weekdayShortNames() {
    return platform::Locale::current().shortWeekdayNames();
}

std::string HSDateTime::longMonthName(int64_t month) {
    checkMonth(month);
    return platform::Locale::current().monthNames().at(static_cast<size_t>(month - 1));
}

std::string HSDateTime::monthName(int64_t month) {
    checkMonth(month);
    return platform::Locale::current().shortMonthNames().at(static_cast<size_t>(month - 1));
}

std::string HSDateTime::weekdayName(int64_t weekday) {
    return lowercaseWeekday(weekdayNames(), weekday);
}

std::string HSDateTime::weekdayShortName(int64_t weekday) {
    return lowercaseWeekday(weekdayShortNames(), weekday);
}

const HSDateTime& HSDateTime::minTaskDate() {
    static const HSDateTime date = *dateTimeWithBaseSeconds(minTaskTime());
    return date;
}

const HSDateTime& HSDateTime::maxTaskDate() {
    static const HSDateTime date = *dateTimeWithBaseSeconds(maxTaskTime());
    return date;
}

bool HSDateTime::isValidTaskDate(const HSDateTime& date) {
    return date.baseSeconds() >= minTaskTime() && date.baseSeconds() <= maxTaskTime();
}

std::optional<HSDateTime> HSDateTime::timeByIncreasingWithTimeinterval(double seconds) const {
    const double moved = std::trunc(static_cast<double>(baseSeconds()) + seconds);
    // A non-finite or huge span gives no date rather than an undefined conversion.
    if (!(moved >= 1 && moved < 9.2e18))
        return std::nullopt;
    return dateTimeWithBaseSeconds(static_cast<int64_t>(moved));
}

std::optional<HSDateTime> HSDateTime::timeByDecreasingWithTimeinterval(double seconds) const {
    return timeByIncreasingWithTimeinterval(-seconds);
}

std::optional<HSDateTime> HSDateTime::timeByIncreasingOnSeconds(int64_t seconds) const {
    int64_t moved = 0;
    if (__builtin_add_overflow(baseSeconds(), seconds, &moved))
        return std::nullopt;
    return dateTimeWithBaseSeconds(moved);
}

std::optional<HSDateTime> HSDateTime::timeByDecreasingOnSeconds(int64_t seconds) const {
    if (baseSeconds() < seconds)
        return std::nullopt;
    return dateTimeWithBaseSeconds(baseSeconds() - seconds);
}

int64_t HSDateTime::totalDays() const {
    return static_cast<int64_t>(std::floor(static_cast<double>(baseSeconds()) / 86400.0));
}
