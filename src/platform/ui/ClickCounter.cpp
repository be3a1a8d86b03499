#include "platform/ui/ClickCounter.h"

#include <cmath>

namespace platform {

// Times are whole milliseconds in seconds: a press exactly at the interval's end is within it.
int64_t ClickCounter::press(int64_t button, double time, Point location, double interval, double distance) {
    const bool continues = m_count > 0 && button == m_button && time >= m_time && time - m_time <= interval + 1e-6 &&
                           std::abs(location.x - m_first.x) <= distance &&
                           std::abs(location.y - m_first.y) <= distance;
    if (continues) {
        ++m_count;
    } else {
        m_count = 1;
        m_button = button;
        m_first = location;
    }
    m_time = time;
    return m_count;
}

} // namespace platform
