#pragma once

#include "platform/graphics/BitmapImageRep.h"

#include <memory>

namespace platform {

// The pixels of a rectangle of the X11 root window (top-left origin, pixels); null without an X11 display.
std::shared_ptr<BitmapImageRep> grabRootWindowRect(int x, int y, int width, int height);

} // namespace platform
