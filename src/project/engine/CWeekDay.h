#pragma once

#include <cstdint>
#include <memory>
#include <optional>

class QXWeekDayNode;

// One week day or exception day of the engine calendar.
class CWeekDay {
public:
    explicit CWeekDay(std::shared_ptr<QXWeekDayNode> day) : m_day(std::move(day)) {}
    // Seconds since midnight of the start and of the end of the day's working time; none without working time.
    std::optional<int64_t> GetStartWorkingTime() const;
    std::optional<int64_t> GetEndWorkingTime() const;
    bool IsWorkingDay() const;

private:
    std::shared_ptr<QXWeekDayNode> m_day;
};
