#include "platform/foundation/RunLoop.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace platform;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    RunLoopTest() { loop.setClock(clock); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    RunLoop loop;
    std::string log;
};

} // namespace

TEST_F(RunLoopTest, PerformsDueWorkInOrderIncludingWorkPostedWhileRunning) {
    loop.performAfterDelay(
        nullptr, [&] { log += "b"; }, 0);
    loop.performAfterDelay(
        nullptr, [&] { log += "later"; }, 1);
    loop.performAfterDelay(
        nullptr,
        [&] {
            log += "c";
            loop.performAfterDelay(
                nullptr, [&] { log += "d"; }, 0);
        },
        0);
    loop.performAtEndOfPass(nullptr, [&] { log += "|"; });
    loop.runUntilIdle();
    EXPECT_EQ(log, "bcd|");

    clock->advance(0.5);
    loop.runUntilIdle();
    EXPECT_EQ(log, "bcd|");
    clock->advance(0.5);
    loop.runUntilIdle();
    EXPECT_EQ(log, "bcd|later");
}

TEST_F(RunLoopTest, CancelsByTarget) {
    int first = 0, second = 0;
    loop.performAfterDelay(
        &first, [&] { log += "1"; }, 0);
    loop.performAfterDelay(
        &second, [&] { log += "2"; }, 0);
    loop.performAfterDelay(
        &first, [&] { log += "3"; }, 5);
    loop.performAtEndOfPass(&first, [&] { log += "4"; });
    auto timer = Timer::scheduledTimer(loop, 1, false, [&](Timer&) { log += "t"; });
    loop.cancelPreviousPerformRequests(&first);
    loop.runFor(10);
    EXPECT_EQ(log, "2t");
}

TEST_F(RunLoopTest, TimersFireOnceOrRepeatUntilInvalidated) {
    int oneShot = 0, repeating = 0;
    auto once = Timer::scheduledTimer(loop, 2, false, [&](Timer&) { ++oneShot; });
    auto again = Timer::scheduledTimer(loop, 1, true, [&](Timer& timer) {
        if (++repeating == 3)
            timer.invalidate();
    });
    loop.runFor(1.5);
    EXPECT_EQ(oneShot, 0);
    EXPECT_EQ(repeating, 1);
    EXPECT_DOUBLE_EQ(clock->now(), 1001.5);
    loop.runFor(10);
    EXPECT_EQ(oneShot, 1);
    EXPECT_FALSE(once->isValid());
    EXPECT_EQ(repeating, 3);
    EXPECT_FALSE(again->isValid());
    EXPECT_DOUBLE_EQ(clock->now(), 1011.5);

    // Missed firings are skipped: a repeating timer fires once per pass, then keeps its phase.
    int ticks = 0;
    auto ticker = Timer::scheduledTimer(loop, 1, true, [&](Timer&) { ++ticks; });
    clock->advance(5.5);
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 1);
    clock->advance(0.4);
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 1);
    clock->advance(0.1);
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 2);
    ticker->invalidate();
    clock->advance(5);
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 2);
}

TEST_F(RunLoopTest, ZeroIntervalRepeatingTimerCannotStallAPass) {
    int ticks = 0;
    auto timer = Timer::scheduledTimer(loop, 0, true, [&](Timer&) { ++ticks; });
    clock->advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 1);
    timer->invalidate();
}

TEST(RunLoop, SystemClockWaitsRealTimeAndWakesForOtherThreads) {
    RunLoop loop;
    bool fired = false;
    std::thread poster([&] {
        loop.performAfterDelay(
            nullptr, [&] { fired = true; }, 0.01);
    });
    poster.join();
    double start = loop.now();
    loop.runFor(0.05);
    EXPECT_TRUE(fired);
    EXPECT_GE(loop.now() - start, 0.05);
}
