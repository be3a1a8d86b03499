/*
 * Drives a combo box through its list button, its text and its own items. A scripted menu
 * responder stands in for the user: it sees the menu the box opens and answers with the index to
 * choose. Clicks are converted from the box's coordinates to the window's before they are sent.
 * The responder belongs to the shared application, so it is taken away again at the end.
 */
#include "UITestSupport.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/Menu.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Fonts : ComboBoxDataSource {
    std::vector<std::string> names{"Helvetica", "Times", "Courier"};
    int64_t numberOfItemsInComboBox(ComboBox&) override { return static_cast<int64_t>(names.size()); }
    PropertyValue objectValueForItemAtIndex(ComboBox&, int64_t index) override { return names[index]; }
};

TEST(ComboBoxTest, ChoosingFromTheListFillsTheFieldAndSendsTheAction) {
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 100}, Window::Titled);
    window->makeKeyAndOrderFront();
    auto box = std::make_shared<ComboBox>(Rect{10, 10, 150, 24});
    box->setAction("pick:");
    window->contentView()->addSubview(box);
    int picks = 0;
    window->setActionHandler("pick:", [&](UserInterfaceItem*) { ++picks; });
    Fonts fonts;
    box->setDataSource(&fonts);
    std::vector<std::string> offered;
    // Records the titles offered, then picks index 1, which is "Times" in the data source's order.
    Application::shared().setMenuResponder([&](const Menu& menu) {
        for (auto& item : menu.itemArray())
            offered.push_back(item->title());
        return 1;
    });
    Rect button = box->buttonRect();
    uitest::click(*window, box->convertPointToView({button.midX(), button.midY()}, nullptr));
    EXPECT_EQ(offered, fonts.names);
    EXPECT_EQ(box->stringValue(), "Times");
    EXPECT_EQ(box->indexOfSelectedItem(), 1);
    EXPECT_EQ(picks, 1);

    // A click on the text edits it instead; out-of-range choices change nothing.
    Application::shared().setMenuResponder([](const Menu&) { return -1; });
    // The answer -1 chooses nothing, so the earlier choice stays.
    uitest::click(*window, box->convertPointToView({button.midX(), button.midY()}, nullptr));
    EXPECT_EQ(box->stringValue(), "Times");
    uitest::click(*window, uitest::centerOf(*box));
    EXPECT_NE(box->currentEditor(), nullptr);
    Application::shared().setMenuResponder(nullptr);
    uitest::closeAllWindows();
}

TEST(ComboBoxTest, OwnItemsCompleteByPrefix) {
    ComboBox box;
    for (const char* item : {"Mercury", "Mars", "Venus"})
        box.addItemWithObjectValue(item);
    struct Case {
        const char* prefix;
        const char* completed;
    };
    // Matching ignores case and takes the first item in order: "M" fits Mercury and Mars and gives
    // Mercury, while "ma" fits Mars alone. The result has the item's own spelling.
    for (const Case& c : std::vector<Case>{{"ma", "Mars"}, {"M", "Mercury"}, {"venus", "Venus"}, {"x", ""}, {"", ""}})
        EXPECT_EQ(box.completedString(c.prefix), c.completed) << c.prefix;
    box.selectItemAtIndex(7); // out of range: ignored
    EXPECT_EQ(box.indexOfSelectedItem(), -1);
}

} // namespace
