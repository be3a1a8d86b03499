#pragma once
// Stands in for the windows' frame clocks while it lives: frame animations started meanwhile tick only when the
// test gives a frame time.
#include "platform/ui/FrameAnimation.h"

#include <functional>
#include <vector>

namespace testsupport {

class FakeFrameClock {
public:
    FakeFrameClock() {
        platform::FrameAnimation::setTickSource([this](platform::Window&, std::function<bool(double)> tick) {
            m_ticks.push_back(std::move(tick));
            return true;
        });
    }
    ~FakeFrameClock() { platform::FrameAnimation::setTickSource({}); }
    FakeFrameClock(const FakeFrameClock&) = delete;
    FakeFrameClock& operator=(const FakeFrameClock&) = delete;
    // One frame at the time for every tick still wanted; how many want more.
    size_t frame(double time) {
        size_t wanting = 0;
        for (size_t i = 0; i < m_ticks.size(); ++i) {
            // A tick may start the next animation, which adds a tick: the list is indexed, not iterated.
            auto tick = m_ticks[i];
            if (!tick)
                continue;
            if (tick(time))
                ++wanting;
            else
                m_ticks[i] = nullptr;
        }
        return wanting;
    }

private:
    std::vector<std::function<bool(double)>> m_ticks;
};

} // namespace testsupport
