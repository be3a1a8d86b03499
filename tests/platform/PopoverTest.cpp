/*
 * Shows a popover next to an anchor view and checks where it lands and which events dismiss it.
 * The fixture pins the screen to a fixed size, opens a window that holds the anchor, and registers
 * a recorder as delegate, so the tests can compare exact frames and count callbacks. The screen
 * list is set through a static call and windows are shared between tests, so TearDown closes the
 * popover and the windows and then puts a headless screen back.
 */
#include "UITestSupport.h"

#include "platform/graphics/Screen.h"
#include "platform/ui/Popover.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Recorder : PopoverDelegate {
    std::vector<std::string> calls;
    bool allowClose = true;
    bool popoverShouldClose(Popover&) override {
        calls.push_back("should");
        return allowClose;
    }
    void popoverDidShow(Popover&) override { calls.push_back("show"); }
    void popoverDidClose(Popover&) override { calls.push_back("close"); }
};

struct PopoverTest : ::testing::Test {
    void SetUp() override {
        Screen::setScreens({Screen({0, 0, 1000, 800}, {0, 0, 1000, 780})});
        window = std::make_shared<Window>(Rect{100, 100, 400, 300}, Window::Titled);
        window->makeKeyAndOrderFront();
        anchor = std::make_shared<View>(Rect{50, 250, 40, 20});
        window->contentView()->addSubview(anchor);
        popover = std::make_shared<Popover>();
        popover->setContentView(std::make_shared<View>(Rect{0, 0, 120, 80}));
        popover->setDelegate(&recorder);
    }
    void TearDown() override {
        popover->close();
        uitest::closeAllWindows();
        Screen::setScreens({Screen::headless()});
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<View> anchor;
    std::shared_ptr<Popover> popover;
    // Declared last, so it is destroyed before the popover that was given its address; TearDown
    // closes the popover while the recorder is still alive.
    Recorder recorder;
};

TEST_F(PopoverTest, AppearsOnThePreferredEdgeOrTheOppositeOneWhenThereIsNoRoom) {
    // The anchor is at (150, 350)-(190, 370) on the screen.
    struct Case {
        RectEdge preferred;
        Rect anchorFrame;
        RectEdge shown;
        Rect frame;
    };
    // The popover is centred on the anchor with a gap of 8. For MaxY, x = 170 - 60 = 110 and y =
    // 370 + 8 = 378. In the fifth case the anchor spans x 20 to 60, so the left side would start
    // at 20 - 8 - 120 = -108, off the screen, and the popover flips to 60 + 8 = 68.
    std::vector<Case> cases = {
        {RectEdge::MaxY, {50, 250, 40, 20}, RectEdge::MaxY, {110, 378, 120, 80}},
        {RectEdge::MinY, {50, 250, 40, 20}, RectEdge::MinY, {110, 262, 120, 80}},
        {RectEdge::MaxX, {50, 250, 40, 20}, RectEdge::MaxX, {198, 320, 120, 80}},
        {RectEdge::MinX, {50, 250, 40, 20}, RectEdge::MinX, {22, 320, 120, 80}},
        {RectEdge::MinX, {-80, 250, 40, 20}, RectEdge::MaxX, {68, 320, 120, 80}}, // no room on the left
        {RectEdge::MinY, {50, -60, 40, 20}, RectEdge::MaxY, {110, 68, 120, 80}},  // no room below
    };
    for (const auto& c : cases) {
        anchor->setFrame(c.anchorFrame);
        popover->showRelativeToRect(anchor->bounds(), *anchor, c.preferred);
        EXPECT_EQ(popover->shownEdge(), c.shown) << static_cast<int>(c.preferred);
        EXPECT_EQ(popover->window()->frame(), c.frame) << static_cast<int>(c.preferred);
        popover->close();
    }
    // Six rounds of two calls leave no place for a "should" entry: an explicit close() does not
    // ask the delegate.
    EXPECT_EQ(recorder.calls.size(), 12u); // a show and a close each time
}

TEST_F(PopoverTest, BehaviourDecidesWhatClosesIt) {
    auto other = std::make_shared<Window>(Rect{600, 100, 100, 100}, Window::Titled);
    struct Case {
        Popover::Behavior behavior;
        bool closesWhenParentBecomesKey;
        bool closesWhenAnotherWindowBecomesKey;
        bool closesOnEscape;
    };
    for (const Case& c : std::vector<Case>{{Popover::Behavior::Transient, true, true, true},
                                           {Popover::Behavior::Semitransient, false, true, true},
                                           {Popover::Behavior::ApplicationDefined, false, false, false}}) {
        int behavior = static_cast<int>(c.behavior);
        popover->setBehavior(c.behavior);
        popover->showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MaxY);
        ASSERT_TRUE(popover->isShown());
        EXPECT_EQ(popover->window()->parentWindow(), window.get());
        EXPECT_TRUE(popover->window()->isKeyWindow());
        window->makeKeyWindow();
        EXPECT_EQ(!popover->isShown(), c.closesWhenParentBecomesKey) << behavior;

        popover->showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MaxY);
        other->makeKeyAndOrderFront();
        EXPECT_EQ(!popover->isShown(), c.closesWhenAnotherWindowBecomesKey) << behavior;

        popover->showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MaxY);
        // The other window may still be key here, and Escape has to reach the popover's own
        // window.
        popover->window()->makeKeyWindow();
        uitest::key(*popover->window(), keycode::Escape, "\x1b");
        EXPECT_EQ(!popover->isShown(), c.closesOnEscape) << behavior;
        // An application-defined popover is still open at this point and must not leak into the
        // next case.
        popover->close();
    }
    // The delegate may keep a transient popover open.
    popover->setBehavior(Popover::Behavior::Transient);
    recorder.allowClose = false;
    popover->showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MaxY);
    other->makeKeyAndOrderFront();
    EXPECT_TRUE(popover->isShown());
}

} // namespace
