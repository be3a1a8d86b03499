#pragma once

namespace platform {

class Window;

// Takes over where the window manager really placed the window when that differs from its frame, before something is
// placed on the screen relative to the window.
void takeScreenOrigin(Window& window);

} // namespace platform
