#pragma once

namespace platform {

class Window;

// Full screen: the window covers the main screen (and asks the window system for its full-screen state) until
// toggled again, which brings back the frame it had.
bool isFullScreen(const Window& window);
void toggleFullScreen(Window& window);
// Whether a full-screen window shows its content alone, without its menu bar and toolbar (a presentation), or
// keeps them (the default). Taken at once by a window in full screen, else when it enters it.
void setFullScreenBarsHidden(Window& window, bool hidden);

// The window system's part, installed by a backend: enters (on) or leaves the full-screen state, or (on again)
// shows or hides the bars of a window in it.
using FullScreenHandler = void (*)(Window& window, bool on, bool barsHidden);
void setFullScreenHandler(FullScreenHandler handler);

} // namespace platform
