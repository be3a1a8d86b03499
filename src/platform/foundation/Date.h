#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A point in time: seconds since the reference date 2001-01-01 00:00:00 GMT.
class Date {
public:
    // Seconds from 1970-01-01 00:00:00 GMT to the reference date.
    static constexpr double TimeIntervalBetween1970AndReferenceDate = 978307200.0;

    constexpr Date() = default;
    explicit constexpr Date(double secondsSinceReferenceDate) : m_seconds(secondsSinceReferenceDate) {}

    static Date now();
    static constexpr Date fromTimeIntervalSince1970(double seconds) {
        return Date(seconds - TimeIntervalBetween1970AndReferenceDate);
    }

    constexpr double timeIntervalSinceReferenceDate() const { return m_seconds; }
    constexpr double timeIntervalSince1970() const { return m_seconds + TimeIntervalBetween1970AndReferenceDate; }
    constexpr double timeIntervalSinceDate(Date other) const { return m_seconds - other.m_seconds; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(m_seconds + seconds); }

    // "YYYY-MM-DDTHH:MM:SSZ" in GMT; a fractional second follows the seconds as exact decimal digits, so the
    // text reads back to the same double. Years outside 0...9999 carry a sign and more digits. Times beyond
    // about three billion years are clamped, and a NaN is written as the reference date.
    std::string iso8601String() const;
    // Reads the form above (fractional seconds optional); nothing for any other text.
    static std::optional<Date> fromISO8601String(std::string_view text);

    friend constexpr bool operator==(const Date&, const Date&) = default;
    friend constexpr std::partial_ordering operator<=>(const Date&, const Date&) = default;

private:
    double m_seconds = 0;
};

} // namespace platform
