#pragma once

#include "platform/foundation/Geometry.h"

#include <cstdint>

namespace platform {
class SegmentedControl;
} // namespace platform

// Draws a paging control: each segment a 6-point dot centred in its rectangle, the selected one in the selected
// control colour, the others in the control colour.
class QXPagingControlCell {
public:
    // Every segment, side by side from the frame's left edge, each as wide as its width and as high as the frame.
    static void drawWithFrameInView(const platform::Rect& frame, const platform::SegmentedControl& view);
    static void drawSegmentInFrameWithView(int64_t segment, const platform::Rect& frame,
                                           const platform::SegmentedControl& view);
    static constexpr double DotSize = 6;
};
