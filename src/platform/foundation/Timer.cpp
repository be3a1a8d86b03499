#include "platform/foundation/Timer.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace platform {

Timer::Timer(double interval, bool repeats, Callback callback)
    : m_interval(std::max(interval, MinimumInterval)), m_repeats(repeats), m_callback(std::move(callback)) {}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Callback callback) {
    return scheduledTimer(RunLoop::main(), interval, repeats, std::move(callback));
}

std::shared_ptr<Timer> Timer::scheduledTimer(RunLoop& loop, double interval, bool repeats, Callback callback) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(callback));
    loop.addTimer(timer);
    return timer;
}

void Timer::fire() {
    if (!m_valid)
        return;
    // Keep the callback alive while it runs, even if it invalidates this timer.
    Callback callback = m_callback;
    if (callback)
        callback(*this);
    if (!m_repeats)
        invalidate();
}

void Timer::invalidate() {
    m_valid = false;
    m_callback = nullptr;
}

} // namespace platform
