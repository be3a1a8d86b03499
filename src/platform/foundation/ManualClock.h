#pragma once

#include "platform/foundation/Clock.h"

#include <atomic>

namespace platform {

// A clock that only moves when told: tests advance it by hand, and a run loop waiting on it jumps to its
// deadline at once.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 0) : m_now(start) {}

    double now() const override { return m_now.load(); }
    void advance(double seconds) { m_now.store(m_now.load() + seconds); }
    void waitUntil(double deadline, std::unique_lock<std::mutex>& lock, std::condition_variable& wake) override;

private:
    std::atomic<double> m_now;
};

} // namespace platform
