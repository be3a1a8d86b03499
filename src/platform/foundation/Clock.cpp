#include "platform/foundation/Clock.h"

#include <chrono>

namespace platform {

namespace {

class SystemClock : public Clock {
public:
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    void waitUntil(double deadline, std::unique_lock<std::mutex>& lock, std::condition_variable& wake) override {
        auto when = std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(deadline)));
        wake.wait_until(lock, when);
    }
};

} // namespace

std::shared_ptr<Clock> Clock::system() {
    static auto clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace platform
