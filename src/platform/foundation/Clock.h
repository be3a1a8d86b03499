#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

// The run loop's time source: monotonic seconds from an arbitrary start. Tests install a ManualClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    // Waits, with `lock` held on entry and exit, until `deadline` or until `wake` is notified. A clock that
    // tests drive moves itself to the deadline instead.
    virtual void waitUntil(double deadline, std::unique_lock<std::mutex>& lock, std::condition_variable& wake) = 0;

    // The real monotonic clock.
    static std::shared_ptr<Clock> system();
};

} // namespace platform
