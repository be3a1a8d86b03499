#pragma once

#include "utilities/HSDateTime.h"
#include "winimport/QXWINStdTime.h"

#include <optional>

// The scaled date of a Windows time value in the document's time scale (0 standard, 1 daily, 2 weekly,
// 3 historic, 4 geological; others give none). The resolution says how many components are kept; -1 counts
// as 6 (full precision). None for the empty date, and for components the date type cannot hold (the value
// built up to there is kept).
std::optional<HSDateTime> dateTimeWithWindowsStdTime(const QXWINStdTime& time, int32_t resolution,
                                                     int32_t timeScaleType);
