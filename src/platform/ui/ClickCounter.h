#pragma once

#include "platform/foundation/Geometry.h"

#include <cstdint>

namespace platform {

// Counts the presses of a multiple click from the window system's own record of them: a press continues the click
// before it when it is of the same button, comes within the double-click interval of that press by the times the
// window system gave both (not by when the program reads them: a busy program reads a quick double click late),
// and lies within `distance` of the first press on each axis. Any other press starts a new count at 1.
class ClickCounter {
public:
    // The count of a press of `button` at `time` (seconds) and `location`.
    int64_t press(int64_t button, double time, Point location, double interval, double distance);
    // The count of the last press, which its release carries.
    int64_t count() const { return m_count; }

private:
    int64_t m_button = -1;
    double m_time = 0;
    Point m_first;
    int64_t m_count = 0;
};

} // namespace platform
