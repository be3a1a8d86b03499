#pragma once

#include <functional>
#include <memory>

namespace platform {

class Window;

// A change of a window's views spread over a duration, one step per frame the window draws: each step gets the
// eased progress from 0 to 1 (the last step exactly 1), then the completion runs once. The frames come from the
// window's frame clock; a window without one (headless, or not shown) gets the last step and the completion at
// once. A frame clock that stops ticking (the window hidden meanwhile) is caught up a second after the end.
class FrameAnimation : public std::enable_shared_from_this<FrameAnimation> {
public:
    using Step = std::function<void(double progress)>;
    // Where frame ticks come from: calls the tick with each frame's time in seconds until it answers false;
    // false when the window has no frames to give.
    using TickSource = std::function<bool(Window&, std::function<bool(double)>)>;

    static std::shared_ptr<FrameAnimation> make(double duration, Step step, std::function<void()> completion);
    // Runs the animation on the window's frames. The animation keeps itself alive until it ends.
    void startInWindow(Window& window);
    // The last step and the completion now, unless it ended already.
    void finish();
    bool isRunning() const { return m_running; }
    double duration() const { return m_duration; }

    // The progress eased in and out: slow at both ends.
    static double easeInOut(double linear);
    // Replaces the windows' frame clocks (tests step a clock of their own, which alone ends an animation then); an
    // empty source restores them.
    static void setTickSource(TickSource source);

private:
    FrameAnimation(double duration, Step step, std::function<void()> completion);
    // One frame at that time; whether more are wanted.
    bool tick(double time);

    double m_duration;
    Step m_step;
    std::function<void()> m_completion;
    bool m_running = false;
    double m_start = -1;
    std::shared_ptr<FrameAnimation> m_self;
};

} // namespace platform
