#pragma once

#include <functional>

namespace platform {

// What a windowing system may do to a whole shown window besides drawing it; a native window that can offers it
// (find it by a cast of Window::nativeWindow()).
class NativeWindowEffects {
public:
    virtual ~NativeWindowEffects() = default;
    // How opaque the window shows, 0 (invisible) to 1.
    virtual void setAlphaValue(double alpha) = 0;
    // A window that ignores the mouse lets clicks through to whatever lies below it.
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    // Puts the shown window's picture on the screen before returning (waiting a second at most), for a window
    // shown while start-up work holds the main loop.
    virtual void displayNow() = 0;
    // Calls `then` once the window's picture has been drawn on the screen: at once when it has been already.
    virtual void whenDrawn(std::function<void()> then) = 0;
};

} // namespace platform
