#include "UITestSupport.h"

#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct ToolbarTest : ::testing::Test {
    void SetUp() override {
        window = std::make_shared<Window>(Rect{0, 0, 300, 200}, Window::Titled);
        window->makeKeyAndOrderFront();
        toolbar = std::make_shared<Toolbar>("main", Rect{0, 0, 300, 50});
        window->contentView()->addSubview(toolbar);
        for (const char* name : {"Insert", "Delete", "Outline", "Inspector", "Share"}) {
            auto item = std::make_shared<ToolbarItem>(name);
            item->setLabel(name);
            item->setAction(std::string(name) + ":");
            toolbar->insertItem(item, 99);
        }
        for (const char* action : {"Insert:", "Outline:", "Share:"})
            window->setActionHandler(action, [this, action](UserInterfaceItem*) { sent.push_back(action); });
    }
    void TearDown() override {
        Application::shared().setMenuResponder(nullptr);
        uitest::closeAllWindows();
    }
    std::vector<std::string> labels(const std::vector<std::shared_ptr<ToolbarItem>>& items) {
        std::vector<std::string> out;
        for (auto& item : items)
            out.push_back(item->label());
        return out;
    }
    Point centerOfItem(const ToolbarItem& item) {
        Rect r = toolbar->rectOfItem(item);
        return toolbar->convertPointToView({r.midX(), r.midY()}, nullptr);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<Toolbar> toolbar;
    std::vector<std::string> sent;
};

TEST_F(ToolbarTest, ItemsThatDoNotFitGoToTheOverflowMenu) {
    // Items are at least 32 wide with 8 between them; the chevron takes 26 at the end.
    EXPECT_TRUE(toolbar->overflowItems().empty());
    toolbar->setFrameSize({130, 50});
    EXPECT_EQ(labels(toolbar->visibleItems()), (std::vector<std::string>{"Insert", "Delete"}));
    EXPECT_EQ(labels(toolbar->overflowItems()), (std::vector<std::string>{"Outline", "Inspector", "Share"}));
    EXPECT_FALSE(toolbar->overflowButtonRect().isEmpty());
    // Small icons without labels take less room.
    toolbar->setDisplayMode(Toolbar::DisplayMode::IconOnly);
    toolbar->setSizeMode(Toolbar::SizeMode::Small);
    EXPECT_EQ(labels(toolbar->overflowItems()), (std::vector<std::string>{"Inspector", "Share"}));

    // The overflow menu validates: only items whose action someone answers are enabled.
    auto menu = toolbar->overflowMenu();
    ASSERT_EQ(menu->numberOfItems(), 2);
    EXPECT_FALSE(menu->itemAtIndex(0)->isEnabled()); // Inspector: nobody answers
    EXPECT_TRUE(menu->itemAtIndex(1)->isEnabled());
    Application::shared().setMenuResponder([](const Menu&) { return 1; });
    Rect chevron = toolbar->overflowButtonRect();
    uitest::click(*window, toolbar->convertPointToView({chevron.midX(), chevron.midY()}, nullptr));
    EXPECT_EQ(sent, (std::vector<std::string>{"Share:"}));
}

TEST_F(ToolbarTest, ClicksSendActionsOfEnabledItemsAndViewsTakeTheirPlace) {
    const auto& items = toolbar->items();
    uitest::click(*window, centerOfItem(*items[0]));
    uitest::click(*window, centerOfItem(*items[1])); // disabled by validation
    EXPECT_EQ(sent, (std::vector<std::string>{"Insert:"}));
    toolbar->validateVisibleItems();
    EXPECT_FALSE(items[1]->isEnabled());

    auto field = std::make_shared<View>(Rect{0, 0, 60, 22});
    auto search = std::make_shared<ToolbarItem>("Search");
    search->setView(field);
    toolbar->insertItem(search, 0);
    EXPECT_EQ(field->superview(), toolbar.get());
    EXPECT_EQ(field->frame(), (Rect{8, 14, 60, 22}));
    toolbar->removeItemAtIndex(0);
    EXPECT_EQ(field->superview(), nullptr);
}

} // namespace
