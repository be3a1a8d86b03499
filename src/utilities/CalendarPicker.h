#pragma once

#include <chrono>
#include <cstdint>

// The instant of local midnight of a date for the working-calendar picker, clamped to the task years:
// the year to 1984 .. 2049, the month to 1 .. 12 and the day to 1 .. 31; a day beyond the month's end
// runs into the next month.
std::chrono::sys_seconds dateWithYearMonthDay(int64_t year, int64_t month, int64_t day);
