#include "platform/ui/FrameAnimation.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

FrameAnimation::TickSource& tickSource() {
    static FrameAnimation::TickSource source;
    return source;
}

bool windowTicks(Window& window, std::function<bool(double)> tick) {
    if (tickSource())
        return tickSource()(window, std::move(tick));
    auto* native = window.nativeWindow();
    return native && window.isVisible() && native->addTickCallback(std::move(tick));
}

} // namespace

std::shared_ptr<FrameAnimation> FrameAnimation::make(double duration, Step step, std::function<void()> completion) {
    return std::shared_ptr<FrameAnimation>(new FrameAnimation(duration, std::move(step), std::move(completion)));
}

FrameAnimation::FrameAnimation(double duration, Step step, std::function<void()> completion)
    : m_duration(std::max(0.0, duration)), m_step(std::move(step)), m_completion(std::move(completion)) {}

void FrameAnimation::setTickSource(TickSource source) {
    tickSource() = std::move(source);
}

double FrameAnimation::easeInOut(double linear) {
    const double t = std::clamp(linear, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

void FrameAnimation::startInWindow(Window& window) {
    if (m_running)
        return;
    m_running = true;
    m_self = shared_from_this();
    std::weak_ptr<FrameAnimation> weak = m_self;
    const bool ticking = m_duration > 0 && windowTicks(window, [weak](double time) {
        auto self = weak.lock();
        return self && self->tick(time);
    });
    if (!ticking) {
        finish();
        return;
    }
    // A window hidden while it animates draws no frames: the animation ends a second after its time anyway. A
    // test's clock keeps the time itself.
    if (tickSource())
        return;
    RunLoop::main().performAfterDelay(this, [weak] {
        if (auto self = weak.lock())
            self->finish();
    }, m_duration + 1);
}

bool FrameAnimation::tick(double time) {
    if (!m_running)
        return false;
    if (m_start < 0)
        m_start = time;
    const double linear = m_duration > 0 ? (time - m_start) / m_duration : 1;
    if (linear >= 1) {
        finish();
        return false;
    }
    if (m_step)
        m_step(easeInOut(linear));
    return true;
}

void FrameAnimation::finish() {
    if (!m_running)
        return;
    m_running = false;
    RunLoop::main().cancelPreviousPerformRequests(this);
    // Kept alive through the last step and the completion, which may start the next animation.
    auto keep = std::move(m_self);
    if (m_step)
        m_step(1);
    if (auto completion = std::move(m_completion))
        completion();
}

} // namespace platform
