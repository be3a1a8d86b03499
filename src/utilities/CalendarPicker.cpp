#include "utilities/CalendarPicker.h"

#include <algorithm>
#include <ctime>

std::chrono::sys_seconds dateWithYearMonthDay(int64_t year, int64_t month, int64_t day) {
    std::tm tm{};
    tm.tm_year = static_cast<int>(std::clamp<int64_t>(year, 1984, 2049) - 1900);
    tm.tm_mon = static_cast<int>(std::clamp<int64_t>(month, 1, 12) - 1);
    tm.tm_mday = static_cast<int>(std::clamp<int64_t>(day, 1, 31));
    tm.tm_isdst = -1;
    return std::chrono::sys_seconds(std::chrono::seconds(std::mktime(&tm)));
}
