// Zooming a map view the ways a user does: the zoom strip's pop-over (presets, slider, typed value), Ctrl with
// the wheel and a pinch about the pointer, Option with the wheel on the grid; and the centred clip view.
#include "MapViewFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TextField.h"
#include "utilities/HSZoomSlider.h"
#include "views/QXZoomViewController.h"

using platform::Event;
using platform::Point;
using platform::Rect;

namespace {

struct ZoomTest : MapViewTest {
    // The window point of a canvas point.
    Point windowPointOfCanvas(Point canvas) {
        return view->convertPointToView(context().convertPointFromCell(canvas, nullptr), nullptr);
    }
    Point canvasPointAtWindowPoint(Point at) {
        return context().convertPointToCell(view->convertPointFromView(at, nullptr), nullptr);
    }
    void click(platform::View& target) {
        const Rect r = target.bounds();
        const Point at = target.convertPointToView({r.midX(), r.midY()}, nullptr);
        auto* w = target.window();
        auto& app = platform::Application::shared();
        app.sendEvent(Event::mouseEvent(platform::EventType::LeftMouseDown, at, 0, 0, w));
        app.sendEvent(Event::mouseEvent(platform::EventType::LeftMouseUp, at, 0, 0, w));
        settle();
    }
};

TEST_F(ZoomTest, ThePopOverOpensBelowTheZoomButtonAndItsPresetsSliderAndFieldSetTheZoom) {
    QXZoomViewController& zoom = *scroll->zoomViewController();
    EXPECT_EQ(zoom.zoomButton().title(), "100%");
    click(zoom.zoomButton());
    ASSERT_TRUE(zoom.zoomPopover()->isShown());
    EXPECT_EQ(zoom.zoomPopover()->shownEdge(), platform::RectEdge::MinY);
    // The preset for the current value is the selected one.
    ASSERT_TRUE(zoom.zoomMatrix().selectedCell());
    EXPECT_EQ(zoom.zoomMatrix().selectedCell()->tag(), 100);

    // A preset: 200 %.
    int64_t row = -1, column = -1;
    ASSERT_TRUE(zoom.zoomMatrix().getRowColumnOfCell(*zoom.zoomMatrix().cellWithTag(200), row, column));
    const Rect presetFrame = zoom.zoomMatrix().cellFrameAtRowColumn(row, column);
    const Point preset = zoom.zoomMatrix().convertPointToView({presetFrame.midX(), presetFrame.midY()}, nullptr);
    auto* popoverWindow = zoom.zoomPopover()->window();
    platform::Application::shared().sendEvent(
        Event::mouseEvent(platform::EventType::LeftMouseDown, preset, 0, 0, popoverWindow));
    platform::Application::shared().sendEvent(
        Event::mouseEvent(platform::EventType::LeftMouseUp, preset, 0, 0, popoverWindow));
    settle();
    EXPECT_DOUBLE_EQ(scroll->scaleFactor(), 2.0);
    EXPECT_EQ(zoom.zoomButton().title(), "200%");
    EXPECT_DOUBLE_EQ(zoom.zoomSlider().doubleValue(), 200);

    // The slider: right of its centre is above 100 %, left of it below.
    HSZoomSlider& slider = zoom.zoomSlider();
    const Rect track = slider.bounds();
    for (auto [fraction, above] : {std::pair{0.9, true}, std::pair{0.15, false}}) {
        const Point at = slider.convertPointToView({track.minX() + track.width() * fraction, track.midY()}, nullptr);
        platform::Application::shared().postEvent(
            Event::mouseEvent(platform::EventType::LeftMouseUp, at, 0, 0, popoverWindow), false);
        platform::Application::shared().sendEvent(
            Event::mouseEvent(platform::EventType::LeftMouseDown, at, 0, 0, popoverWindow));
        settle();
        EXPECT_EQ(scroll->scaleFactor() > 1.0, above) << fraction;
        EXPECT_EQ(zoom.zoomValue(), std::floor(scroll->scaleFactor() * 100 + 1e-7));
    }

    // A typed value sets it and closes the pop-over; one below the limit gives the limit.
    for (auto [typed, expected] : {std::pair{"250", 2.5}, std::pair{"5", 0.1}}) {
        if (!zoom.zoomPopover()->isShown())
            click(zoom.zoomButton());
        zoom.zoomField().setStringValue(typed);
        zoom.zoomField().sendAction();
        settle();
        EXPECT_DOUBLE_EQ(scroll->scaleFactor(), expected) << typed;
        EXPECT_FALSE(zoom.zoomPopover()->isShown()) << typed;
    }
}

TEST_F(ZoomTest, CtrlWheelAndAPinchZoomAboutThePointerOptionWheelStepsOnTheGrid) {
    for (int i = 0; i < 12; ++i)
        add(i % 2 ? alpha : gamma, "Topic " + std::to_string(i));
    auto deep = beta;
    for (int i = 0; i < 8; ++i)
        deep = add(deep, "Level " + std::to_string(i));
    settle();
    // A point left of and above the middle of the visible area, on the map.
    const Point pointer = windowPointOf(alpha);
    const Point canvas = canvasPointAtWindowPoint(pointer);
    auto& app = platform::Application::shared();
    // Ctrl (the command key) with a wheel click up: one step of the grid, the map under the pointer stays.
    app.sendEvent(Event::scrollEvent(pointer, 0, 1, platform::CommandKeyMask, window.get()));
    settle();
    EXPECT_DOUBLE_EQ(scroll->scaleFactor(), 1.1);
    Point now = windowPointOfCanvas(canvas);
    EXPECT_NEAR(now.x, pointer.x, 1.5);
    EXPECT_NEAR(now.y, pointer.y, 1.5);
    app.sendEvent(Event::scrollEvent(pointer, 0, -1, platform::CommandKeyMask, window.get()));
    app.sendEvent(Event::scrollEvent(pointer, 0, -1, platform::CommandKeyMask, window.get()));
    settle();
    EXPECT_DOUBLE_EQ(scroll->scaleFactor(), 0.9);
    // A touchpad's fine deltas: whole percent in the delta's direction.
    app.sendEvent(Event::scrollEvent(pointer, 0, 0.5, platform::CommandKeyMask, window.get(), true));
    settle();
    EXPECT_DOUBLE_EQ(scroll->scaleFactor(), 0.91);

    // A pinch from 150 % to 240 % in steps, off the middle: the zoom strip follows at its end, the map under the
    // pointer stays.
    scroll->setScaleFactor(1.5, false);
    settle();
    // The map reaches beyond the visible area both ways, so the point can stay.
    ASSERT_GT(view->pageBounds().width(), scroll->contentSize().width);
    ASSERT_GT(view->pageBounds().height(), scroll->contentSize().height);
    const Rect shown = scroll->convertRectToView(scroll->contentView().frame(), nullptr);
    const Point start{shown.midX() - 150, shown.midY() + 90};
    const Point pinched = canvasPointAtWindowPoint(start);
    app.sendEvent(Event::magnifyEvent(start, 0, 0, window.get(), platform::EventPhase::Began));
    for (int i = 0; i < 4; ++i)
        app.sendEvent(Event::magnifyEvent(start, std::pow(1.6, 0.25) - 1, 0, window.get()));
    settle();
    EXPECT_TRUE(scroll->isAnimating());
    EXPECT_EQ(scroll->zoomViewController()->zoomValue(), 150);
    now = windowPointOfCanvas(pinched);
    EXPECT_NEAR(now.x, start.x, 1.5);
    EXPECT_NEAR(now.y, start.y, 1.5);
    app.sendEvent(Event::magnifyEvent(start, 0, 0, window.get(), platform::EventPhase::Ended));
    settle();
    EXPECT_FALSE(scroll->isAnimating());
    EXPECT_NEAR(scroll->scaleFactor(), 2.4, 0.011);
    EXPECT_EQ(scroll->zoomViewController()->zoomValue(), std::floor(scroll->scaleFactor() * 100 + 1e-7));

    // Option with the wheel: the next point of the grid, a zero delta nothing.
    scroll->setScaleFactor(1.03, false);
    app.sendEvent(Event::scrollEvent(pointer, 0, 1, platform::AlternateKeyMask, window.get()));
    EXPECT_DOUBLE_EQ(scroll->scaleFactor(), 1.1);
    app.sendEvent(Event::scrollEvent(pointer, 0, 0, platform::AlternateKeyMask, window.get()));
    EXPECT_DOUBLE_EQ(scroll->scaleFactor(), 1.1);
    // At the limit nothing moves.
    scroll->setScaleFactor(4.0, false);
    app.sendEvent(Event::scrollEvent(pointer, 0, 1, platform::CommandKeyMask, window.get()));
    EXPECT_DOUBLE_EQ(scroll->scaleFactor(), 4.0);
}

TEST_F(ZoomTest, ACentredClipViewKeepsASmallDocumentInTheMiddle) {
    QXCenteredClipView clip(Rect{0, 0, 400, 300});
    auto small = std::make_shared<platform::View>(Rect{0, 0, 100, 80});
    clip.setDocumentView(small);
    EXPECT_EQ(clip.bounds().origin, (Point{-150, -110}));
    // A wider one scrolls within its edges on that axis and stays centred on the other.
    small->setFrameSize({1000, 81});
    clip.scrollToPoint({700, 0});
    EXPECT_EQ(clip.bounds().origin, (Point{600, std::floor(-219 / 2.0)}));
    clip.centerDocumentView();
    EXPECT_EQ(clip.bounds().origin, (Point{300, std::floor(-219 / 2.0)}));
    EXPECT_TRUE(dynamic_cast<QXCenteredClipView*>(&scroll->contentView()));
}

} // namespace
