// The File menu's sheets chosen from the menu bar of a real GTK window on a virtual X display under a window manager
// (run by run-under-xvfb.sh with PLEXMORA_WM=openbox): Share's services and Additional Folders.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXSelection.h"
#include "inspectors/QXAdditionalFoldersController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ItemValidation.h"
#include "window/QXShareManager.h"
#include "window/QXShareViewController.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class FileMenuGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    // A title of the window's menu bar whose middle lies above the sheet (in its span across the screen), with an
    // entry of its menu; none when the sheet spans no title.
    struct MenuBarTitle {
        std::shared_ptr<MenuItem> item;
        std::string entry;
        std::string title() const { return item->title(); }
    };
    std::optional<MenuBarTitle> menuBarTitleOver(Window& window, Window& sheet) {
        auto left = gtk->screenPointOfWindowPoint(sheet, {0, sheet.frame().height()});
        if (!left)
            return std::nullopt;
        for (auto& top : Application::shared().mainMenu()->itemArray()) {
            auto at = top->submenu() ? gtk->screenPointOfMenuBarItem(window, top->title()) : std::nullopt;
            if (!at || at->x < left->x || at->x > left->x + sheet.frame().width())
                continue;
            for (auto& item : top->submenu()->itemArray())
                if (!item->isSeparatorItem() && !item->title().empty())
                    return MenuBarTitle{top, item->title()};
        }
        return std::nullopt;
    }
    // Escape closes the open menu that shows the entry.
    bool closeOpenMenu(Window& window, const std::string& entry) {
        return testsupport::xdotool("key --clearmodifiers Escape") &&
               gtk->runUntil([&] { return !gtk->screenPointOfOpenMenuEntry(window, entry); }, uitest::hangBound);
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
    ASSERT_TRUE(gtk->runUntil([&] { return share.settingsSheet() && window->attachedSheet(); }, uitest::hangBound))
        << "the service opened no sheet";
    auto* sheet = share.settingsSheet();
    EXPECT_EQ(window->attachedSheet(), sheet);
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *sheet));
    EXPECT_TRUE(gtk->isTransientFor(*sheet, *window)) << "the sheet is not transient for the document window";
    EXPECT_TRUE(gtk->runUntil([&] { return gtk->hasInputFocus(*sheet); }, uitest::hangBound)) << "the sheet did not take the keys";

    auto& cancel = share.settingsController()->cancelButton();
    ASSERT_TRUE(clickInView(cancel, {cancel.bounds().midX(), cancel.bounds().midY()}));
    ASSERT_TRUE(gtk->runUntil([&] { return !window->attachedSheet() && !share.settingsSheet(); }, uitest::hangBound));
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound)) << "the keys are not back in the map";
}

// With two map windows open, each window's menu bar is filled for that window, and filling the other's leaves it
// as it is: a menu open in the front window stays open while both windows' menus are brought up to date (a bar
// built again meanwhile closed it and lost the keys that followed), and its Share service then opens the sheet
// over its own document.
TEST_F(FileMenuGtkTest, AMenuStaysOpenWhileTheOtherWindowsMenusAreFilled) {
    testsupport::TemporaryFolder folder;
    auto* behind = open(folder.path().string(), "examples/project.zvd");
    ASSERT_TRUE(behind);
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    ASSERT_TRUE(choose(*window, {"File"}));
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfOpenMenuEntry(*window, "Share").has_value(); }, uitest::hangBound))
        << "the File menu did not open";
    for (int pass = 0; pass < 3; ++pass) {
        const int64_t validated = itemValidationCount();
        setNeedsItemValidation();
        ASSERT_TRUE(gtk->runUntil([&] { return itemValidationCount() > validated; }, uitest::hangBound));
        RunLoop::main().runUntilIdle();
    }
    EXPECT_TRUE(gtk->screenPointOfOpenMenuEntry(*window, "Share").has_value())
        << "the File menu closed while the windows' menus were filled";
    ASSERT_TRUE(choose(*window, {"Share", "Send by E-mail..."})) << "no Share service in the menu bar";
    auto& share = controller->shareManager();
    ASSERT_TRUE(gtk->runUntil([&] { return share.settingsSheet() && window->attachedSheet(); }, uitest::hangBound))
        << "the service opened no sheet over its window";
    EXPECT_FALSE(behind->window()->attachedSheet());
    EXPECT_FALSE(behind->shareManager().settingsSheet());
    auto& cancel = share.settingsController()->cancelButton();
    ASSERT_TRUE(clickInView(cancel, {cancel.bounds().midX(), cancel.bounds().midY()}));
    ASSERT_TRUE(gtk->runUntil([&] { return !window->attachedSheet() && !share.settingsSheet(); }, uitest::hangBound));
}

// File > Additional Folders... opens its sheet over the document window, below its menu bar, which opens its menus
// to a click meanwhile, with the window's own commands greyed while the sheet holds it; Escape closes the sheet,
// Edit > Select All from the menu bar then selects the map and the keys are back in the map. Opened again, its Done
// closes it too.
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
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->hasInputFocus(*sheet); }, uitest::hangBound)) << "the sheet did not take the keys";
    // The sheet holds its window alone: the window's own commands are greyed meanwhile.
    std::shared_ptr<MenuItem> selectAll;
    for (auto& top : Application::shared().mainMenu()->itemArray())
        if (top->submenu())
            for (auto& item : top->submenu()->itemArray())
                if (item->action() == "selectAll:")
                    selectAll = item;
    ASSERT_TRUE(selectAll);
    EXPECT_FALSE(Application::shared().isMenuItemEnabled(*selectAll)) << "the window under the sheet takes commands";
    // The menu bar stays the user's: the sheet hangs below it, so a click on a title the sheet spans opens that
    // menu, with the window's commands greyed in it. Escape closes the menu, then the sheet.
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->standsWherePlaced(*sheet); }, uitest::hangBound))
        << "the sheet does not stand where it was placed in its frame";
    auto top = menuBarTitleOver(*window, *sheet);
    ASSERT_TRUE(top) << "no title of the menu bar lies over the sheet";
    ASSERT_TRUE(chooseOpenMenuEntry(*window, top->title()));
    EXPECT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfOpenMenuEntry(*window, top->entry).has_value(); }, uitest::hangBound))
        << "a click on " << top->title() << " in the menu bar opened no menu while the sheet shows";
    ASSERT_TRUE(closeOpenMenu(*window, top->entry));
    ASSERT_TRUE(choose(*window, {"Edit"}));
    EXPECT_TRUE(gtk->runUntil([&] { return gtk->isOpenMenuEntryEnabled(*window, "Select All") == false; }, uitest::hangBound))
        << "Select All is not greyed under the sheet";
    ASSERT_TRUE(closeOpenMenu(*window, "Select All"));
    ASSERT_TRUE(window->attachedSheet()) << "the menu's Escape closed the sheet";

    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers Escape"));
    ASSERT_TRUE(gtk->runUntil([&] { return !window->attachedSheet() && !sheet->isVisible(); }, uitest::hangBound))
        << "Escape did not close the sheet";
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound)) << "the keys are not back in the map";

    const size_t before = controller->selection()->allBranches().size();
    ASSERT_TRUE(choose(*window, {"Edit", "Select All"})) << "the menu bar does not open after the sheet";
    EXPECT_TRUE(gtk->runUntil([&] { return controller->selection()->allBranches().size() > before + 1; }, uitest::hangBound))
        << "Select All from the menu bar selected nothing";
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound));

    // Opened again, it comes back (the controller is kept) and its Done closes it as well.
    ASSERT_TRUE(choose(*window, {"File", "Additional Folders..."}));
    ASSERT_TRUE(gtk->runUntil([&] { return window->attachedSheet() == sheet; }, uitest::hangBound)) << "the sheet did not open again";
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *sheet));
    Button* done = windowtest::shownButton(*sheet, localizedString("Done"));
    ASSERT_TRUE(done);
    ASSERT_TRUE(clickView(*done));
    ASSERT_TRUE(gtk->runUntil([&] { return !window->attachedSheet(); }, uitest::hangBound)) << "Done did not close the sheet";
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound)) << "the keys are not back in the map";
}

// File > Share is greyed in the print view, shown and left again from the View menu, and open to the user in the
// map on either side of it and in the outline.
TEST_F(FileMenuGtkTest, ShareIsGreyedInThePrintView) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    auto shareReads = [&](bool enabled) {
        if (!choose(*window, {"File"}))
            return ::testing::AssertionFailure() << "the File menu did not open";
        const bool shown = gtk->runUntil([&] { return gtk->isOpenMenuEntryEnabled(*window, "Share") == enabled; }, uitest::hangBound);
        const auto now = gtk->isOpenMenuEntryEnabled(*window, "Share");
        if (!closeOpenMenu(*window, "Share"))
            return ::testing::AssertionFailure() << "Escape did not close the File menu";
        if (!shown)
            return ::testing::AssertionFailure() << "Share is " << (!now ? "not shown" : *now ? "enabled" : "greyed");
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(shareReads(true)) << "in the map";
    const struct {
        const char* entry;
        bool print;
    } steps[] = {{"Show Print View", true}, {"Hide Print View", false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.entry);
        ASSERT_TRUE(choose(*window, {"View", step.entry}));
        ASSERT_TRUE(gtk->runUntil([&] { return (controller->documentLayout() == QXLayoutPrint) == step.print; }, uitest::hangBound))
            << "the layout did not change";
        EXPECT_TRUE(shareReads(!step.print));
    }
    // Any other layout shares: the Outline layout from its keys.
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+alt+6"));
    ASSERT_TRUE(gtk->runUntil([&] { return controller->documentLayout() == QXLayoutOutline; }, uitest::hangBound))
        << "Ctrl+Alt+6 did not show the outline";
    EXPECT_TRUE(shareReads(true)) << "in the outline";
}

#endif
