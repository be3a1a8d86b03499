#include "project/engine/CTimeSpanTask.h"

#include <gtest/gtest.h>

TEST(CTimeSpanTask, SharedObjectsChangeInPlaceCopiesDoNot) {
    EXPECT_EQ(static_cast<double>(CTimeSpanTask()), 0);
    EXPECT_EQ(static_cast<double>(CTimeSpanTask(1, 1, 1, 1)), 90061);

    auto shared = std::make_shared<HSTimeSpanTask>(60);
    CTimeSpanTask onShared(shared);
    onShared += CTimeSpanTask(30.0);
    EXPECT_EQ(shared->duration(), 90);
    EXPECT_EQ(onShared.getHSTimeSpanTask(), shared);

    CTimeSpanTask copy = onShared;
    copy += CTimeSpanTask(10.0);
    EXPECT_EQ(static_cast<double>(copy), 100);
    EXPECT_EQ(shared->duration(), 90);
    copy = onShared;
    EXPECT_NE(copy.getHSTimeSpanTask(), shared);

    EXPECT_EQ(static_cast<double>(CTimeSpanTask(std::shared_ptr<HSTimeSpanTask>())), 0);
}
