// The document window's sidebar and note pane animated on frames of a clock of the test's own: the frames move
// from where they were to where the relayout puts them, the next step waits for the end, and the end state is
// the one an immediate relayout gives.
#include "WindowTestSupport.h"
#include "support/FakeFrameClock.h"

#include "inspectors/QXInspectorManager.h"
#include "platform/foundation/RunLoop.h"
#include "window/QXViewsLayoutManager.h"

#include <gtest/gtest.h>

using platform::Rect;
using windowtest::OpenWindow;

namespace {

void expectFrame(const Rect& actual, const Rect& expected, const char* what) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 0.01) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 0.01) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 0.01) << what;
}

} // namespace

TEST(QXViewsLayoutAnimationTest, TheSidebarSlidesOutAndInOverTwoTenthsOfASecond) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& manager = controller.viewsManager();
    ASSERT_TRUE(manager.isInspectorVisible());
    ASSERT_TRUE(controller.window()->isVisible());
    manager.setAnimationsAllowed(true);
    testsupport::FakeFrameClock clock;
    const Rect root = manager.view()->bounds();
    const double w = QXViewsLayoutManager::SidebarWidth;
    const Rect slice{root.maxX() - w, 0, w, root.height()}, rest{0, 0, root.width() - w, root.height()},
        outside{root.maxX(), 0, w, root.height()};
    const int64_t type = controller.inspectorManager().activeInspectorType();

    // Hiding: from the slice to just outside the right edge, the document area growing to the whole width.
    controller.toggleInspector(type);
    EXPECT_TRUE(manager.isRelayingOut()) << "the relayout ended before any frame";
    expectFrame(manager.sidebar()->frame(), slice, "sidebar before the first frame");
    const struct {
        double time;
        double progress;
    } frames[] = {{50.0, 0}, {50.1, 0.5}, {50.15, platform::FrameAnimation::easeInOut(0.75)}};
    auto between = [](const Rect& a, const Rect& b, double t) {
        return Rect{a.minX() + (b.minX() - a.minX()) * t, a.minY(), a.width() + (b.width() - a.width()) * t,
                    a.height()};
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.time);
        EXPECT_GT(clock.frame(frame.time), 0u);
        EXPECT_FALSE(manager.sidebar()->isHidden());
        expectFrame(manager.sidebar()->frame(), between(slice, outside, frame.progress), "sidebar");
        expectFrame(manager.documentArea()->frame(), between(rest, root, frame.progress), "document area");
    }
    clock.frame(50.2);
    EXPECT_FALSE(manager.isRelayingOut());
    EXPECT_TRUE(manager.sidebar()->isHidden());
    EXPECT_FALSE(manager.isInspectorVisible());
    expectFrame(manager.documentArea()->frame(), root, "document area at the end");

    // Showing: the sidebar comes in from outside the edge.
    controller.toggleInspector(type);
    EXPECT_TRUE(manager.isRelayingOut());
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.time);
        clock.frame(frame.time + 10);
        EXPECT_FALSE(manager.sidebar()->isHidden());
        expectFrame(manager.sidebar()->frame(), between(outside, slice, frame.progress), "sidebar");
        expectFrame(manager.documentArea()->frame(), between(root, rest, frame.progress), "document area");
    }
    EXPECT_EQ(clock.frame(60.25), 0u) << "frames are still wanted after the end";
    EXPECT_FALSE(manager.isRelayingOut());
    EXPECT_TRUE(manager.isInspectorVisible());
    expectFrame(manager.sidebar()->frame(), slice, "sidebar at the end");
    expectFrame(manager.documentArea()->frame(), rest, "document area at the end");
}

TEST(QXViewsLayoutAnimationTest, TheNotePaneGrowsAndShrinksOverAQuarterSecondAndARequestMeanwhileWaits) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& manager = controller.viewsManager();
    manager.setAnimationsAllowed(true);
    manager.setTextNoteHeight(200);
    testsupport::FakeFrameClock clock;
    controller.showTextEditor(); // relayout on the next pass of the run loop
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(manager.isRelayingOut());
    clock.frame(7.0);
    EXPECT_NEAR(manager.textNotePane()->frame().height(), 0, 0.01);
    clock.frame(7.125);
    EXPECT_NEAR(manager.textNotePane()->frame().height(), 100, 0.01);
    // The sidebar asked away meanwhile moves only once the pane has grown.
    controller.toggleInspector(controller.inspectorManager().activeInspectorType());
    EXPECT_FALSE(manager.sidebar()->isHidden());
    EXPECT_NEAR(manager.textNotePane()->frame().height(), 100, 0.01);
    clock.frame(7.25);
    EXPECT_NEAR(manager.textNotePane()->frame().height(), 200, 0.01);
    EXPECT_TRUE(manager.isTextNoteVisible());
    EXPECT_TRUE(manager.isRelayingOut()) << "the sidebar's step did not follow";
    clock.frame(8.0);
    clock.frame(8.2);
    EXPECT_TRUE(manager.sidebar()->isHidden());
    EXPECT_FALSE(manager.isRelayingOut());

    // Hiding shrinks the pane from its height to nothing, then hides it; it reopens at that height.
    controller.hideTextEditor();
    platform::RunLoop::main().runUntilIdle();
    clock.frame(9.0);
    clock.frame(9.125);
    EXPECT_NEAR(manager.textNotePane()->frame().height(), 100, 0.01);
    EXPECT_FALSE(manager.textNotePane()->isHidden());
    clock.frame(9.25);
    EXPECT_TRUE(manager.textNotePane()->isHidden());
    EXPECT_FALSE(manager.isTextNoteVisible());
    EXPECT_EQ(manager.textNoteHeight(), 200);
    EXPECT_FALSE(manager.isRelayingOut());
}

TEST(QXViewsLayoutAnimationTest, WithoutAnimationsOrAClosedWindowEveryStepIsImmediate) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& manager = controller.viewsManager();
    testsupport::FakeFrameClock clock;
    manager.setAnimationsAllowed(false);
    controller.toggleInspector(controller.inspectorManager().activeInspectorType());
    EXPECT_FALSE(manager.isRelayingOut());
    EXPECT_TRUE(manager.sidebar()->isHidden());
    EXPECT_EQ(clock.frame(1), 0u);
    // Closing the window in the middle of an animation leaves the final state and no step waiting.
    manager.setAnimationsAllowed(true);
    controller.showTextEditor(); // relayout on the next pass of the run loop
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(manager.isRelayingOut());
    clock.frame(2.0);
    manager.invalidate();
    EXPECT_FALSE(manager.isRelayingOut());
    EXPECT_EQ(clock.frame(2.1), 0u);
}
