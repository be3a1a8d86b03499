/*
 * Tests a popover from its geometry to its life on screen, and a second controller that cuts tall
 * views to the screen. Placement and the rectangles of the background's pieces are worked out from
 * plain numbers; the other tests present real windows from a parent window. Content goes in first
 * and sets the window's size, presenting then places the window, and dismissing takes the content
 * out again. The tests share the open windows and the screen list, which they close or reset at
 * the end.
 */
#include "utilities/HSPopoverController.h"

#include "ViewPixels.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "utilities/HSPopoverBackView.h"
#include "utilities/HSPopoverWindow.h"
#include "utilities/QXPopoverController.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(HSPopoverController, PlacementAgainstTheScreenEdges) {
    const Rect screen{0, 0, 1000, 800};
    const Size size{200, 100};
    struct Case {
        const char* name;
        Rect target;
        // The side of the popover that carries the arrow: in these cases 3 goes with a popover
        // below the target, 1 with one to its right, 4 with one above, and 0 with none that fits.
        int32_t direction;
        // How far the arrow moves from the middle to keep pointing at the target; positive is to
        // the left, or down on a side.
        float offset;
        Point origin;
        bool taken;
    } cases[] = {
        {"middle: below, centred", {490, 400, 20, 20}, 3, 0, {400, 300}, true},
        // The core is 170 wide from x = -55: cut 55 on the left, the window slides right, the arrow left.
        {"near the left edge", {20, 400, 20, 20}, 3, 55, {-15, 300}, true},
        {"near the right edge", {960, 400, 20, 20}, 3, -55, {815, 300}, true},
        // A cut of 70 reaches half the core (85) less half the arrow (15.5): the left arrow is tried.
        {"too near the left edge", {-10, 400, 20, 20}, 1, 0, {10, 360}, true},
        {"bottom, no room below: on the side", {490, 10, 20, 20}, 1, 15, {510, -15}, true},
        {"bottom corner: above", {0, 0, 1000, 20}, 4, 0, {400, 20}, true},
        {"no room anywhere", {0, 0, 1000, 800}, 0, 0, {400, 800}, false},
    };
    // Near the left edge the centre is 30, so the window would start at 30 - 100 = -70; sliding it
    // by the cut of 55 gives -15 and an offset of 55. At the bottom the side is taken although
    // there is room above, so sides are tried before above. Where nothing fits, the origin is
    // still filled in, above the target, and taken is false.
    for (const auto& c : cases) {
        auto p = HSPopoverController::placementForRect(c.target, size, screen);
        EXPECT_EQ(p.taken, c.taken) << c.name;
        EXPECT_EQ(p.arrowDirection, c.direction) << c.name;
        EXPECT_FLOAT_EQ(p.arrowOffset, c.offset) << c.name;
        EXPECT_EQ(p.origin, c.origin) << c.name << " " << p.origin.x << "," << p.origin.y;
    }
}

// The frame is the view less 15 on every side. Corners are 20 and edges 10 thick, so the top edge
// is 100 - 2 x 20 = 60 long. The arrow is 31 x 16 and overlaps the frame by 1; with offset 10 it
// is centred at 65 - 10 = 55 and starts at 55 - 15.5 = 39.5.
TEST(HSPopoverController, PieceRectanglesFollowTheArrow) {
    HSPopoverBackView view({0, 0, 130, 90});
    view.setArrowDirection(HSPopoverBackView::Top);
    view.setArrowOffset(10);
    auto rects = view.pieceRects();
    // The drawn frame is (15, 15, 100, 60).
    EXPECT_EQ(rects[HSPopoverBackView::BottomLeft], (Rect{15, 15, 20, 20}));
    EXPECT_EQ(rects[HSPopoverBackView::LeftEdge], (Rect{15, 35, 10, 20}));
    EXPECT_EQ(rects[HSPopoverBackView::TopEdge], (Rect{35, 65, 60, 10}));
    EXPECT_EQ(rects[HSPopoverBackView::RightEdge], (Rect{105, 35, 10, 20}));
    EXPECT_EQ(rects[HSPopoverBackView::Arrow], (Rect{39.5, 74, 31, 16}));
    view.setArrowDirection(HSPopoverBackView::Bottom);
    EXPECT_EQ(view.pieceRects()[HSPopoverBackView::Arrow], (Rect{39.5, 0, 31, 16}));
    view.setArrowDirection(HSPopoverBackView::Left);
    EXPECT_EQ(view.pieceRects()[HSPopoverBackView::Arrow], (Rect{0, 19.5, 16, 31}));
    view.setArrowDirection(HSPopoverBackView::Right);
    EXPECT_EQ(view.pieceRects()[HSPopoverBackView::Arrow], (Rect{114, 19.5, 16, 31}));
    // A new frame marks the pieces for reconstruction.
    view.setFrame({0, 0, 150, 90});
    // The frame is now 150 - 30 = 120 wide, which leaves 120 - 40 = 80 between the corners.
    EXPECT_EQ(view.pieceRects()[HSPopoverBackView::TopEdge], (Rect{35, 65, 80, 10}));
}

TEST(HSPopoverController, PresentsLaysOutAndDismissesOnResignKey) {
    uitest::closeAllWindows();
    HSPopoverController controller;
    EXPECT_EQ(&HSPopoverController::sharedInstance(), &controller);
    auto content = std::make_shared<View>(Rect{0, 0, 100, 40});
    controller.setContentView(content);
    // The window adds 25 around the content on each side: 100 + 50 by 40 + 50.
    EXPECT_EQ(controller.window().frame().size, (Size{150, 90}));
    EXPECT_EQ(content->frame().origin, (Point{25, 25}));
    controller.setContentView(content); // the same view: nothing changes
    EXPECT_EQ(content->superview(), controller.window().contentView().get());

    auto parent = std::make_shared<Window>(Rect{100, 100, 600, 400}, Window::Titled);
    parent->setContentView(std::make_shared<View>());
    parent->makeKeyAndOrderFront();
    // The target's centre is at x 310 on the screen and its lower edge at y 300, so the window,
    // 150 x 90, goes to 310 - 75 = 235 and 300 - 90 = 210.
    controller.presentPopoverFromRect(Rect{200, 200, 20, 20}, *parent->contentView());
    EXPECT_TRUE(controller.popoverVisible());
    EXPECT_EQ(controller.popoverArrowDirection(), HSPopoverBackView::Top);
    // Centred under (300..320, 300..320) on the screen.
    EXPECT_EQ(controller.window().frame().origin, (Point{235, 210}));

    controller.window().display();
    const auto& painted = *controller.window().backingBitmap();
    EXPECT_LT(uitest::differenceFromReference(painted, "ui/popover.png"), 0.01);
    // The arrow tip's area is drawn, the corner outside the frame is clear.
    EXPECT_GT(painted.colorAtPixel(75, 2).alphaComponent(), 0.5);
    EXPECT_LT(painted.colorAtPixel(2, 2).alphaComponent(), 0.1);

    std::vector<std::string> posted;
    auto t1 = NotificationCenter::defaultCenter().addObserver(nullptr, HSPopoverWillHideNotification, &controller,
                                                              [&](const Notification& n) { posted.push_back(n.name); });
    auto t2 = NotificationCenter::defaultCenter().addObserver(nullptr, HSPopoverDidHideNotification, &controller,
                                                              [&](const Notification& n) { posted.push_back(n.name); });
    // Making the parent key takes key status from the popover, which dismisses itself: both
    // notifications arrive in order during this call, and the content is released from the window.
    parent->makeKeyAndOrderFront();
    EXPECT_EQ(posted, (std::vector<std::string>{"HSPopoverWillHide", "HSPopoverDidHide"}));
    EXPECT_EQ(controller.contentView(), nullptr);
    EXPECT_EQ(content->superview(), nullptr);
    NotificationCenter::defaultCenter().removeObserverWithToken(t1);
    NotificationCenter::defaultCenter().removeObserverWithToken(t2);
    uitest::closeAllWindows();
}

struct Inspector : HSPopoverInspector {
    // Kept as a member so that the test can compare this very view with the controller's content.
    std::shared_ptr<View> view = std::make_shared<View>(Rect{0, 0, 60, 30});
    std::shared_ptr<View> popoverView() override { return view; }
};

TEST(HSPopoverController, ShowsAnInspectorsPopoverViewAndPresentsOnceAtATime) {
    uitest::closeAllWindows();
    HSPopoverController controller;
    auto inspector = std::make_shared<Inspector>();
    controller.setContentInspector(inspector);
    EXPECT_EQ(controller.contentView(), inspector->view);
    EXPECT_EQ(controller.window().frame().size, (Size{110, 80}));

    auto parent = std::make_shared<Window>(Rect{100, 100, 600, 400}, Window::Titled);
    parent->setContentView(std::make_shared<View>());
    parent->makeKeyAndOrderFront();
    controller.presentPopoverFromRect(Rect{10, 300, 20, 20}, *parent);
    EXPECT_TRUE(controller.popoverVisible());
    // Presenting again in a window dismisses the shown one first: its content is gone.
    controller.presentPopoverFromRect(Rect{10, 300, 20, 20}, *parent);
    EXPECT_EQ(controller.contentView(), nullptr);
    EXPECT_EQ(controller.contentInspector(), nullptr);
    controller.setContentInspector(nullptr);
    controller.dismissPopoverAnimated();
    uitest::closeAllWindows();
}

TEST(QXPopoverController, CutsTallViewsOnSmallScreensAndForgetsTheClosedPopover) {
    uitest::closeAllWindows();
    auto parent = std::make_shared<Window>(Rect{100, 100, 600, 400}, Window::Titled);
    parent->setContentView(std::make_shared<View>());
    parent->makeKeyAndOrderFront();
    struct Case {
        double visibleHeight, expectedHeight;
    } cases[] = {{768, 600}, {900, 700}};
    for (const auto& c : cases) {
        // The screen has to be in place before the popover is shown, since its visible height
        // decides the cut: at 768 the view of 700 becomes 600, at 900 it keeps its height.
        Screen::setScreens({Screen({0, 0, 1400, c.visibleHeight + 24}, {0, 0, 1400, c.visibleHeight})});
        auto controller = std::make_shared<QXPopoverController>();
        EXPECT_EQ(controller->preferedPosition(), RectEdge::MaxY);
        controller->setView(std::make_shared<View>(Rect{0, 0, 200, 700}));
        controller->showWithPositioningView(*parent->contentView(), {10, 10, 20, 20});
        EXPECT_TRUE(controller->isActive());
        EXPECT_EQ(controller->view()->frame().height(), c.expectedHeight) << c.visibleHeight;
        controller->close();
        EXPECT_FALSE(controller->isActive());
        // Lets work left over from closing run before the controller goes away and the next screen
        // is set.
        RunLoop::main().runUntilIdle();
    }
    // The screen list is global, so the headless screen is put back for later tests.
    Screen::setScreens({Screen::headless()});
    uitest::closeAllWindows();
}

} // namespace
