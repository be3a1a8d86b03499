// Frame animations stepped by a clock of the test's own: the steps follow the frame times, the last step is 1 and
// the completion runs once; a window without frames finishes at once.
#include "support/FakeFrameClock.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/FrameAnimation.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;

namespace {

using testsupport::FakeFrameClock;

} // namespace

TEST(FrameAnimationTest, StepsFollowTheFrameTimesAndEndExactlyOnce) {
    FakeFrameClock clock;
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 100}, Window::Titled);
    std::vector<double> steps;
    int completions = 0;
    auto animation = FrameAnimation::make(0.2, [&](double p) { steps.push_back(p); }, [&] { ++completions; });
    animation->startInWindow(*window);
    ASSERT_TRUE(animation->isRunning());
    EXPECT_TRUE(steps.empty()) << "nothing moves before the first frame";
    // Frames start at any clock time; progress counts from the first one.
    const struct {
        double time;
        double progress;
        bool more;
    } frames[] = {{100.0, 0.0, true}, {100.05, FrameAnimation::easeInOut(0.25), true}, {100.1, 0.5, true},
                  {100.15, FrameAnimation::easeInOut(0.75), true}, {100.2, 1.0, false}};
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.time);
        EXPECT_EQ(clock.frame(frame.time) > 0, frame.more);
        ASSERT_FALSE(steps.empty());
        EXPECT_NEAR(steps.back(), frame.progress, 1e-9);
    }
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(animation->isRunning());
    // A late frame changes nothing more.
    const size_t count = steps.size();
    EXPECT_EQ(clock.frame(100.3), 0u);
    EXPECT_EQ(steps.size(), count);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i - 1], steps[i]);
}

TEST(FrameAnimationTest, EasingIsSlowAtBothEndsAndSymmetric) {
    EXPECT_EQ(FrameAnimation::easeInOut(-1), 0);
    EXPECT_EQ(FrameAnimation::easeInOut(0), 0);
    EXPECT_EQ(FrameAnimation::easeInOut(0.5), 0.5);
    EXPECT_EQ(FrameAnimation::easeInOut(1), 1);
    EXPECT_EQ(FrameAnimation::easeInOut(2), 1);
    EXPECT_LT(FrameAnimation::easeInOut(0.1), 0.1);
    EXPECT_NEAR(FrameAnimation::easeInOut(0.3) + FrameAnimation::easeInOut(0.7), 1, 1e-12);
}

TEST(FrameAnimationTest, FinishingEarlyAndFramelessWindowsGiveTheLastStepAtOnce) {
    {
        FakeFrameClock clock;
        auto window = std::make_shared<Window>(Rect{0, 0, 200, 100}, Window::Titled);
        std::vector<double> steps;
        int completions = 0;
        auto animation = FrameAnimation::make(0.25, [&](double p) { steps.push_back(p); }, [&] { ++completions; });
        animation->startInWindow(*window);
        clock.frame(1.0);
        animation->finish();
        animation->finish();
        EXPECT_EQ(steps, (std::vector<double>{0.0, 1.0}));
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(clock.frame(1.1), 0u) << "a finished animation wants no more frames";
    }
    // The headless window has no frame clock: the last step and the completion come from the start itself.
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 100}, Window::Titled);
    std::vector<double> steps;
    int completions = 0;
    FrameAnimation::make(0.2, [&](double p) { steps.push_back(p); }, [&] { ++completions; })->startInWindow(*window);
    EXPECT_EQ(steps, (std::vector<double>{1.0}));
    EXPECT_EQ(completions, 1);
}
