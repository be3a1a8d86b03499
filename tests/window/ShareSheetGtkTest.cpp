// The share sheet in a real GTK window on a virtual X display (run by run-under-xvfb.sh): the File menu's Share item
// opens it over the document window, and a real click on its Share button hands the document to xdg-email (a stub
// on PATH that records its arguments).
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "shell/QXMainMenu.h"
#include "window/QXShareManager.h"
#include "window/QXShareViewController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;
namespace fs = std::filesystem;

namespace {

bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

std::shared_ptr<MenuItem> shareItem(const Menu& main, const std::string& service) {
    for (int64_t i = 0; i < main.numberOfItems(); ++i) {
        auto submenu = main.itemAtIndex(i)->submenu();
        if (!submenu)
            continue;
        for (int64_t j = 0; j < submenu->numberOfItems(); ++j) {
            auto item = submenu->itemAtIndex(j);
            if (item->submenu() && item->title() == "Share")
                for (int64_t k = 0; k < item->submenu()->numberOfItems(); ++k)
                    if (item->submenu()->itemAtIndex(k)->representedObject().stringValue() == service)
                        return item->submenu()->itemAtIndex(k);
        }
    }
    return nullptr;
}

class ShareSheetGtkTest : public windowtest::GtkWindowTest {};

TEST_F(ShareSheetGtkTest, TheShareItemOpensTheSheetAndItsButtonHandsTheFileOver) {
    testsupport::TemporaryFolder folder;
    fs::create_directories(folder.file("bin"));
    const std::string stub = folder.file("bin/xdg-email");
    const std::string arguments = testsupport::shellQuoted(folder.file("arguments"));
    std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << arguments << ".part\nmv "
                        << arguments << ".part " << arguments << "\n";
    fs::permissions(stub, fs::perms::owner_all);
    testsupport::ScopedEnvironment path("PATH", folder.file("bin") + ":" + std::getenv("PATH"));

    auto menu = QXMainMenu::makeEditorMenu();
    Application::shared().setMainMenu(menu);
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto window = open.controller->window();
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfWindowPoint(*window, {0, 0}).has_value(); }, 10));
    gtk->runUntil([] { return false; }, 0.5);

    // The item as the menu bar sends it: validated, then its action.
    auto item = shareItem(*menu, QXShareManager::MailService);
    ASSERT_TRUE(item);
    ASSERT_TRUE(Application::shared().validateMenuItem(*item));
    Application::shared().sendAction(item->action(), item->target().get(), item.get());
    ASSERT_TRUE(gtk->runUntil([&] { return window->attachedSheet() != nullptr; }, 5));
    auto& share = open.controller->shareManager();
    auto* sheet = share.settingsSheet();
    ASSERT_TRUE(sheet && share.settingsController());
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfWindowPoint(*sheet, {0, 0}).has_value(); }, 10));
    gtk->runUntil([] { return false; }, 0.5);

    // A real click on Share.
    auto& button = share.settingsController()->shareButton();
    const Rect inWindow = button.convertRectToView(button.bounds(), nullptr);
    auto at = gtk->screenPointOfWindowPoint(*sheet, {inWindow.midX(), inWindow.midY()});
    ASSERT_TRUE(at);
    char move[96];
    std::snprintf(move, sizeof move, "mousemove --sync %d %d click 1", int(at->x), int(at->y));
    ASSERT_TRUE(xdotool(move));
    ASSERT_TRUE(gtk->runUntil([&] { return fs::exists(folder.file("arguments")); }, 20)) << "xdg-email never ran";
    EXPECT_EQ(window->attachedSheet(), nullptr);

    std::ifstream in(folder.file("arguments"));
    std::vector<std::string> handed;
    for (std::string line; std::getline(in, line);)
        handed.push_back(line);
    const std::string document = share.lastItems().documentFile;
    ASSERT_EQ(handed, (std::vector<std::string>{"--subject", "welcome", "--attach", document}));
    EXPECT_EQ(fs::path(document).filename(), "welcome.zvd");
    EXPECT_GT(fs::file_size(document), 1000u);
}

} // namespace
#endif
