#pragma once

#include "platform/graphics/GeometryTypes.h"

#include <vector>

namespace platform {

// A display. Headless, there is one main screen: a 1920 by 1080 desktop whose visible frame leaves
// out a 25-point menu bar at the top. A windowing backend replaces the list with setScreens().
class Screen {
public:
    Screen(Rect frame, Rect visibleFrame, double backingScaleFactor = 1)
        : m_frame(frame), m_visibleFrame(visibleFrame), m_scale(backingScaleFactor) {}

    // The first screen (the one with the menu bar); the headless screen when there is none.
    static Screen mainScreen();
    static std::vector<Screen> screens();
    static void setScreens(std::vector<Screen> screens);
    static Screen headless();

    Rect frame() const { return m_frame; }
    Rect visibleFrame() const { return m_visibleFrame; }
    double backingScaleFactor() const { return m_scale; }

private:
    Rect m_frame;
    Rect m_visibleFrame;
    double m_scale;
};

} // namespace platform
