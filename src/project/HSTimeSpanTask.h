#pragma once

#include "utilities/HSDateTime.h"

#include <cstdint>
#include <optional>
#include <string>

// A span of time (duration, lag, work, slack) in seconds, possibly negative or fractional, with its
// ISO 8601 text form "PT%liH%02liM%02liS". Only the seconds are kept: tasks hold several spans each.
class HSTimeSpanTask {
public:
    HSTimeSpanTask() = default;
    explicit HSTimeSpanTask(double duration) : m_span(duration) {}
    HSTimeSpanTask(int64_t days, int64_t hours, int64_t minutes, int64_t seconds);

    // The seconds of an ISO 8601 duration text.
    static HSTimeSpanTask timeSpanTaskWithXMLString(const std::string& text);
    // date2 minus date1, between the two dates' instants; 0 when either has none.
    static HSTimeSpanTask timeSpanTaskWithDate1Date2(const HSDateTime& date1, const HSDateTime& date2);

    double duration() const { return m_span; }
    double totalSeconds() const { return m_span; }
    void setDuration(double duration);
    void setDaysHoursMinutesSeconds(int64_t days, int64_t hours, int64_t minutes, int64_t seconds);
    void addTimeSpan(const HSTimeSpanTask& other) { setDuration(m_span + other.m_span); }
    void subTimeSpan(const HSTimeSpanTask& other) { setDuration(m_span - other.m_span); }

    double totalMinutes() const;
    double totalHours() const;
    int64_t totalDays() const;
    int64_t days() const { return totalDays(); }
    // Hour of the day, minute of the hour and second of the minute.
    int64_t hours() const;
    int64_t minutes() const;
    int64_t seconds() const;

    std::string XMLString() const;
    std::string description() const;

    bool isEqual(const HSTimeSpanTask& other) const { return m_span == other.m_span; }
    bool operator==(const HSTimeSpanTask& other) const { return isEqual(other); }

private:
    double m_span = 0;
};

// Dates moved by a span (base seconds plus or minus the span, truncated toward zero); none below 1 second.
std::optional<HSDateTime> timeByIncreasingOnTimeSpan(const HSDateTime& date, const HSTimeSpanTask& span);
std::optional<HSDateTime> timeByDecreasingOnTimeSpan(const HSDateTime& date, const HSTimeSpanTask& span);
// A span of the date's base seconds.
HSTimeSpanTask asTimeSpanTask(const HSDateTime& date);
