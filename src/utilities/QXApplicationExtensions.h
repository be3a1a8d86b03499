#pragma once

#include "platform/ui/Window.h"

// Key child windows: a window that takes the keys for its parent while the parent stays key.
inline bool canBecomeKeyChildWindow(const platform::Window& window) {
    return window.canBecomeKeyChildWindow();
}
// Hands the window to the application as its key child window (refused unless it can become one).
void makeKeyChildWindow(platform::Window& window);
inline void becomeKeyChildWindow(platform::Window& window) {
    window.becomeKeyChildWindow();
}
inline void resignKeyChildWindow(platform::Window& window) {
    window.resignKeyChildWindow();
}
bool isKeyChildWindow(const platform::Window& window);
