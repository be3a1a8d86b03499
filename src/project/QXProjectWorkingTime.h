#pragma once

#include <cstdint>

// The working time of a project that duration conversions count in: minutes per working day and
// week, working days per month. A zero (or negative) value converts to 0 units, never to a division.
struct QXProjectWorkingTime {
    int64_t workingTimePerDay = 0;
    int64_t workingTimePerWeek = 0;
    int64_t workingDaysPerMonth = 0;
};
