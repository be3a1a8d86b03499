#pragma once

namespace platform {

class Window;

// Full screen: the window covers the main screen (and asks the window system for its full-screen state) until
// toggled again, which brings back the frame it had.
bool isFullScreen(const Window& window);
void toggleFullScreen(Window& window);

// The window system's part, installed by a backend: enters (true) or leaves the full-screen state.
using FullScreenHandler = void (*)(Window& window, bool on);
void setFullScreenHandler(FullScreenHandler handler);

} // namespace platform
