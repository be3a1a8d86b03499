// The menu bar of a real GTK window on a virtual X display (run by run-under-xvfb.sh): a click opens the Edit menu of
// the application's main menu and a click on Delete removes the selected branch, which Ctrl+Z brings back.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "shell/QXMainMenu.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace platform;

namespace {

class MenuBarGtkTest : public windowtest::GtkWindowTest {
protected:
    // Clicks the shown menu title or item once it is on the screen.
    bool clickMenuTitle(Window& window, const std::string& title) {
        std::optional<Point> at;
        if (!gtk->runUntil([&] { return (at = gtk->screenPointOfMenuTitle(window, title)).has_value(); }, 10))
            return false;
        gtk->runUntil([] { return false; }, 0.3);
        char arguments[96];
        std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click 1", int(at->x), int(at->y));
        return windowtest::xdotool(arguments);
    }
};

TEST_F(MenuBarGtkTest, ADeleteChosenFromTheEditMenuRemovesTheSelectedBranch) {
    Application::shared().setMainMenu(QXMainMenu::makeEditorMenu());
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto& controller = *open.controller;
    auto window = controller.window();
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfWindowPoint(*window, {0, 0}).has_value(); }, 10));
    auto root = controller.documentNode()->rootBranches().front();
    ASSERT_GE(root->branches().size(), 2u);
    const size_t count = root->branches().size();
    auto doomed = root->branches().back();
    controller.setSelection(QXSelection::selectionWithNode(doomed));
    gtk->runUntil([] { return false; }, 0.5);

    ASSERT_TRUE(clickMenuTitle(*window, "Edit")) << "no Edit menu in the menu bar";
    ASSERT_TRUE(clickMenuTitle(*window, "Delete")) << "the Edit menu did not open";
    ASSERT_TRUE(gtk->runUntil([&] { return root->branches().size() == count - 1; }, 10)) << "nothing was deleted";
    EXPECT_NE(root->branches().back(), doomed);

    // The key of Undo reaches the window once the menu has closed.
    ASSERT_TRUE(windowtest::xdotool("search --sync --onlyvisible --name '" + window->title() +
                                    "' windowfocus --sync key ctrl+z"));
    ASSERT_TRUE(gtk->runUntil([&] { return root->branches().size() == count; }, 10)) << "Ctrl+Z did not undo";
    EXPECT_EQ(root->branches().back(), doomed);
}

} // namespace
#endif
