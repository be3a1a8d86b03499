#include "project/engine/CTimeTask.h"

#include <cmath>

CTimeTask::CTimeTask(double seconds) {
    if (seconds >= 1 && seconds < 9.2e18)
        m_date = HSDateTime::dateTimeWithBaseSeconds(static_cast<int64_t>(std::trunc(seconds)));
}
