#pragma once

#include "utilities/HSDateTime.h"

#include <optional>

// The engine's date: an HSDateTime or none; none reads as 0 seconds throughout the engine.
class CTimeTask {
public:
    CTimeTask() = default;
    CTimeTask(std::optional<HSDateTime> date) : m_date(std::move(date)) {}
    // The date of those base seconds truncated toward zero; none below 1 second.
    explicit CTimeTask(double seconds);

    double GetTime() const { return m_date ? static_cast<double>(m_date->baseSeconds()) : 0; }
    operator double() const { return GetTime(); }
    const std::optional<HSDateTime>& getHSDateTime() const { return m_date; }

    int64_t GetYear() const { return m_date ? m_date->year() : 0; }
    int64_t GetMonth() const { return m_date ? m_date->month() : 0; }
    int64_t GetDayOfMonth() const { return m_date ? m_date->day() : 0; }
    double GetTotalDays() const { return m_date ? static_cast<double>(m_date->totalDays()) : 0; }

private:
    std::optional<HSDateTime> m_date;
};
