/*
 * Checks which menu a right click opens and what it selects, and then how the icon and spelling
 * parts of the menu are built. The first test sends clicks through the application, where a menu
 * responder set by the fixture records the titles instead of a user choosing. The second asks a
 * tool object for its menu directly, so it can walk the submenus, tags and actions. The responder
 * belongs to the shared application and captures the fixture, so it has to be removed at the end
 * of each test.
 */
#include "views/MapViewFixture.h"

#include "canvas/QXSpellChecker.h"
#include "model/QXPictureNode.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "support/TestSupport.h"
#include "views/QXContextMenuTool.h"

using platform::EventType;
using platform::Point;

namespace {

// Misspells one word and guesses many corrections for it.
struct ScriptedSpelling : QXSpellChecker {
    // Accepts other words, so only the branch titled "Gammma" can get suggestions.
    bool isWordMisspelled(const std::string& word) const override { return word == "Gammma"; }
    // Gives fourteen guesses, two more than the menu is expected to show, so the limit of twelve
    // is really reached.
    std::vector<std::string> guessesForWord(const std::string&) const override {
        std::vector<std::string> guesses;
        for (int i = 1; i <= 14; ++i)
            guesses.push_back("Guess" + std::to_string(i));
        return guesses;
    }
};

struct ContextMenuTest : MapViewTest {
    std::vector<std::string> shown; // the titles of the last menu shown
    // The base fixture is set up first. Separators are recorded as "-", so their places can be
    // compared too.
    void SetUp() override {
        MapViewTest::SetUp();
        platform::Application::shared().setMenuResponder([this](const platform::Menu& menu) -> int64_t {
            shown.clear();
            for (const auto& item : menu.itemArray())
                shown.push_back(item->isSeparatorItem() ? "-" : item->title());
            return -1;
        });
    }
    // Clears the responder before the base teardown, since it holds a pointer to this fixture.
    void TearDown() override {
        platform::Application::shared().setMenuResponder(nullptr);
        MapViewTest::TearDown();
    }
    // Empties the record first, so a click that opens no menu gives an empty text and not the
    // titles of the previous one.
    void rightClick(Point at) {
        shown.clear();
        platform::Application::shared().sendEvent(mouse(EventType::RightMouseDown, at));
        settle();
    }
    std::string menu() {
        std::string text;
        for (const auto& title : shown)
            text += (text.empty() ? "" : "|") + title;
        return text;
    }
};

} // namespace

TEST_F(ContextMenuTest, TheMenuFollowsWhatWasClickedAndSelectsIt) {
    rightClick(windowPointOf(alpha));
    EXPECT_EQ(menu(), "Add Branch|Add Sub-branch|Add Pre-branch|-|Icons|-|Delete");
    EXPECT_EQ(selection(), "Alpha");
    EXPECT_EQ(currentTool(), "none");
    rightClick(windowPointOf(root));
    EXPECT_EQ(menu(), "Add Sub-branch|Add Root Branch|-|Icons|-|Delete");
    EXPECT_EQ(selection(), "Root");
    // A branch of a multiple selection keeps the selection.
    context().setSelection(QXSelection::selectionWithArray({alpha, beta}));
    rightClick(windowPointOf(beta));
    EXPECT_EQ(selection(), "Alpha,Beta");
    // Empty canvas: the document menu, and the document is selected.
    const platform::Rect visible = view->visibleRect();
    rightClick(view->convertPointToView({visible.minX() + 5, visible.maxY() - 5}, nullptr));
    EXPECT_EQ(menu(), "Add Root Branch");
    EXPECT_EQ(selection(), "document");
    // Control-click is a right click.
    platform::Application::shared().sendEvent(
        mouse(EventType::LeftMouseDown, windowPointOf(gamma), platform::ControlKeyMask));
    settle();
    EXPECT_EQ(selection(), "Gamma");
}

TEST_F(ContextMenuTest, IconItemsAndSpellingSuggestions) {
    // Set up without undo registration, so the icons leave no step on the undo stack.
    undo->disableUndoRegistration();
    beta->setIcons({"flag", "star", "smile"});
    undo->enableUndoRegistration();
    settle();
    context().setSelection(QXSelection::selectionWithNode(beta));
    // This tool never becomes the current one, so its context is set here and cleared by hand at
    // the end.
    auto tool = std::make_shared<QXContextMenuTool>();
    tool->setContext(&context());
    auto withIcons = tool->menuForEvent(mouse(EventType::RightMouseDown, windowPointOf(beta)));
    ASSERT_TRUE(withIcons);
    // The item tagged 1000 holds a submenu, whose item tagged 2000 holds another with one entry
    // per icon. An entry's tag is the icon's index: "flag" 0, "star" 1, "smile" 2.
    auto removeIcon = withIcons->itemWithTag(1000)->submenu()->itemWithTag(2000)->submenu();
    ASSERT_EQ(removeIcon->numberOfItems(), 3);
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(removeIcon->itemAtIndex(i)->tag(), i);
        EXPECT_EQ(removeIcon->itemAtIndex(i)->action(), "removeIcon:");
    }
    // Alpha was given no icons: the submenu is still there, but empty.
    auto plain = tool->menuForEvent(mouse(EventType::RightMouseDown, windowPointOf(alpha)));
    EXPECT_EQ(plain->itemWithTag(1000)->submenu()->itemWithTag(2000)->submenu()->numberOfItems(), 0);

    // A misspelled title: twelve guesses, a separator, "Ignore Spelling", a separator, then the menu.
    context().setSpellChecker(std::make_shared<ScriptedSpelling>());
    context().setShowSpelling(true);
    undo->disableUndoRegistration();
    gamma->setTitle("Gammma");
    undo->enableUndoRegistration();
    settle();
    auto spelled = tool->menuForEvent(mouse(EventType::RightMouseDown, windowPointOf(gamma)));
    ASSERT_TRUE(spelled);
    // Twelve guesses take indexes 0 to 11, the separators 12 and 14, "Ignore Spelling" 13, and the
    // usual menu begins at 15. Sixteen items are therefore needed before index 15 may be read.
    ASSERT_GE(spelled->numberOfItems(), 16);
    EXPECT_EQ(spelled->itemAtIndex(0)->title(), "Guess1");
    EXPECT_EQ(spelled->itemAtIndex(11)->title(), "Guess12");
    EXPECT_TRUE(spelled->itemAtIndex(12)->isSeparatorItem());
    EXPECT_EQ(spelled->itemAtIndex(13)->title(), "Ignore Spelling");
    EXPECT_TRUE(spelled->itemAtIndex(14)->isSeparatorItem());
    EXPECT_EQ(spelled->itemAtIndex(15)->title(), "Add Branch");
    tool->setContext(nullptr);
}
