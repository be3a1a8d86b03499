#include "project/engine/CWeekDay.h"

#include "project/QXWeekDayNode.h"
#include "project/QXWorkingTimeNode.h"

std::optional<int64_t> CWeekDay::GetStartWorkingTime() const {
    auto start = m_day ? m_day->startWorkingTime() : std::nullopt;
    if (!start)
        return std::nullopt;
    return secondsOfDay(*start);
}

std::optional<int64_t> CWeekDay::GetEndWorkingTime() const {
    auto end = m_day ? m_day->endWorkingTime() : std::nullopt;
    if (!end)
        return std::nullopt;
    return secondsOfDay(*end);
}

bool CWeekDay::IsWorkingDay() const {
    return m_day && m_day->isWorkingDay();
}
