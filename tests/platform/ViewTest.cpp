#include "UITestSupport.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

std::shared_ptr<View> makeView(Rect frame, bool flipped) {
    auto view = std::make_shared<View>(frame);
    view->setFlipped(flipped);
    return view;
}

class FillView : public View {
public:
    FillView(Rect frame, Color color) : View(frame), color(color) {}
    void drawRect(const Rect& dirty) override {
        ++draws;
        lastDirty = dirty;
        color.setFill();
        BezierPath::fillRect(bounds());
    }
    Color color;
    int draws = 0;
    Rect lastDirty;
};

struct UIFixture : ::testing::Test {
    void TearDown() override { uitest::closeAllWindows(); }
};

using ViewGeometryTest = UIFixture;

TEST_F(ViewGeometryTest, ConvertsAndHitTestsInFlippedAndUnflippedNestings) {
    // A 400x300 window; an outer view at (50,40) 200x200; an inner view at (10,20) 100x50 inside it.
    struct Case {
        bool outerFlipped, innerFlipped;
        Point innerTopLeftLocal; // the inner view's own coordinates of its top-left corner
    };
    const Case cases[] = {
        {false, false, {0, 50}},
        {true, false, {0, 50}},
        {false, true, {0, 0}},
        {true, true, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "outer flipped " << c.outerFlipped << ", inner " << c.innerFlipped);
        auto window = std::make_shared<Window>(Rect{0, 0, 400, 300}, Window::Titled);
        auto outer = makeView({50, 40, 200, 200}, c.outerFlipped);
        auto inner = makeView({10, 20, 100, 50}, c.innerFlipped);
        outer->addSubview(inner);
        window->contentView()->addSubview(outer);

        // The inner bottom-left (unflipped) or top-left (flipped) corner in the window.
        Rect innerInWindow = inner->convertRectToView(inner->bounds(), nullptr);
        double expectedBottom = c.outerFlipped ? 40 + 200 - 20 - 50 : 40 + 20;
        EXPECT_EQ(innerInWindow, (Rect{60, expectedBottom, 100, 50}));
        EXPECT_EQ(inner->convertPointFromView({60, expectedBottom + 50}, nullptr), c.innerTopLeftLocal);

        // Round trips between the two views.
        Point p{7, 9};
        EXPECT_EQ(inner->convertPointFromView(inner->convertPointToView(p, nullptr), nullptr), p);
        EXPECT_EQ(inner->convertPointFromView(inner->convertPointToView(p, outer.get()), outer.get()), p);

        // Hit testing takes superview coordinates: the window's for the content view.
        EXPECT_EQ(window->contentView()->hitTest({61, expectedBottom + 1}), inner.get());
        EXPECT_EQ(window->contentView()->hitTest({61, expectedBottom + 49}), inner.get());
        EXPECT_EQ(window->contentView()->hitTest({61, expectedBottom + 51}), outer.get());
        EXPECT_EQ(window->contentView()->hitTest({10, 10}), window->contentView().get());
        EXPECT_EQ(window->contentView()->hitTest({500, 10}), nullptr);
        inner->setHidden(true);
        EXPECT_EQ(window->contentView()->hitTest({61, expectedBottom + 1}), outer.get());
    }
}

TEST_F(ViewGeometryTest, ScaledBoundsConvertAndHitTest) {
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 200}, Window::Titled);
    auto zoomed = makeView({0, 0, 100, 100}, true);
    zoomed->setBoundsSize({50, 50}); // two points on screen per unit
    auto child = makeView({10, 10, 10, 10}, true);
    zoomed->addSubview(child);
    window->contentView()->addSubview(zoomed);
    EXPECT_EQ(child->convertRectToView(child->bounds(), nullptr), (Rect{20, 60, 20, 20}));
    EXPECT_EQ(window->contentView()->hitTest({25, 65}), child.get());
    EXPECT_EQ(zoomed->convertSizeToView({5, 5}, nullptr), (Size{10, 10}));
}

TEST_F(ViewGeometryTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
    struct Case {
        uint64_t mask;
        Rect expected; // after the superview grows from 200x100 to 300x160
    };
    const Case cases[] = {
        {View::NotSizable, {20, 10, 60, 30}},
        {View::WidthSizable | View::HeightSizable, {20, 10, 160, 90}},
        {View::MinXMargin | View::MinYMargin, {120, 70, 60, 30}},
        {View::MaxXMargin | View::MaxYMargin, {20, 10, 60, 30}},
        // Left margin 20 and width 60 share 100 points as 20:60.
        {View::MinXMargin | View::WidthSizable, {45, 10, 135, 30}},
        // All three: 20:60:120 of 100 points.
        {View::MinXMargin | View::WidthSizable | View::MaxXMargin, {30, 10, 90, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        auto parent = std::make_shared<View>(Rect{0, 0, 200, 100});
        auto child = std::make_shared<View>(Rect{20, 10, 60, 30});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrameSize({300, 160});
        EXPECT_EQ(child->frame(), c.expected);
    }
    auto parent = std::make_shared<View>(Rect{0, 0, 200, 100});
    auto child = std::make_shared<View>(Rect{20, 10, 60, 30});
    child->setAutoresizingMask(View::WidthSizable);
    parent->setAutoresizesSubviews(false);
    parent->addSubview(child);
    parent->setFrameSize({300, 100});
    EXPECT_EQ(child->frame().width(), 60);
}

TEST_F(ViewGeometryTest, VisibleRectIsClippedByAncestors) {
    auto outer = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto inner = std::make_shared<View>(Rect{50, 50, 100, 100});
    outer->addSubview(inner);
    EXPECT_EQ(inner->visibleRect(), (Rect{0, 0, 50, 50}));
    inner->setFrameOrigin({200, 0});
    EXPECT_TRUE(inner->visibleRect().isEmpty());
}

using ViewDisplayTest = UIFixture;

TEST_F(ViewDisplayTest, PaintsOnlyTheDirtyRegionOncePerPass) {
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    auto left = std::make_shared<FillView>(Rect{0, 0, 50, 100}, Color::rgb(1, 0, 0));
    auto right = std::make_shared<FillView>(Rect{50, 0, 50, 100}, Color::rgb(0, 0, 1));
    window->contentView()->addSubview(left);
    window->contentView()->addSubview(right);
    window->orderFront();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(window->backingBitmap()->colorAtPixel(10, 50).redComponent(), 1);
    int leftDraws = left->draws, rightDraws = right->draws;

    // Several changes in one pass: one paint, only of the right view's part.
    right->color = Color::rgb(0, 1, 0);
    right->setNeedsDisplayInRect({0, 0, 10, 10});
    right->setNeedsDisplayInRect({0, 0, 20, 20});
    EXPECT_TRUE(right->needsDisplay());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(right->draws, rightDraws + 1);
    EXPECT_EQ(left->draws, leftDraws);
    EXPECT_EQ(right->lastDirty, (Rect{0, 0, 20, 20}));
    ASSERT_EQ(window->lastPaintedRects().size(), 1u);
    EXPECT_EQ(window->lastPaintedRects()[0], (Rect{50, 0, 20, 20}));
    // Pixel rows count from the top: the painted square is at the bottom of the right view.
    EXPECT_EQ(window->backingBitmap()->colorAtPixel(55, 95).greenComponent(), 1);
    EXPECT_EQ(window->backingBitmap()->colorAtPixel(95, 5).blueComponent(), 1);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(right->draws, rightDraws + 1); // nothing dirty, nothing drawn
}

TEST_F(ViewDisplayTest, DrawStateDoesNotLeakBetweenViews) {
    class Leaky : public View {
    public:
        using View::View;
        void drawRect(const Rect&) override {
            Graphics::current()->translate(30, 30);
            Graphics::current()->setAlpha(0.1);
            Color::rgb(1, 0, 0).setFill();
            BezierPath::fillRect({0, 0, 5, 5});
        }
    };
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    window->contentView()->addSubview(std::make_shared<Leaky>(Rect{0, 0, 50, 50}));
    auto after = std::make_shared<FillView>(Rect{60, 60, 20, 20}, Color::rgb(0, 0, 1));
    window->contentView()->addSubview(after);
    window->display();
    Color c = window->backingBitmap()->colorAtPixel(70, 30);
    EXPECT_EQ(c.blueComponent(), 1);
    EXPECT_EQ(c.alphaComponent(), 1);
}

TEST_F(ViewDisplayTest, ToolTipsAndCursorRectsFollowThePointer) {
    class Linky : public View {
    public:
        using View::View;
        void resetCursorRects() override { addCursorRect({0, 0, 10, 10}, Cursor::pointingHandCursor()); }
    };
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    auto view = std::make_shared<Linky>(Rect{20, 20, 40, 40});
    view->setToolTip("whole");
    view->addToolTipRect({0, 0, 10, 10}, "corner");
    window->contentView()->addSubview(view);
    EXPECT_EQ(window->toolTipAtPoint({25, 25}), "corner");
    EXPECT_EQ(window->toolTipAtPoint({50, 50}), "whole");
    EXPECT_EQ(window->toolTipAtPoint({5, 5}), "");
    window->updateCursorAtPoint({25, 25});
    EXPECT_EQ(Cursor::currentCursor(), Cursor::pointingHandCursor());
    window->updateCursorAtPoint({50, 50});
    EXPECT_EQ(Cursor::currentCursor(), Cursor::arrowCursor());
}

TEST_F(ViewDisplayTest, TrackingAreasHearEnterMoveAndExit) {
    struct Owner : Responder {
        std::vector<std::string> log;
        void mouseEntered(const Event&) override { log.push_back("enter"); }
        void mouseExited(const Event&) override { log.push_back("exit"); }
        void mouseMoved(const Event&) override { log.push_back("move"); }
    } owner;
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    auto view = std::make_shared<View>(Rect{10, 10, 20, 20});
    view->addTrackingArea(std::make_shared<TrackingArea>(
        Rect{}, TrackingArea::MouseEnteredAndExited | TrackingArea::MouseMoved | TrackingArea::InVisibleRect, &owner));
    window->contentView()->addSubview(view);
    for (Point p : {Point{5, 5}, Point{15, 15}, Point{16, 16}, Point{50, 50}})
        window->sendEvent(Event::mouseEvent(EventType::MouseMoved, p, 0, 0, window.get()));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"enter", "move", "exit"}));
}

TEST_F(ViewDisplayTest, MovingBetweenNeighbouringAreasExitsBeforeItEnters) {
    struct Owner : Responder {
        std::vector<std::string> log;
        void mouseEntered(const Event& e) override { log.push_back("enter " + name(e)); }
        void mouseExited(const Event& e) override { log.push_back("exit " + name(e)); }
        std::string name(const Event& e) const { return e.trackingArea() == first ? "first" : "second"; }
        const TrackingArea* first = nullptr;
    } owner;
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    auto view = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto first = std::make_shared<TrackingArea>(Rect{0, 0, 50, 50}, TrackingArea::MouseEnteredAndExited, &owner);
    auto second = std::make_shared<TrackingArea>(Rect{50, 0, 50, 50}, TrackingArea::MouseEnteredAndExited, &owner);
    owner.first = first.get();
    view->addTrackingArea(first);
    view->addTrackingArea(second);
    window->contentView()->addSubview(view);
    for (Point p : {Point{60, 10}, Point{10, 10}, Point{60, 10}})
        window->sendEvent(Event::mouseEvent(EventType::MouseMoved, p, 0, 0, window.get()));
    EXPECT_EQ(owner.log,
              (std::vector<std::string>{"enter second", "exit second", "enter first", "exit first", "enter second"}));
}

} // namespace
