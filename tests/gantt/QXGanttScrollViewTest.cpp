/*
 * Checks how a scroll view holding a Gantt chart lays it out, scrolls it and delivers mouse events
 * to it. The fixture makes the chart the document view of a 400 by 200 scroll view and then
 * attaches it, so its tests start with the chart in place. A second clip view carries the time
 * scale above the rows, and the tests compare its position with that of the rows' clip view. Work
 * the chart puts off, such as the reload after a resize, is completed with settleChart() before
 * results are read.
 */
#include "GanttTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "gantt/QXGanttClipView.h"
#include "gantt/QXGanttHeaderView.h"
#include "gantt/QXGanttScrollView.h"
#include "model/QXStyleNode.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "utilities/SyncScroll.h"

#include <gtest/gtest.h>

using platform::Point;
using platform::Rect;

namespace {

struct QXGanttScrollViewTest : ::testing::Test {
    GanttFixture f;
    std::shared_ptr<QXGanttScrollView> scroll = std::make_shared<QXGanttScrollView>(Rect{0, 0, 400, 200});

    void SetUp() override {
        // Six weeks of tasks, one a row, so that the chart is wider and higher than the scroll view.
        for (int i = 0; i < 12; ++i)
            f.addTask("Task " + std::to_string(i), *at(2, 8).timeByIncreasingOnSeconds(3 * 86400 * i), 16);
        scroll->setHasHorizontalScroller(true);
        scroll->setHasVerticalScroller(true);
        scroll->setDocumentView(f.view);
        f.attach();
    }
};

} // namespace

TEST_F(QXGanttScrollViewTest, TheHeaderSitsOnceAboveTheRowsClipView) {
    ASSERT_TRUE(scroll->isHeaderInstalled());
    // The rows start at the top of their clip view.
    EXPECT_EQ(scroll->contentView().bounds().origin, (Point{0, 0}));
    auto* headerClip = scroll->headerGanttClipView();
    ASSERT_TRUE(headerClip);
    scroll->setDocumentView(f.view); // again: nothing changes
    int headers = 0;
    // The pointer was taken before the second setDocumentView(): a replaced header clip view would
    // count 0, one added twice 2.
    for (const auto& view : scroll->subviews())
        headers += view.get() == headerClip;
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(headerClip->documentView(), f.view->headerView());
    // The scrollers take 15 points at the right and at the bottom: 400 - 15 = 385 wide, and 200 -
    // 15 - 28 = 157 high for the rows.
    EXPECT_EQ(headerClip->frame(), (Rect{0, 0, 385, 28}));
    EXPECT_EQ(scroll->contentView().frame(), (Rect{0, 28, 385, 157}));
    EXPECT_EQ(f.view->headerView()->frame().size, (platform::Size{f.view->frame().size.width, 28}));
    // The rows' clip view starts below the header: the outline follows its position unchanged.
    EXPECT_EQ(scrollCorrection(scroll->contentView()), 0);

    // A larger outline font: a higher header, and the rows' clip view moves down with it.
    f.view->style()->setOutlineFontSize(18);
    f.settleChart();
    EXPECT_EQ(headerClip->frame().size.height, 34);
    // Both clip views still share 185 points of height: 34 + 151 now, 28 + 157 before.
    EXPECT_EQ(scroll->contentView().frame(), (Rect{0, 34, 385, 151}));
}

TEST_F(QXGanttScrollViewTest, TheTimeScaleScrollsSidewaysWithTheChartAndNeverVertically) {
    auto* headerClip = scroll->headerGanttClipView();
    scroll->contentView().scrollToPoint({120, 40});
    EXPECT_EQ(scroll->contentView().bounds().origin, (Point{120, 40}));
    // Only x is carried over. With y 40 as well, the 28 point high time scale would scroll out of
    // its own clip view.
    EXPECT_EQ(headerClip->bounds().origin, (Point{120, 0}));
    scroll->contentView().scrollToPoint({120, 0});
    EXPECT_EQ(headerClip->bounds().origin, (Point{120, 0}));
}

TEST_F(QXGanttScrollViewTest, WideningBeyondTheChartReloadsItOnceToTheNewWidth) {
    const int reloads = f.view->reloadCount();
    // The extra width must exceed the 15 points of the vertical scroller, or the clip view would
    // not become wider than the chart; 300 leaves 285 to fill.
    scroll->setFrame({0, 0, f.view->frame().size.width + 300, 200});
    EXPECT_TRUE(f.view->isReloadPending());
    f.settleChart();
    EXPECT_EQ(f.view->reloadCount(), reloads + 1);
    EXPECT_EQ(f.view->frame().size.width, scroll->contentView().frame().size.width);
}

TEST_F(QXGanttScrollViewTest, ADocumentViewThatIsNoChartGetsNoHeader) {
    auto other = std::make_shared<QXGanttScrollView>(Rect{0, 0, 300, 100});
    other->setDocumentView(std::make_shared<platform::View>(Rect{0, 0, 500, 500}));
    EXPECT_FALSE(other->isHeaderInstalled());
    EXPECT_FALSE(other->headerGanttClipView());
    // Without scrollers and header nothing is taken off, so the content view has the full size of
    // the scroll view.
    EXPECT_EQ(other->contentView().frame(), (Rect{0, 0, 300, 100}));
}

TEST_F(QXGanttScrollViewTest, APressOnARowSelectsItsBranch) {
    auto window = std::make_shared<platform::Window>(Rect{0, 0, 400, 200}, platform::Window::Titled);
    scroll->setFrame({0, 0, 400, 200});
    window->contentView()->addSubview(scroll);
    f.settleChart();
    auto* cell = f.view->cellAtRow(2);
    const Rect bar = f.view->convertBoundsForRow(cell->taskFrame(), 2);
    // Scrolling comes before the conversion to window coordinates, because the window point of a
    // bar changes with the scroll position.
    scroll->contentView().scrollRectToVisibleInDocument(bar);
    const Point inWindow = f.view->convertPointToView({bar.midX(), bar.midY()}, nullptr);
    auto& app = platform::Application::shared();
    // The release is queued before the press is sent, so it is already waiting should the handling
    // of the press look for it. Whatever remains in the queue is discarded afterwards.
    app.postEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseUp, inWindow, 0, 0, window.get(), 1));
    app.sendEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, inWindow, 0, 0, window.get(), 1));
    app.discardEventsMatchingMask(platform::AnyEventMask);
    ASSERT_EQ(f.view->layoutContext()->selection()->count(), 1u);
    EXPECT_EQ(f.view->layoutContext()->selection()->lastNode().get(), f.view->itemAtRow(2));
    window->close();
}

// Cursor and tool tip rectangles cover the shown rows and some way around them; scrolling far sets them for the
// rows that come into view.
TEST(QXGanttScrollViewRows, ToolTipsFollowTheShownRows) {
    GanttFixture f;
    auto scroll = std::make_shared<QXGanttScrollView>(Rect{0, 0, 400, 200});
    // Starts repeat every four days, so all bars lie in the same narrow span of time and the
    // vertical position decides which of them are shown.
    for (int i = 0; i < 80; ++i)
        f.addTask("Task " + std::to_string(i), *at(2, 8).timeByIncreasingOnSeconds(86400 * (i % 4)), 8);
    scroll->setHasHorizontalScroller(true);
    scroll->setHasVerticalScroller(true);
    scroll->setDocumentView(f.view);
    f.attach();
    // A task frame is relative to its row; the tool tip calls take points of the whole chart,
    // hence the conversion.
    auto barMid = [&](int64_t row) {
        const Rect bar = f.view->convertBoundsForRow(f.cell(row).taskFrame(), row);
        return Point{bar.midX(), bar.midY()};
    };
    const int64_t last = f.view->numberOfRows() - 1;
    ASSERT_EQ(last, 79);
    EXPECT_FALSE(f.view->toolTipAtPoint(barMid(0)).empty());
    // toolTipForPoint() gives the expected text; toolTipAtPoint() answers only where a tool tip
    // rectangle has been set, which is why it is empty for the last row until that row is scrolled
    // into view.
    EXPECT_EQ(f.view->toolTipAtPoint(barMid(0)), f.view->toolTipForPoint(barMid(0)));
    EXPECT_EQ(f.view->toolTipAtPoint(barMid(last)), "");

    // Asks for an origin 100 points above the lower edge of the last row, which brings that row
    // into the clip view and leaves row 0 far above it.
    scroll->contentView().scrollToPoint({0, f.view->rectOfRow(last).maxY() - 100});
    EXPECT_FALSE(f.view->toolTipAtPoint(barMid(last)).empty());
    EXPECT_EQ(f.view->toolTipAtPoint(barMid(last)), f.view->toolTipForPoint(barMid(last)));
    EXPECT_EQ(f.view->toolTipAtPoint(barMid(0)), "");
}
