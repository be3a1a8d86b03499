#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/ui/Event.h"

#include <functional>

namespace platform {
class Slider;
class View;
} // namespace platform

// The mouse loop shared by the sliders whose action repeats while the mouse is held: after a drag, and
// whenever the pointer rests outside the cell frame or stays still longer than half a second, each poll
// re-places the slider (`recalc`), continues tracking at the pointer, redraws and sends the action.
struct RepeatingSliderTracking {
    RepeatingSliderTracking() = default;
    // The steps of a slider whose knob follows the pointer; each redraw sends the slider's action.
    RepeatingSliderTracking(platform::Slider& slider, platform::View& view, std::function<void()> recalc);
    // Moves the knob of the slider to the value under a point of it.
    static void moveKnob(platform::Slider& slider, platform::Point point);

    std::function<void(platform::Point)> startTracking;
    std::function<bool(platform::Point last, platform::Point current)> continueTracking;
    std::function<void()> recalc;
    // Redraws the cell and sends the action.
    std::function<void()> redrawAndSendAction;
    // Whether exactly half a second still counts as holding still (at most, rather than less than).
    bool holdLimitInclusive = true;

    struct Result {
        platform::Point last;
        platform::Point current;
        bool mouseIsUp = false;
        bool moved = false;
    };
    // Runs the loop from a left mouse-down on `view`; headless, an empty queue ends it without a mouse-up.
    Result run(const platform::Event& down, const platform::Rect& cellFrame, platform::View& view) const;
};
