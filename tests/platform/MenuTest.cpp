#include "platform/ui/Menu.h"

#include "platform/ui/MenuDelegate.h"

#include "platform/foundation/Exception.h"
#include "platform/text/MutableAttributedString.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

std::vector<std::string> titles(const Menu& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu.itemArray())
        out.push_back(item->title());
    return out;
}

} // namespace

TEST(Menu, AddInsertRemoveAndFind) {
    Menu menu("Edit");
    auto copy = menu.addItemWithTitle("Copy", "copy:");
    auto paste = std::make_shared<MenuItem>("Paste", "paste:");
    paste->setTag(7);
    paste->setRepresentedObject("p");
    menu.addItem(paste);
    menu.insertItemAtIndex(std::make_shared<MenuItem>("Cut", "cut:"), 0);
    menu.insertItemAtIndex(MenuItem::separatorItem(), 3);
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"Cut", "Copy", "Paste", ""}));
    EXPECT_TRUE(menu.itemAtIndex(3)->isSeparatorItem());
    EXPECT_EQ(copy->menu(), &menu);
    EXPECT_EQ(copy->action(), "copy:");

    EXPECT_EQ(menu.indexOfItem(paste), 2);
    EXPECT_EQ(menu.indexOfItemWithTitle("Copy"), 1);
    EXPECT_EQ(menu.indexOfItemWithTitle("Undo"), -1);
    EXPECT_EQ(menu.indexOfItemWithTag(7), 2);
    EXPECT_EQ(menu.indexOfItemWithRepresentedObject("p"), 2);
    EXPECT_EQ(menu.itemWithTitle("Paste"), paste);
    EXPECT_EQ(menu.itemWithTitle("Undo"), nullptr);
    EXPECT_EQ(menu.itemWithTag(7), paste);

    // An item lives in one menu at a time; indices are checked.
    Menu other;
    EXPECT_THROW(other.addItem(paste), InternalInconsistencyException);
    EXPECT_THROW(menu.insertItemAtIndex(std::make_shared<MenuItem>("Late"), 6), InternalInconsistencyException);
    EXPECT_THROW(menu.itemAtIndex(4), InternalInconsistencyException);
    EXPECT_THROW(menu.removeItemAtIndex(-1), InternalInconsistencyException);

    menu.removeItem(paste);
    EXPECT_EQ(paste->menu(), nullptr);
    EXPECT_EQ(menu.indexOfItem(paste), -1);
    other.addItem(paste);
    EXPECT_EQ(paste->menu(), &other);
    menu.removeItemAtIndex(0);
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"Copy", ""}));
    menu.removeAllItems();
    EXPECT_EQ(menu.numberOfItems(), 0);
    EXPECT_EQ(copy->menu(), nullptr);
}

TEST(Menu, ItemsAndDeepCopies) {
    auto item = std::make_shared<MenuItem>("Plain");
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->state(), ControlStateValue::Off);
    EXPECT_FALSE(item->attributedTitleFont());
    Font font = *Font::withName("Liberation Serif", 13);
    item->setAttributedTitle("Serif", font);
    EXPECT_EQ(item->title(), "Serif");
    EXPECT_EQ(item->attributedTitleFont(), font);
    item->setState(ControlStateValue::Mixed);
    item->setEnabled(false);
    auto submenu = std::make_shared<Menu>("Faces");
    submenu->addItemWithTitle("Bold");
    item->setSubmenu(submenu);

    Menu menu("Fonts");
    menu.addItem(item);
    auto copy = menu.copy();
    EXPECT_EQ(copy->title(), "Fonts");
    ASSERT_EQ(copy->numberOfItems(), 1);
    auto copied = copy->itemAtIndex(0);
    EXPECT_NE(copied, item);
    EXPECT_EQ(copied->menu(), copy.get());
    EXPECT_EQ(copied->title(), "Serif");
    EXPECT_EQ(copied->attributedTitleFont(), font);
    EXPECT_EQ(copied->state(), ControlStateValue::Mixed);
    EXPECT_FALSE(copied->isEnabled());
    ASSERT_TRUE(copied->hasSubmenu());
    EXPECT_NE(copied->submenu(), submenu);
    EXPECT_EQ(titles(*copied->submenu()), std::vector<std::string>{"Bold"});

    // Changing the copy leaves the original alone.
    copied->submenu()->removeAllItems();
    copied->setTitle("Other");
    EXPECT_FALSE(copied->attributedTitleFont());
    EXPECT_EQ(submenu->numberOfItems(), 1);
    EXPECT_EQ(item->title(), "Serif");

    // A freed menu leaves its items free to join another.
    auto loose = std::make_shared<MenuItem>("Loose");
    {
        Menu temporary;
        temporary.addItem(loose);
    }
    EXPECT_EQ(loose->menu(), nullptr);
    menu.addItem(loose);
    EXPECT_EQ(menu.indexOfItem(loose), 1);
}

TEST(Menu, AttributedTitles) {
    MutableAttributedString title;
    TextAttributes bold;
    bold.font = FontDescriptor{"Helvetica", "", 13, true, false};
    TextAttributes red;
    red.foregroundColor = Color::rgb(1, 0, 0);
    title.appendString(std::string_view("Bold"), bold);
    title.appendString(std::string_view(" red"), red);
    MenuItem item("Plain");
    item.setAttributedTitle(title);
    EXPECT_EQ(item.title(), "Bold red");
    ASSERT_TRUE(item.attributedTitle());
    EXPECT_EQ(*item.attributedTitle(), title);
    EXPECT_EQ(item.attributedTitleFont()->fontName(), "LiberationSans-Bold");
    EXPECT_EQ(*item.copy()->attributedTitle(), title);

    // Without a font on its first character, or empty, the title has no font of its own.
    item.setAttributedTitle(AttributedString("red", red));
    EXPECT_FALSE(item.attributedTitleFont());
    item.setAttributedTitle(AttributedString());
    EXPECT_EQ(item.title(), "");
    EXPECT_FALSE(item.attributedTitleFont());
    item.setTitle("Plain");
    EXPECT_FALSE(item.attributedTitle());
}

TEST(Menu, TagsAreFoundInSubmenusDepthFirst) {
    // Main menu: File (no tag) > Export (tag 5) > Word (tag 88); View (tag 7) > Layout (tag 88) > Gantt (tag 9).
    Menu main("Main");
    auto file = main.addItemWithTitle("File");
    file->setSubmenu(std::make_shared<Menu>("File"));
    auto exportItem = file->submenu()->addItemWithTitle("Export");
    exportItem->setTag(5);
    exportItem->setSubmenu(std::make_shared<Menu>("Export"));
    auto word = exportItem->submenu()->addItemWithTitle("Word");
    word->setTag(88);
    auto view = main.addItemWithTitle("View");
    view->setTag(7);
    view->setSubmenu(std::make_shared<Menu>("View"));
    auto layout = view->submenu()->addItemWithTitle("Layout");
    layout->setTag(88);
    layout->setSubmenu(std::make_shared<Menu>("Layout"));
    auto gantt = layout->submenu()->addItemWithTitle("Gantt");
    gantt->setTag(9);

    struct Case {
        int64_t tag;
        std::shared_ptr<MenuItem> deep;
        std::shared_ptr<MenuItem> topLevel;
        Menu* holder;
    };
    const Case cases[] = {
        {7, view, view, &main},                             // top level first
        {5, exportItem, nullptr, file->submenu().get()},    // one level down
        {88, word, nullptr, exportItem->submenu().get()},   // the first in menu order wins, depth first
        {9, gantt, nullptr, layout->submenu().get()},       // two levels down
        {42, nullptr, nullptr, nullptr},                    // nowhere
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(itemWithTagInSubmenus(main, c.tag), c.deep);
        EXPECT_EQ(main.itemWithTag(c.tag), c.topLevel);
        EXPECT_EQ(menuHoldingItemWithTag(main, c.tag), c.holder);
    }
    // Searched from a submenu, only that submenu counts.
    EXPECT_EQ(itemWithTagInSubmenus(*view->submenu(), 88), layout);
}

TEST(Menu, DelegatesUpdateTheirMenusBeforeTheSubmenus) {
    struct Filler : MenuDelegate {
        std::vector<std::string> log;
        void menuNeedsUpdate(Menu& menu) override {
            log.push_back(menu.title());
            // Replaces the submenu of its item, as the branch-information menu does.
            if (auto item = menu.itemWithTag(777)) {
                auto fresh = std::make_shared<Menu>("Fresh");
                fresh->addItemWithTitle("Start and End", "toggleBranchDataProperty:");
                item->setSubmenu(fresh);
            }
        }
    };
    Filler filler;
    Menu main("Main");
    auto view = main.addItemWithTitle("View");
    view->setSubmenu(std::make_shared<Menu>("View"));
    setMenuDelegate(*view->submenu(), &filler);
    auto info = view->submenu()->addItemWithTitle("Branch Information");
    info->setTag(777);
    info->setSubmenu(std::make_shared<Menu>("Old"));
    setMenuDelegate(*info->submenu(), &filler);
    updateMenuFromDelegates(main);
    // The old submenu was replaced before it was visited, so its delegate was never asked.
    EXPECT_EQ(filler.log, std::vector<std::string>{"View"});
    ASSERT_TRUE(info->hasSubmenu());
    EXPECT_EQ(info->submenu()->title(), "Fresh");
    EXPECT_EQ(info->submenu()->numberOfItems(), 1);
}
