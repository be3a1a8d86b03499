// Zooming a map in a real GTK window on a virtual X display under a window manager (run by run-under-xvfb.sh):
// the zoom button's pop-over with its presets and slider, Ctrl with the wheel about the pointer, and a pinch sent
// through GTK's zoom gesture.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Popover.h"
#include "utilities/HSZoomSlider.h"
#include "views/QXMindMapView.h"
#include "views/QXScalingScrollView.h"
#include "views/QXZoomViewController.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

using testsupport::xdotool;

std::string zoomGtkAt(Point p) {
    return std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
}

class ZoomGtkTest : public windowtest::GtkWindowTest {
protected:
    bool clickView(Window& window, View& view, Point local) {
        auto point = gtk->screenPointOfWindowPoint(window, view.convertPointToView(local, nullptr));
        return point && xdotool("mousemove --sync " + zoomGtkAt(*point) + " click 1");
    }
};

TEST_F(ZoomGtkTest, ThePopOverCtrlWheelAndAPinchZoomTheMap) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto window = open.controller->window();
    QXLayoutContext* context = open.controller->layoutContext();
    ASSERT_TRUE(context);
    auto* map = dynamic_cast<QXMindMapView*>(context->view());
    ASSERT_TRUE(map);
    QXScalingScrollView* scroll = map->scalingScrollView();
    ASSERT_TRUE(scroll);
    QXZoomViewController& zoom = *scroll->zoomViewController();
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *window));

    // The zoom button opens the pop-over; its 200 % preset and then the left of its slider zoom the map.
    Button& button = zoom.zoomButton();
    ASSERT_TRUE(clickView(*window, button, {button.bounds().midX(), button.bounds().midY()}));
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            auto* popover = zoom.zoomPopover()->window();
            return zoom.zoomPopover()->isShown() && popover && gtk->screenPointOfWindowPoint(*popover, {0, 0});
        },
        10))
        << "the zoom button did not open its pop-over";
    Window& popover = *zoom.zoomPopover()->window();
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, popover)) << "the pop-over did not settle on the screen";
    int64_t row = -1, column = -1;
    ASSERT_TRUE(zoom.zoomMatrix().getRowColumnOfCell(*zoom.zoomMatrix().cellWithTag(200), row, column));
    const Rect preset = zoom.zoomMatrix().cellFrameAtRowColumn(row, column);
    ASSERT_TRUE(clickView(popover, zoom.zoomMatrix(), {preset.midX(), preset.midY()}));
    EXPECT_TRUE(gtk->runUntil([&] { return std::abs(scroll->scaleFactor() - 2.0) < 1e-9; }, uitest::hangBound))
        << "the 200 % preset did not zoom: " << scroll->scaleFactor();
    EXPECT_EQ(button.title(), "200%");
    HSZoomSlider& slider = zoom.zoomSlider();
    ASSERT_TRUE(clickView(popover, slider, {slider.bounds().minX() + slider.bounds().width() * 0.2,
                                            slider.bounds().midY()}));
    EXPECT_TRUE(gtk->runUntil([&] { return scroll->scaleFactor() < 1.0; }, uitest::hangBound))
        << "the slider's left half did not zoom out: " << scroll->scaleFactor();
    xdotool("key Escape");
    EXPECT_TRUE(gtk->runUntil([&] { return !zoom.zoomPopover()->isShown(); }, uitest::hangBound)) << "Escape left the pop-over open";
    // The wheel goes to the map once the pop-over is ordered out, the map's window is key again and has shown a
    // frame since.
    ASSERT_TRUE(gtk->runUntil([&] { return !popover.isVisible() && window->isKeyWindow(); }, uitest::hangBound));
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));

    // Ctrl with the wheel up over a point off the middle of the map: one step of the grid, the point stays.
    const Rect shown = map->visibleRect();
    const Point local{shown.midX() - shown.width() / 5, shown.midY() + shown.height() / 6};
    const Point canvas = context->convertPointToCell(local, nullptr);
    auto screen = gtk->screenPointOfWindowPoint(*window, map->convertPointToView(local, nullptr));
    ASSERT_TRUE(screen);
    const double before = scroll->scaleFactor();
    ASSERT_TRUE(xdotool("mousemove --sync " + zoomGtkAt(*screen) + " keydown ctrl click 4 keyup ctrl"));
    ASSERT_TRUE(gtk->runUntil([&] { return scroll->scaleFactor() > before + 0.05; }, uitest::hangBound))
        << "Ctrl+wheel did not zoom in: " << scroll->scaleFactor();
    ASSERT_TRUE(gtk->runUntil([&] { return !scroll->isAnimating(); }, uitest::hangBound)) << "the zoom did not come to rest";
    const Point moved = context->convertPointFromCell(canvas, nullptr);
    auto movedOnScreen = gtk->screenPointOfWindowPoint(*window, map->convertPointToView(moved, nullptr));
    ASSERT_TRUE(movedOnScreen);
    EXPECT_NEAR(movedOnScreen->x, screen->x, 2.5);
    EXPECT_NEAR(movedOnScreen->y, screen->y, 2.5);

    // A pinch to 150 % through the window's zoom gesture, at the pointer.
    const double unpinched = scroll->scaleFactor();
    ASSERT_TRUE(gtk->pinchWindow(*window, 1.5));
    EXPECT_TRUE(gtk->runUntil([&] { return std::abs(scroll->scaleFactor() - unpinched * 1.5) < 0.02; }, uitest::hangBound))
        << "the pinch did not zoom: " << unpinched << " to " << scroll->scaleFactor();
    EXPECT_FALSE(scroll->isAnimating());
    EXPECT_EQ(zoom.zoomValue(), std::floor(scroll->scaleFactor() * 100 + 1e-7));
    EXPECT_EQ(button.title(), std::to_string(int64_t(zoom.zoomValue())) + "%");
}

} // namespace

#endif
