#include "InspectorTestSupport.h"

#include "inspectors/QXOverviewFramedView.h"
#include "inspectors/QXOverviewInspector.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"

#include <cmath>
#include <gtest/gtest.h>

using platform::EventType;
using platform::Point;
using platform::Rect;
using platform::Size;
using Sticky = QXOverviewFramedView::StickyBorder;

namespace {

class QXOverviewInspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.window = std::make_shared<platform::Window>(Rect{100, 100, 1000, 700}, platform::Window::Titled);
        overview = QXOverviewInspector::overviewForWindow(window);
    }
    void TearDown() override {
        overview.reset();
        platform::RunLoop::main().runUntilIdle();
    }
    QXOverviewFramedView& view() {
        overview->inspectorView();
        return *overview->framedView();
    }
    platform::Window& navigator() { return *overview->window(); }
    // The host-relative origin of the navigator.
    Point at() { return overview->origin(); }

    TestWindow window;
    std::shared_ptr<QXOverviewInspector> overview;
};

} // namespace

TEST_F(QXOverviewInspectorTest, FramesStayInsideTheHostAndFollowTheirStickyEdges) {
    const Rect host{0, 0, 1000, 600};
    struct Case {
        Rect frame;
        int32_t sticky;
        Point expected;
    };
    const Case cases[] = {
        {{100, 100, 150, 100}, 0, {100, 100}}, // inside: unchanged
        {{950, 550, 150, 100}, 0, {850, 500}}, // over the top right: pulled in
        {{-30, -20, 150, 100}, 0, {0, 0}},     // below the bottom left: pulled in
        {{0, 0, 1200, 700}, 0, {0, 0}},        // larger than the host: bottom left
        {{100, 100, 150, 100}, Sticky::Top | Sticky::Right, {850, 500}},
        {{100, 100, 150, 100}, Sticky::Bottom | Sticky::Left, {0, 0}},
    };
    for (const auto& c : cases) {
        const Rect adapted = QXOverviewFramedView::adaptFrameForHostFrame(c.frame, host, c.sticky);
        EXPECT_EQ(adapted.origin, c.expected) << c.frame.minX() << "," << c.frame.minY() << " sticky " << c.sticky;
        EXPECT_EQ(adapted.size, c.frame.size);
    }
    EXPECT_EQ(QXOverviewFramedView::stickyFlagsForFrame({850, 500, 150, 100}, host), Sticky::Top | Sticky::Right);
    EXPECT_EQ(QXOverviewFramedView::stickyFlagsForFrame({0, 0, 150, 100}, host), Sticky::Bottom | Sticky::Left);
    EXPECT_EQ(QXOverviewFramedView::stickyFlagsForFrame({10, 10, 150, 100}, host), 0);
}

TEST_F(QXOverviewInspectorTest, ThePictureAndTheMarkedRectangleFollowTheDocument) {
    auto& framed = view();
    EXPECT_EQ(framed.previewSizeForDocumentSize({1000, 500}), (Size{158, 79}));
    EXPECT_EQ(framed.previewSizeForDocumentSize({400, 800}), (Size{81, 162}));
    framed.setDocumentFrame({0, 0, 1000, 500});
    EXPECT_FLOAT_EQ(framed.scaleFactor(), 0.158f);
    EXPECT_EQ(navigator().frame().size, (Size{166, 91})); // the picture and its 4 and 6 point margins
    framed.setVisibleFrame({100, 50, 200, 100});
    EXPECT_EQ(framed.scaledVisibleRect(), (Rect{19, 13, 31, 15}));
    framed.setVisibleFrame({0, 0, 5, 5});
    EXPECT_EQ(framed.scaledVisibleRect(), (Rect{4, 6, 4, 4}));
    framed.setVisibleFrame({0, 0, 5000, 5000});
    EXPECT_EQ(framed.scaledVisibleRect().size, (Size{158, 79}));

    // Centring keeps the visible part inside the document.
    framed.setVisibleFrame({300, 200, 200, 100});
    framed.visibleRectToPoint({500, 250});
    EXPECT_EQ(framed.visibleFrame().origin, (Point{400, 200}));
    framed.visibleRectToPoint({10, 10});
    EXPECT_EQ(framed.visibleFrame().origin, (Point{0, 0}));
    framed.visibleRectToPoint({990, 490});
    EXPECT_EQ(framed.visibleFrame().origin, (Point{800, 400}));
}

TEST_F(QXOverviewInspectorTest, AClickCentresADragOfTheMarkScrollsAndADragElsewhereMovesTheNavigator) {
    auto& app = platform::Application::shared();
    auto& framed = view();
    overview->show();
    framed.setDocumentFrame({0, 0, 1000, 500});
    framed.setVisibleFrame({300, 200, 200, 100});
    auto press = [&](Point from, std::optional<Point> to) {
        if (to)
            app.postEvent(platform::Event::mouseEvent(EventType::LeftMouseDragged, *to, 0, 0, &navigator()));
        app.postEvent(platform::Event::mouseEvent(EventType::LeftMouseUp, to.value_or(from), 0, 0, &navigator()));
        framed.mouseDown(platform::Event::mouseEvent(EventType::LeftMouseDown, from, 0, 0, &navigator()));
    };
    // A click near the bottom left corner of the picture scrolls to the document's bottom left.
    press({6, 8}, std::nullopt);
    EXPECT_EQ(framed.visibleFrame().origin, (Point{0, 0}));
    // Dragging the marked part by 15.8 points scrolls by 100 document points.
    framed.setVisibleFrame({300, 200, 200, 100});
    const Rect mark = framed.scaledVisibleRect();
    const Point inside{std::floor(mark.midX()), std::floor(mark.midY())};
    const Point origin = navigator().frame().origin;
    press(inside, Point{inside.x + 15.8, inside.y});
    EXPECT_NEAR(framed.visibleFrame().minX(), 400, 0.01);
    EXPECT_EQ(navigator().frame().origin, origin);
    // A drag outside the mark moves the navigator, kept inside the host.
    press({5, 7}, Point{-95, -43});
    EXPECT_EQ(navigator().frame().origin, (Point{origin.x - 100, origin.y - 50}));
    press({5, 7}, Point{-5000, -5000});
    EXPECT_EQ(at(), (Point{0, 0}));
    // The whole document visible: any drag moves the navigator.
    framed.setVisibleFrame({0, 0, 1000, 500});
    press({80, 40}, Point{90, 40});
    EXPECT_EQ(at(), (Point{10, 0}));
}

TEST_F(QXOverviewInspectorTest, TheWheelResizesTheNavigatorWithinItsLimits) {
    auto& framed = view();
    overview->show();
    framed.setDocumentFrame({0, 0, 1000, 500});
    auto wheel = [&](double delta, int times) {
        for (int i = 0; i < times; ++i)
            navigator().sendEvent(platform::Event::scrollEvent({20, 20}, 0, delta, 0, &navigator()));
    };
    wheel(10, 3);
    EXPECT_NEAR(framed.sizeFactor(), 1.3, 1e-5);
    EXPECT_EQ(navigator().frame().size.width, std::floor(158 * 1.3f) + 8);
    // Up to three tenths of the document window's width in maximum navigator widths: 0.3 * 1000 / 150 = 2.
    wheel(10, 20);
    EXPECT_NEAR(framed.sizeFactor(), 2.0, 1e-5);
    // Down to a tenth of it, 0.1 * 1000 / 150.
    wheel(-10, 40);
    EXPECT_NEAR(framed.sizeFactor(), 0.1 * 1000 / 150, 1e-5);
    // A narrower document window lowers the limit at once.
    wheel(10, 20);
    window.window->setFrame({100, 100, 500, 700});
    EXPECT_NEAR(framed.sizeFactor(), 0.3 * 500 / 150, 1e-5);
}

TEST_F(QXOverviewInspectorTest, TheNavigatorStartsTopRightRemembersWhereItWasAndSticksToEdges) {
    view().setDocumentFrame({0, 0, 1000, 500});
    overview->show();
    ASSERT_TRUE(overview->isVisible());
    const Rect host = overview->hostWindowFrame();
    EXPECT_EQ(host, (Rect{100, 112, 986, 690}));
    EXPECT_EQ(navigator().frame().maxX(), host.maxX());
    EXPECT_EQ(navigator().frame().maxY(), host.maxY());
    EXPECT_EQ(navigator().parentWindow(), window.window.get());

    // Moved to the bottom left corner and hidden, it comes back there.
    overview->setOrigin({0, 0});
    overview->hide();
    EXPECT_FALSE(overview->isVisible());
    EXPECT_EQ(overview->lastPosition(), (Point{0, 0}));
    overview->show();
    EXPECT_EQ(at(), (Point{0, 0}));

    // Pushed against the right edge, it stays there while the window is made wider or narrower.
    overview->setOrigin({host.width() - navigator().frame().width(), 300});
    for (double width : {1200.0, 800.0}) {
        window.window->setFrame({100, 100, width, 700});
        EXPECT_EQ(navigator().frame().maxX(), overview->hostWindowFrame().maxX()) << width;
    }
}

TEST_F(QXOverviewInspectorTest, OnlyMapLayoutsAreApplicable) {
    for (int layout = 0; layout <= 9; ++layout) {
        window.layout = layout;
        EXPECT_EQ(overview->isApplicable(), layout != 3 && layout != 7 && layout != 9) << layout;
    }
    // Without a map to follow the navigator is empty.
    window.layout = 3;
    overview->updateOverviewData();
    EXPECT_FALSE(view().documentPreview());
    EXPECT_EQ(view().visibleFrame(), Rect{});
}

TEST_F(QXOverviewInspectorTest, LayoutModeOneMakesAFloatingPanelThatStartsTopRight) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setIntegerForKey(1, "QXApplicationLayoutMode");
    auto panel = QXOverviewInspector::overviewForWindow(window);
    panel->inspectorView();
    defaults.removeObjectForKey("QXApplicationLayoutMode");
    EXPECT_FALSE(panel->isSlave());
    ASSERT_TRUE(panel->panelView());
    EXPECT_FALSE(panel->framedView());
    EXPECT_EQ(panel->window()->title(), "Overview");
    defaults.removeObjectForKey("Window Frame QXOverviewWindow");
    panel->show();
    const Rect host = panel->hostWindowFrame();
    EXPECT_EQ(panel->window()->frame(), (Rect{host.maxX() - 200, host.maxY() - 200, 200, 200}));
    EXPECT_EQ(panel->window()->parentWindow(), nullptr);
    // Moved and hidden, the panel keeps its frame under its autosave name.
    panel->window()->setFrame({300, 300, 250, 220});
    panel->hide();
    EXPECT_FALSE(panel->isVisible());
    panel->show();
    EXPECT_EQ(panel->window()->frame(), (Rect{300, 300, 250, 220}));
    panel->hide();
    defaults.removeObjectForKey("Window Frame QXOverviewWindow");
}
