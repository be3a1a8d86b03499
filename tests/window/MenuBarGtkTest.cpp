// The menu bar of a real GTK window on a virtual X display under a window manager (run by run-under-xvfb.sh with
// PLEXMORA_WM=openbox): its menus take their entries as they first open, and the keys of entries act before.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <iterator>

using namespace platform;

namespace {

class MenuBarGtkTest : public windowtest::DocumentWindowGtkTest {};

} // namespace

// In a window whose menus were never opened, the keys of their entries act, those of a submenu (View > Layout) too.
// Chosen then from the menu bar, entries of menus opened for the first time act on their own items, among the
// entries of every menu and of the toolbar's pop-ups; the bar is built again with each layout's titles, and its
// menus are filled again as they open.
TEST_F(MenuBarGtkTest, EntriesOfMenusNeverOpenedActByTheirKeysAndFromTheBar) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    const struct {
        const char* keys;
        int layout;
    } keys[] = {{"ctrl+alt+2", QXLayoutTopDown}, {"ctrl+alt+4", QXLayoutLeftRight}};
    for (const auto& each : keys) {
        SCOPED_TRACE(each.keys);
        ASSERT_TRUE(testsupport::xdotool(std::string("key --clearmodifiers ") + each.keys));
        EXPECT_TRUE(gtk->runUntil([&] { return controller->documentLayout() == each.layout; }, uitest::hangBound))
            << "the key did not switch the layout";
    }

    const struct {
        std::initializer_list<const char*> path;
        int layout;
    } choices[] = {
        {{"View", "Layout", "Right-Left"}, QXLayoutRightLeft},
        {{"View", "Show Print View"}, QXLayoutPrint},
        {{"View", "Hide Print View"}, QXLayoutRightLeft},
        {{"View", "Layout", "Mind Map"}, QXLayoutMindMap},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(*std::prev(choice.path.end()));
        ASSERT_TRUE(choose(*window, choice.path)) << "the entry did not show";
        EXPECT_TRUE(gtk->runUntil([&] { return controller->documentLayout() == choice.layout; }, uitest::hangBound))
            << "the entry did not switch the layout";
    }
}

#endif
