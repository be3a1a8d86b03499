#include "utilities/RepeatingSliderTracking.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

using namespace platform;

RepeatingSliderTracking::RepeatingSliderTracking(Slider& slider, View& view, std::function<void()> recalcStep)
    : recalc(std::move(recalcStep)) {
    startTracking = [&slider](Point point) { moveKnob(slider, point); };
    continueTracking = [&slider](Point, Point point) {
        moveKnob(slider, point);
        return true;
    };
    redrawAndSendAction = [&slider, &view] {
        view.setNeedsDisplay(true);
        slider.sendAction();
    };
}

void RepeatingSliderTracking::moveKnob(Slider& slider, Point point) {
    slider.Slider::setDoubleValue(slider.valueAtPoint(point));
}

RepeatingSliderTracking::Result RepeatingSliderTracking::run(const Event& down, const Rect& cellFrame,
                                                             View& view) const {
    auto& app = Application::shared();
    constexpr EventMask mask = eventMaskFromType(EventType::LeftMouseUp) |
                               eventMaskFromType(EventType::LeftMouseDragged) | eventMaskFromType(EventType::Periodic);
    Result result;
    result.current = view.convertPointFromView(down.locationInWindow(), nullptr);
    startTracking(result.current);
    double held = RunLoop::main().now();
    for (;;) {
        std::optional<Event> event = app.nextEventMatchingMask(mask, 0.02);
        if (!event && app.backend().isHeadless())
            return result;
        if (!event || event->type() == EventType::Periodic) {
            double still = RunLoop::main().now() - held;
            if (cellFrame.contains(result.current) && (holdLimitInclusive ? still <= 0.5 : still < 0.5))
                continue;
            recalc();
            if (!continueTracking(result.last, result.current))
                return result;
            redrawAndSendAction();
            result.last = result.current;
            continue;
        }
        if (event->type() == EventType::LeftMouseDragged) {
            recalc();
            result.current = view.convertPointFromView(event->locationInWindow(), nullptr);
            if (!continueTracking(result.last, result.current))
                return result;
            redrawAndSendAction();
            held = RunLoop::main().now();
            result.moved = true;
            result.last = result.current;
            continue;
        }
        result.current = view.convertPointFromView(event->locationInWindow(), nullptr);
        result.mouseIsUp = true;
        return result;
    }
}
