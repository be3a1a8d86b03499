// The outline layouts in a real GTK window on a virtual X display under a window manager (run by run-under-xvfb.sh
// with PLEXMORA_WM=openbox): the column header's menu, long titles in the outline and the Gantt task table, and the
// outline items of the toolbar, each reached with real clicks and keys.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "model/QXBranchNode.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TableHeaderView.h"
#include "platform/ui/Toolbar.h"
#include "views/QXOutlineMapView.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform;

namespace {

constexpr const char* OutlineGtkToolbarKey = "NSToolbar Configuration QXToolbar";

class OutlineGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    void SetUp() override {
        windowtest::DocumentWindowGtkTest::SetUp();
        UserDefaults::standardUserDefaults().removeObjectForKey(OutlineGtkToolbarKey);
    }
    void TearDown() override {
        UserDefaults::standardUserDefaults().removeObjectForKey(OutlineGtkToolbarKey);
        windowtest::DocumentWindowGtkTest::TearDown();
    }
    // Switches the window to a layout by its keys (Ctrl+Alt+6 the outline, Ctrl+Alt+8 the Gantt layout); its outline
    // once it shows rows.
    QXOutlineMapView* showLayout(QXWindowController& controller, int layout, const char* keys) {
        windowtest::xdotool(std::string("key ") + keys);
        QXOutlineMapView* outline = nullptr;
        gtk->runUntil(
            [&] {
                outline = controller.documentLayout() == layout ? controller.activeOutlineView() : nullptr;
                return outline && outline->window() && outline->numberOfRows() > 3 &&
                       outline->columnWithIdentifier(QXOutlineColumnTitle) >= 0;
            },
            10);
        return outline;
    }
    // The middle of the title column's header.
    Point titleHeader(QXOutlineMapView& outline) {
        auto* header = outline.headerView();
        const Rect rect = header->headerRectOfColumn(outline.columnWithIdentifier(QXOutlineColumnTitle));
        return {rect.midX(), rect.midY()};
    }
    // Right-clicks the title column's header; whether its menu opened.
    bool openHeaderMenu(QXOutlineMapView& outline) {
        return clickInView(*outline.headerView(), titleHeader(outline), 3) &&
               gtk->runUntil(
                   [&] { return gtk->screenPointOfOpenMenuEntry(*outline.window(), "Autohide Empty Columns").has_value(); },
                   5);
    }
    // Whether the open menu shows a check mark before the entry: dark pixels in the column left of its title.
    bool checked(Window& window, const std::string& title) {
        auto entry = gtk->screenRectOfOpenMenuEntry(window, title);
        auto origin = gtk->screenPointOfWindowPoint(window, {0, window.frame().height()});
        auto screen = gtk->captureContent(window);
        if (!entry || !origin || !screen)
            return false;
        int dark = 0;
        for (int y = int(entry->minY()); y < int(entry->maxY()); ++y)
            for (int x = int(entry->minX()) - 30; x < int(entry->minX()) - 4; ++x) {
                const Color colour = screen->colorAtPixel(x - int(origin->x), y - int(origin->y));
                dark += colour.redComponent() + colour.greenComponent() + colour.blueComponent() < 1.2;
            }
        return dark > 6;
    }
    // How many pixels of a rectangle of a view differ clearly from the colour most of them have (text drawn there).
    int inkIn(View& view, const Rect& rect) {
        auto* window = view.window();
        auto screen = window ? gtk->captureContent(*window) : nullptr;
        if (!screen)
            return -1;
        const Rect inWindow = view.convertRectToView(rect, nullptr);
        const double height = window->frame().height();
        std::vector<Color> colours;
        std::map<uint32_t, int> counts;
        for (int y = int(height - inWindow.maxY()) + 1; y < int(height - inWindow.minY()) - 1; ++y)
            for (int x = int(inWindow.minX()) + 1; x < int(inWindow.maxX()) - 1; ++x) {
                colours.push_back(screen->colorAtPixel(x, y));
                ++counts[screen->pixelValue(x, y)];
            }
        if (counts.empty())
            return -1;
        uint32_t common = 0;
        int most = 0;
        for (const auto& [value, count] : counts)
            if (count > most)
                std::tie(common, most) = std::tie(value, count);
        int ink = 0;
        for (const auto& [value, count] : counts) {
            auto channel = [](uint32_t word, int shift) { return int((word >> shift) & 0xFF); };
            const int difference = std::max({std::abs(channel(value, 16) - channel(common, 16)),
                                             std::abs(channel(value, 8) - channel(common, 8)),
                                             std::abs(channel(value, 0) - channel(common, 0))});
            if (difference > 80)
                ink += count;
        }
        return ink;
    }
};

} // namespace

// The header's menu, opened with a right click, switches columns: Autohide Empty Columns brings the empty picture
// column in, Picture takes it out again, and each time the menu opens its check marks show what is on.
TEST_F(OutlineGtkTest, TheHeaderMenuSwitchesColumnsAndShowsWhichAreOn) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path(), "examples/project.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    auto* outline = showLayout(*controller, 3, "ctrl+alt+6");
    ASSERT_TRUE(outline) << "Ctrl+Alt+6 did not show the outline";
    ASSERT_EQ(outline->columnWithIdentifier(QXOutlineColumnPicture), -1) << "the map has no pictures";

    ASSERT_TRUE(openHeaderMenu(*outline)) << "no menu on the header";
    EXPECT_TRUE(checked(*window, "Autohide Empty Columns"));
    EXPECT_TRUE(checked(*window, "Picture")) << "the picture column is on, only hidden for being empty";
    ASSERT_TRUE(chooseOpenMenuEntry(*window, "Autohide Empty Columns"));
    EXPECT_TRUE(gtk->runUntil([&] { return outline->columnWithIdentifier(QXOutlineColumnPicture) >= 0; }, 5))
        << "the empty picture column did not appear";

    ASSERT_TRUE(openHeaderMenu(*outline));
    EXPECT_FALSE(checked(*window, "Autohide Empty Columns")) << "the menu still shows empty columns hidden";
    EXPECT_TRUE(checked(*window, "Picture"));
    ASSERT_TRUE(chooseOpenMenuEntry(*window, "Picture"));
    EXPECT_TRUE(gtk->runUntil([&] { return outline->columnWithIdentifier(QXOutlineColumnPicture) < 0; }, 5))
        << "Picture did not switch the column off";

    ASSERT_TRUE(openHeaderMenu(*outline));
    EXPECT_FALSE(checked(*window, "Picture")) << "the switched-off column still has its check mark";
    EXPECT_TRUE(checked(*window, "Comment"));
    windowtest::xdotool("key Escape");
    EXPECT_TRUE(gtk->runUntil([&] { return !gtk->screenPointOfOpenMenuEntry(*window, "Picture"); }, 5));
}

// A title typed longer than its column stays on its row's one line, in the outline and in the Gantt task table: the
// row below shows only its own short title.
TEST_F(OutlineGtkTest, ALongTitleIsTruncatedWithinItsRow) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path(), "examples/project.zvd");
    ASSERT_TRUE(controller);
    auto* outline = showLayout(*controller, 3, "ctrl+alt+6");
    ASSERT_TRUE(outline);
    const int64_t title = outline->columnWithIdentifier(QXOutlineColumnTitle);
    int64_t kickOff = -1;
    for (int64_t row = 0; row < outline->numberOfRows(); ++row)
        if (outline->branchAtRow(row)->title() == "Kick-off")
            kickOff = row;
    ASSERT_GE(kickOff, 0);
    ASSERT_EQ(outline->branchAtRow(kickOff + 1)->title(), "Requirements");
    auto* branch = outline->branchAtRow(kickOff);
    // A click selects the row; typing renames it, Return keeps the title.
    const Rect cell = outline->frameOfCellAtColumnRow(title, kickOff);
    ASSERT_TRUE(clickInView(*outline, {cell.midX(), cell.midY()}));
    ASSERT_TRUE(gtk->runUntil([&] { return outline->selectedRow() == kickOff; }, 5));
    const std::string longTitle =
        "Kick-off meeting with every team that takes part in the relaunch, its agenda, minutes and follow-ups";
    ASSERT_TRUE(windowtest::xdotool("type --delay 5 '" + longTitle + "'"));
    ASSERT_TRUE(windowtest::xdotool("key Return"));
    ASSERT_TRUE(gtk->runUntil([&] { return branch->title() == longTitle; }, 10)) << branch->title();

    for (auto [layout, keys] : {std::pair<int, const char*>{3, "ctrl+alt+6"}, {7, "ctrl+alt+8"}}) {
        SCOPED_TRACE(layout);
        auto* view = layout == 3 ? outline : showLayout(*controller, layout, keys);
        ASSERT_TRUE(view);
        const int64_t column = view->columnWithIdentifier(QXOutlineColumnTitle);
        const int64_t row = view->rowForBranch(branch);
        ASSERT_GE(row, 0);
        ASSERT_EQ(view->branchAtRow(row + 1)->title(), "Requirements");
        const Rect own = view->frameOfCellAtColumnRow(column, row);
        const Rect below = view->frameOfCellAtColumnRow(column, row + 1);
        // The right half of each cell: the long title's line reaches it, "Requirements" does not.
        const Rect ownEnd{own.midX(), own.minY(), own.width() / 2 - 2, own.height()};
        const Rect belowEnd{below.midX(), below.minY(), below.width() / 2 - 2, below.height()};
        ASSERT_TRUE(gtk->runUntil([&] { return inkIn(*view, ownEnd) > 20; }, 5))
            << "the long title does not reach the end of its cell";
        EXPECT_EQ(inkIn(*view, belowEnd), 0) << "the long title runs into the row below";
    }
}

// With the outline items in the toolbar, the Outline layout's Indent makes the selected task a subtask of the one
// above it, and Move Up puts it back before that one.
TEST_F(OutlineGtkTest, IndentAndMoveUpFromTheToolbar) {
    PropertyValue::Array items;
    for (const char* identifier : {"QXViews", "QXIndentItem", "QXOutdentItem", "QXMoveupItem", "QXMovedownItem",
                                   Toolbar::FlexibleSpaceItemIdentifier, "QXInspector"})
        items.emplace_back(std::string(identifier));
    UserDefaults::standardUserDefaults().setObjectForKey(
        PropertyValue::Dictionary{{"TB Item Identifiers", PropertyValue(items)}}, OutlineGtkToolbarKey);
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path(), "examples/project.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    ASSERT_TRUE(gtk->screenPointOfToolbarItem(*window, "QXIndentItem")) << "the saved toolbar has no Indent item";
    auto* outline = showLayout(*controller, 3, "ctrl+alt+6");
    ASSERT_TRUE(outline);
    int64_t build = -1;
    for (int64_t row = 0; row < outline->numberOfRows(); ++row)
        if (outline->branchAtRow(row)->title() == "Build")
            build = row;
    ASSERT_GE(build, 0);
    auto* branch = outline->branchAtRow(build);
    const Rect cell = outline->frameOfCellAtColumnRow(outline->columnWithIdentifier(QXOutlineColumnTitle), build);
    ASSERT_TRUE(clickInView(*outline, {cell.maxX() - 10, cell.midY()}));
    ASSERT_TRUE(gtk->runUntil([&] { return outline->selectedRow() == build; }, 5));

    ASSERT_TRUE(clickToolbarItem(*window, "QXIndentItem"));
    ASSERT_TRUE(gtk->runUntil([&] { return branch->parentBranch() && branch->parentBranch()->title() == "Plan"; }, 5))
        << "Indent did not make Build a subtask of Plan";
    const auto siblings = [&] { return branch->parentBranch()->branches(); };
    ASSERT_EQ(siblings().back().get(), branch) << "the indented task is Plan's last subtask";

    ASSERT_TRUE(gtk->runUntil([&] { return outline->selectedRow() == outline->rowForBranch(branch); }, 5));
    ASSERT_TRUE(clickToolbarItem(*window, "QXMoveupItem"));
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            auto list = siblings();
            return list.size() >= 2 && list[list.size() - 2].get() == branch;
        },
        5))
        << "Move Up did not move Build before Requirements";
}

#endif
