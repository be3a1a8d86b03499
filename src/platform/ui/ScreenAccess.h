#pragma once

#include "platform/foundation/Geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class BitmapImageRep;

// What a windowing backend can tell of the screens beyond its own windows; a backend installs it while it
// runs. Headless nothing is installed: no pixels and no pointer.
struct ScreenAccess {
    // The pixels of a rectangle of the screens (y-up screen coordinates, points), or null.
    std::function<std::shared_ptr<BitmapImageRep>(const Rect&)> captureRect;
    // Where the pointer is on the screens, wherever it is (y-up).
    std::function<std::optional<Point>()> mouseLocation;

    static ScreenAccess& shared();
    std::shared_ptr<BitmapImageRep> captureScreenRect(const Rect& rect) const {
        return captureRect ? captureRect(rect) : nullptr;
    }
    std::optional<Point> pointerLocation() const { return mouseLocation ? mouseLocation() : std::nullopt; }
};

} // namespace platform
