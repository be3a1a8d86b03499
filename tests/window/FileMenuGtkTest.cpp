// The File menu's sheets chosen from the menu bar of a real GTK window on a virtual X display under a window manager
// (run by run-under-xvfb.sh with PLEXMORA_WM=openbox): Share's services and Additional Folders.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXSelection.h"
#include "inspectors/QXAdditionalFoldersController.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "window/QXShareManager.h"
#include "window/QXShareViewController.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class FileMenuGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    // Opens the menus of the path from the menu bar, one after the other, and chooses the last entry.
    bool choose(Window& window, std::initializer_list<const char*> path) {
        for (const char* title : path)
            if (!chooseOpenMenuEntry(window, title))
                return false;
        return true;
    }
    // The map has the keyboard: its window is active and the map view is the window's first responder.
    bool mapHasTheKeys(QXWindowController& controller) {
        auto* map = controller.layoutContext() ? dynamic_cast<Responder*>(controller.layoutContext()->view()) : nullptr;
        return map && controller.window()->firstResponder() == map && gtk->hasInputFocus(*controller.window());
    }
};

} // namespace

// File > Share holds the window's share menu: its service opens the share sheet over the document window, marked
// transient for it; the sheet's Cancel gives the keys back to the map.
TEST_F(FileMenuGtkTest, AShareServiceFromTheMenuBarOpensTheSheetOverTheWindow) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    ASSERT_TRUE(choose(*window, {"File", "Share", "Send by E-mail..."})) << "no Share service in the menu bar";
    auto& share = controller->shareManager();
    ASSERT_TRUE(gtk->runUntil([&] { return share.settingsSheet() && window->attachedSheet(); }, 10))
        << "the service opened no sheet";
    auto* sheet = share.settingsSheet();
    EXPECT_EQ(window->attachedSheet(), sheet);
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *sheet));
    EXPECT_TRUE(gtk->isTransientFor(*sheet, *window)) << "the sheet is not transient for the document window";
    EXPECT_TRUE(gtk->runUntil([&] { return gtk->hasInputFocus(*sheet); }, 5)) << "the sheet did not take the keys";

    auto& cancel = share.settingsController()->cancelButton();
    ASSERT_TRUE(clickInView(cancel, {cancel.bounds().midX(), cancel.bounds().midY()}));
    ASSERT_TRUE(gtk->runUntil([&] { return !window->attachedSheet() && !share.settingsSheet(); }, 10));
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, 5)) << "the keys are not back in the map";
}

// File > Additional Folders... opens its sheet over the document window, whose own commands are greyed while the
// sheet holds it; Escape closes the sheet, Edit > Select All from the menu bar then selects the map and the keys
// are back in the map. Opened again, its Done closes it too.
TEST_F(FileMenuGtkTest, EscapeClosesTheAdditionalFoldersSheet) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    ASSERT_TRUE(choose(*window, {"File", "Additional Folders..."}));
    Window* sheet = nullptr;
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            sheet = window->attachedSheet();
            return sheet && sheet->title() == localizedString("Additional Folders");
        },
        10))
        << "no Additional Folders sheet";
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *sheet));
    EXPECT_TRUE(gtk->isTransientFor(*sheet, *window)) << "the sheet is not transient for the document window";
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->hasInputFocus(*sheet); }, 5)) << "the sheet did not take the keys";
    // The sheet holds its window alone: the window's own commands are greyed meanwhile.
    std::shared_ptr<MenuItem> selectAll;
    for (auto& top : Application::shared().mainMenu()->itemArray())
        if (top->submenu())
            for (auto& item : top->submenu()->itemArray())
                if (item->action() == "selectAll:")
                    selectAll = item;
    ASSERT_TRUE(selectAll);
    EXPECT_FALSE(Application::shared().validateMenuItem(*selectAll)) << "the window under the sheet takes commands";

    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers Escape"));
    ASSERT_TRUE(gtk->runUntil([&] { return !window->attachedSheet() && !sheet->isVisible(); }, 10))
        << "Escape did not close the sheet";
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, 5)) << "the keys are not back in the map";

    const size_t before = controller->selection()->allBranches().size();
    ASSERT_TRUE(choose(*window, {"Edit", "Select All"})) << "the menu bar does not open after the sheet";
    EXPECT_TRUE(gtk->runUntil([&] { return controller->selection()->allBranches().size() > before + 1; }, 5))
        << "Select All from the menu bar selected nothing";
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, 5));

    // Opened again, it comes back (the controller is kept) and its Done closes it as well.
    ASSERT_TRUE(choose(*window, {"File", "Additional Folders..."}));
    ASSERT_TRUE(gtk->runUntil([&] { return window->attachedSheet() == sheet; }, 10)) << "the sheet did not open again";
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *sheet));
    Button* done = nullptr;
    std::vector<View*> pending{sheet->contentView().get()};
    while (!pending.empty() && !done) {
        View* view = pending.back();
        pending.pop_back();
        if (auto* button = dynamic_cast<Button*>(view); button && button->title() == localizedString("Done"))
            done = button;
        for (auto& subview : view->subviews())
            pending.push_back(subview.get());
    }
    ASSERT_TRUE(done);
    ASSERT_TRUE(clickInView(*done, {done->bounds().midX(), done->bounds().midY()}));
    ASSERT_TRUE(gtk->runUntil([&] { return !window->attachedSheet(); }, 10)) << "Done did not close the sheet";
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, 5)) << "the keys are not back in the map";
}

#endif
