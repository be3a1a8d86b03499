#pragma once

#include "platform/foundation/Geometry.h"

namespace platform {
class Menu;
class Window;
} // namespace platform

// Pops the menu up at a window location, its items enabled as their targets validate them, and sends the chosen
// item's action to its target (or along the responder chain).
void QXMCPopUpContextMenu(platform::Menu& menu, platform::Window& window, platform::Point location);
