#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace bench {

// A connection of the benchmark's own to the X server, through which it presses keys and clicks as a user does
// (the test extension, without a process started for each); null without a display or the extension.
inline Display* xTestConnection() {
    static Display* display = []() -> Display* {
        Display* opened = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (opened && XTestQueryExtension(opened, &event, &error, &major, &minor))
            return opened;
        if (opened)
            XCloseDisplay(opened);
        return nullptr;
    }();
    return display;
}

} // namespace bench
