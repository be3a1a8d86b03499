#pragma once

#include <functional>
#include <memory>

namespace platform {

class RunLoop;

// Work that a run loop fires after an interval, once or repeatedly. The run loop keeps a scheduled timer
// alive until it is invalidated (a one-shot timer invalidates itself when it fires). Main thread only.
class Timer {
public:
    using Callback = std::function<void(Timer&)>;
    // Intervals below this are raised to it.
    static constexpr double MinimumInterval = 0.0001;

    // A timer scheduled on the main run loop (or on `loop`), first firing `interval` seconds from now.
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Callback callback);
    static std::shared_ptr<Timer> scheduledTimer(RunLoop& loop, double interval, bool repeats, Callback callback);

    double timeInterval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    bool isValid() const { return m_valid; }
    // Runs the callback now, without changing the schedule of a repeating timer; a one-shot timer is
    // invalidated afterwards. Does nothing once invalidated.
    void fire();
    // Stops the timer for good and releases its callback.
    void invalidate();

    Timer(double interval, bool repeats, Callback callback);

private:
    double m_interval;
    bool m_repeats;
    bool m_valid = true;
    Callback m_callback;
};

} // namespace platform
