// The presentation in a real GTK window on a virtual X display under a window manager (run by run-under-xvfb.sh
// with PLEXMORA_WM=openbox), by keys: Ctrl+Alt+P fills the screen with the map alone and shows the presentation
// panel, Space moves on, Escape gives everything back.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXSelection.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Panel.h"
#include "shell/QXAppController.h"
#include "views/QXMindMapView.h"
#include "views/QXScalingScrollView.h"
#include "views/QXZoomViewController.h"
#include "window/QXViewsLayoutManager.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Adds one duty to the shared window fixture. The presentation settings are reached through a
// static accessor and belong to no single window, so a value written by one test would still hold
// for the next one in the same process.
class PresentationGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    void TearDown() override {
        // Assigning an empty value puts the settings back to their defaults, so a test may change
        // them without restoring them itself.
        QXWindowController::presentationSettings() = {};
        DocumentWindowGtkTest::TearDown();
    }
};

} // namespace

TEST_F(PresentationGtkTest, CtrlAltPShowsTheMapAloneSpaceMovesOnEscapeGivesEverythingBack) {
    // Presenting down to the main branches, as the options popover sets it.
    QXWindowController::presentationSettings().branchUpToLevel = 1;
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    auto& app = QXAppController::sharedController();
    // The inspector has to be open before presenting; otherwise finding it hidden later would
    // prove nothing.
    ASSERT_TRUE(showInspectorSegment(*controller, 1));
    auto* map = dynamic_cast<QXMindMapView*>(controller->layoutContext()->view());
    ASSERT_TRUE(map && map->scalingScrollView());
    auto& strip = *map->scalingScrollView()->zoomViewController()->view();
    const auto root = controller->documentNode()->rootBranches().front();
    const auto first = root->branches().front();
    // Four flags in a fixed order: menu bar, toolbar, inspector, zoom strip. The first two ask for
    // a point on the screen and count as absent when there is none; the strip counts as absent
    // once its view has no superview.
    auto chrome = [&] {
        return std::tuple{gtk->screenPointOfMenuBarItem(*window, "File").has_value(),
                          gtk->screenPointOfToolbarItem(*window, "QXViews").has_value(),
                          controller->viewsManager().isInspectorVisible(), strip.superview() != nullptr};
    };
    ASSERT_TRUE(gtk->runUntil([&] { return chrome() == std::tuple{true, true, true, true}; }, uitest::hangBound));
    // The window as the X server has it: what the window manager made of full screen and of its end.
    auto onScreen = [&] { return gtk->screenRectOfWindow(*window).value_or(Rect{}); };
    // Streamed only when an expectation fails, so it reads the state at that moment, after the
    // wait has run out.
    auto describe = [&] {
        const Rect frame = window->frame(), shown = onScreen();
        return testing::Message() << "frame " << frame.width() << "x" << frame.height() << " on the X screen "
                                  << shown.origin.x << "," << shown.origin.y << " " << shown.width() << "x"
                                  << shown.height() << ", menu bar " << std::get<0>(chrome()) << ", toolbar "
                                  << std::get<1>(chrome()) << ", sidebar " << std::get<2>(chrome())
                                  << ", zoom strip " << std::get<3>(chrome());
    };
    // Both views of the geometry are kept, the toolkit's frame and the X server's rectangle,
    // because the end of the test compares each with its own earlier value.
    const Rect before = window->frame(), shownBefore = onScreen();
    const Rect screen = Screen::mainScreen().frame();
    ASSERT_TRUE(clickEmptyMap(*controller));
    // xdotool's keys go to whatever holds the keyboard focus, so the shortcut is sent only once
    // keys are known to arrive in this window.
    ASSERT_TRUE(uitest::waitUntilKeysReach(*gtk, *window));

    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+alt+p"));
    // The window manager resizes the window in its own time, so the conditions are polled together
    // until they all hold in the same pass. A failure here doesn't end the test, so the later
    // steps still report.
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            // Looked up again in each pass and tested for null, since the panel need not exist yet
            // when polling starts.
            auto* panel = app.presentationPanel();
            return app.isPresentationMode() && onScreen() == screen && window->frame() == screen &&
                   chrome() == std::tuple{false, false, false, false} && panel && panel->isVisible() &&
                   gtk->screenPointOfWindowPoint(*panel, {0, 0}).has_value();
        },
        10))
        << "presenting: " << describe();
    ASSERT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound)) << "the map has not the keys";
    // Comparing with a vector of one element also rules out extra selected branches. The
    // presentation starts at the root, which is the position Space moves on from.
    ASSERT_TRUE(gtk->runUntil([&] { return controller->selection()->allBranches() == std::vector{root}; }, uitest::hangBound));

    ASSERT_TRUE(testsupport::xdotool("key space"));
    EXPECT_TRUE(gtk->runUntil([&] { return controller->selection()->allBranches() == std::vector{first}; }, uitest::hangBound))
        << "Space did not move on to the first main branch";

    ASSERT_TRUE(testsupport::xdotool("key Escape"));
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            // A panel that is gone and one that is merely hidden both count as closed.
            auto* panel = app.presentationPanel();
            return !app.isPresentationMode() && onScreen() == shownBefore && window->frame() == before &&
                   chrome() == std::tuple{true, true, true, true} && !(panel && panel->isVisible());
        },
        10))
        << "after Escape: " << describe() << " (before " << before.width() << "x" << before.height() << ", "
        << shownBefore.origin.x << "," << shownBefore.origin.y << " " << shownBefore.width() << "x"
        << shownBefore.height() << ")";
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound)) << "the keys are not back in the map";
}

#endif
