// The outline layouts in a real GTK window on a virtual X display under a window manager (run by run-under-xvfb.sh
// with PLEXMORA_WM=openbox): the column header's menu, long titles in the outline and the Gantt task table, and the
// outline items of the toolbar, each reached with real clicks and keys.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "model/QXBranchNode.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TableHeaderView.h"
#include "platform/ui/Toolbar.h"
#include "views/QXOutlineMapView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

using namespace platform;

namespace {

constexpr const char* OutlineGtkToolbarKey = "NSToolbar Configuration QXToolbar";

// How many pixels of a rectangle of a picture (x and y from its top left corner) differ clearly from the colour most
// of them have: text or a mark drawn there on whatever background. -1 for an empty rectangle.
int inkOf(const BitmapImageRep& screen, int left, int top, int right, int bottom) {
    std::map<uint32_t, int> counts;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ++counts[screen.pixelValue(x, y)];
    if (counts.empty())
        return -1;
    const uint32_t common =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    auto channel = [](uint32_t word, int shift) { return int((word >> shift) & 0xFF); };
    int ink = 0;
    for (const auto& [value, count] : counts) {
        const int difference = std::max({std::abs(channel(value, 16) - channel(common, 16)),
                                         std::abs(channel(value, 8) - channel(common, 8)),
                                         std::abs(channel(value, 0) - channel(common, 0))});
        if (difference > 80)
            ink += count;
    }
    return ink;
}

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
        testsupport::xdotool(std::string("key ") + keys);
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
    // Whether the menu open over the window shows a check mark before the entry, on a picture of the screen: ink
    // (dark or greyed, on the row's own background, highlighted or not) in the column left of its title. None while
    // the entry's title is not painted yet.
    std::optional<bool> checked(Window& window, const BitmapImageRep& screen, const std::string& title) {
        auto entry = gtk->screenRectOfOpenMenuEntry(window, title);
        auto origin = gtk->screenPointOfWindowPoint(window, {0, window.frame().height()});
        if (!entry || !origin)
            return std::nullopt;
        auto ink = [&](double left, double right) {
            return inkOf(screen, int(left - origin->x), int(entry->minY() - origin->y), int(right - origin->x),
                         int(entry->maxY() - origin->y));
        };
        if (ink(entry->minX(), entry->maxX()) < 10)
            return std::nullopt;
        return ink(entry->minX() - 30, entry->minX() - 4) > 6;
    }
    // Right-clicks the title column's header and, while its menu runs (a loop of its own, so a timer acts on it),
    // reads which of `titles` have a check mark once the menu is painted and in place, then chooses `choice` with
    // the pointer (none: Escape). The marks read; none when the menu did not open or did not close.
    std::optional<std::map<std::string, bool>> useHeaderMenu(QXOutlineMapView& outline,
                                                             const std::vector<std::string>& titles,
                                                             const std::string& choice) {
        Window& window = *outline.window();
        const std::string& target = choice.empty() ? titles.front() : choice;
        std::map<std::string, bool> marks;
        std::optional<Point> shown;
        bool acted = false, gaveUp = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        auto timer = Timer::scheduledTimer(0.05, true, [&](Timer&) {
            auto at = gtk->screenPointOfOpenMenuEntry(window, target);
            const bool still = at && shown && *at == *shown;
            shown = at;
            // A menu never read is closed all the same, so that its loop ends.
            if (at && !acted && !gaveUp && std::chrono::steady_clock::now() > deadline)
                gaveUp = testsupport::xdotool("key Escape");
            if (acted || gaveUp || !still)
                return;
            auto screen = gtk->captureContent(window);
            if (!screen)
                return;
            std::map<std::string, bool> read;
            for (const auto& title : titles) {
                auto mark = checked(window, *screen, title);
                if (!mark)
                    return;
                read[title] = *mark;
            }
            marks = read;
            acted = choice.empty() ? testsupport::xdotool("key Escape") : clickOnScreen(*at);
        });
        const bool closed =
            clickInView(*outline.headerView(), titleHeader(outline), 3) &&
            gtk->runUntil([&] { return (acted || gaveUp) && !gtk->screenPointOfOpenMenuEntry(window, target); }, uitest::hangBound);
        timer->invalidate();
        if (!closed || !acted)
            return std::nullopt;
        return marks;
    }
    // How many pixels of a rectangle of a view differ clearly from the colour most of them have (text drawn there).
    int inkIn(View& view, const Rect& rect) {
        auto* window = view.window();
        auto screen = window ? gtk->captureContent(*window) : nullptr;
        if (!screen)
            return -1;
        const Rect inWindow = view.convertRectToView(rect, nullptr);
        const double height = window->frame().height();
        return inkOf(*screen, int(inWindow.minX()) + 1, int(height - inWindow.maxY()) + 1, int(inWindow.maxX()) - 1,
                       int(height - inWindow.minY()) - 1);
    }
};

} // namespace

// The header's menu, opened with a right click, switches columns: Autohide Empty Columns brings the empty picture
// column in, Picture takes it out again, and each time the menu opens its check marks show what is on.
TEST_F(OutlineGtkTest, TheHeaderMenuSwitchesColumnsAndShowsWhichAreOn) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path(), "examples/project.zvd");
    ASSERT_TRUE(controller);
    auto* outline = showLayout(*controller, 3, "ctrl+alt+6");
    ASSERT_TRUE(outline) << "Ctrl+Alt+6 did not show the outline";
    ASSERT_EQ(outline->columnWithIdentifier(QXOutlineColumnPicture), -1) << "the map has no pictures";
    const std::vector<std::string> titles{"Autohide Empty Columns", "Picture", "Comment"};

    auto marks = useHeaderMenu(*outline, titles, "Autohide Empty Columns");
    ASSERT_TRUE(marks) << "no menu on the header, or a click on its entry did not close it";
    EXPECT_TRUE((*marks)["Autohide Empty Columns"]);
    EXPECT_TRUE((*marks)["Picture"]) << "the picture column is on, only hidden for being empty";
    EXPECT_TRUE(gtk->runUntil([&] { return outline->columnWithIdentifier(QXOutlineColumnPicture) >= 0; }, uitest::hangBound))
        << "the empty picture column did not appear";

    marks = useHeaderMenu(*outline, titles, "Picture");
    ASSERT_TRUE(marks);
    EXPECT_FALSE((*marks)["Autohide Empty Columns"]) << "the menu still shows empty columns hidden";
    EXPECT_TRUE((*marks)["Picture"]);
    EXPECT_TRUE(gtk->runUntil([&] { return outline->columnWithIdentifier(QXOutlineColumnPicture) < 0; }, uitest::hangBound))
        << "Picture did not switch the column off";

    marks = useHeaderMenu(*outline, titles, "");
    ASSERT_TRUE(marks) << "Escape did not close the menu";
    EXPECT_FALSE((*marks)["Picture"]) << "the switched-off column still has its check mark";
    EXPECT_TRUE((*marks)["Comment"]);
}

// A title typed longer than its column stays on its row's one line, in the outline and in the Gantt task table: the
// row below shows only its own short title.
TEST_F(OutlineGtkTest, ALongTitleIsTruncatedWithinItsRow) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path(), "examples/project.zvd");
    ASSERT_TRUE(controller);
    const std::vector<std::pair<int, const char*>> layouts{{7, "ctrl+alt+8"}, {3, "ctrl+alt+6"}};
    // The start of the title cell of the row below Kick-off as the layout shows it (within the view's visible part),
    // and the ink it holds before Kick-off gets its long title: its own title alone. A new outline fits its columns
    // to their contents a moment after it shows them, so the title column may narrow from 300 to 150 between the two
    // looks: the part looked at is one the narrow column has too (150 less the indentation), wide enough for the title.
    auto rowBelow = [&](QXOutlineMapView& view) -> std::optional<Rect> {
        for (int64_t row = 0; row + 1 < view.numberOfRows(); ++row)
            if (view.branchAtRow(row)->title().rfind("Kick-off", 0) == 0) {
                EXPECT_EQ(view.branchAtRow(row + 1)->title(), "Requirements");
                Rect cell = view.frameOfCellAtColumnRow(view.columnWithIdentifier(QXOutlineColumnTitle), row + 1)
                                .intersection(view.visibleRect())
                                .insetBy(1, 0);
                cell.size.width = std::min(cell.width(), 96.0);
                return cell;
            }
        return std::nullopt;
    };
    std::map<int, int> inkBelow;
    QXOutlineMapView* outline = nullptr;
    for (auto [layout, keys] : layouts) {
        SCOPED_TRACE(layout);
        outline = showLayout(*controller, layout, keys);
        ASSERT_TRUE(outline);
        auto below = rowBelow(*outline);
        ASSERT_TRUE(below);
        ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *outline->window()));
        inkBelow[layout] = inkIn(*outline, *below);
        ASSERT_GT(inkBelow[layout], 20) << "no title seen in the row below";
    }
    const int64_t title = outline->columnWithIdentifier(QXOutlineColumnTitle);
    int64_t kickOff = -1;
    for (int64_t row = 0; row < outline->numberOfRows(); ++row)
        if (outline->branchAtRow(row)->title() == "Kick-off")
            kickOff = row;
    ASSERT_GE(kickOff, 0);
    auto* branch = outline->branchAtRow(kickOff);
    // A click selects the row; typing renames it, Return keeps the title.
    const Rect cell = outline->frameOfCellAtColumnRow(title, kickOff);
    ASSERT_TRUE(clickInView(*outline, {cell.midX(), cell.midY()}));
    ASSERT_TRUE(gtk->runUntil([&] { return outline->selectedRow() == kickOff; }, uitest::hangBound));
    const std::string longTitle =
        "Kick-off meeting with every team that takes part in the relaunch, its agenda, minutes and follow-ups";
    ASSERT_TRUE(testsupport::xdotool("type --delay 5 '" + longTitle + "'"));
    ASSERT_TRUE(testsupport::xdotool("key Return"));
    ASSERT_TRUE(gtk->runUntil([&] { return branch->title() == longTitle; }, uitest::hangBound)) << branch->title();

    for (auto [layout, keys] : {std::pair<int, const char*>{3, "ctrl+alt+6"}, {7, "ctrl+alt+8"}}) {
        SCOPED_TRACE(layout);
        auto* view = layout == 3 ? outline : showLayout(*controller, layout, keys);
        ASSERT_TRUE(view);
        const int64_t column = view->columnWithIdentifier(QXOutlineColumnTitle);
        const int64_t row = view->rowForBranch(branch);
        ASSERT_GE(row, 0);
        const Rect own = view->frameOfCellAtColumnRow(column, row).intersection(view->visibleRect());
        // The right half of the title's cell: the long title's line reaches it.
        const Rect ownEnd{own.midX(), own.minY(), own.width() / 2 - 2, own.height()};
        ASSERT_TRUE(gtk->runUntil([&] { return inkIn(*view, ownEnd) > 20; }, uitest::hangBound))
            << "the long title does not reach the end of its cell";
        auto below = rowBelow(*view);
        ASSERT_TRUE(below);
        // Once the edit has ended and the view has settled, the row below shows its own title alone.
        int seen = -1;
        EXPECT_TRUE(gtk->runUntil([&, layout = layout] { return (seen = inkIn(*view, *below)) == inkBelow[layout]; }, uitest::hangBound))
            << "the long title runs into the row below: ink " << seen << " against " << inkBelow[layout];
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
    ASSERT_TRUE(gtk->runUntil([&] { return outline->selectedRow() == build; }, uitest::hangBound));

    ASSERT_TRUE(clickToolbarItem(*window, "QXIndentItem"));
    ASSERT_TRUE(gtk->runUntil([&] { return branch->parentBranch() && branch->parentBranch()->title() == "Plan"; }, uitest::hangBound))
        << "Indent did not make Build a subtask of Plan";
    const auto siblings = [&] { return branch->parentBranch()->branches(); };
    ASSERT_EQ(siblings().back().get(), branch) << "the indented task is Plan's last subtask";

    ASSERT_TRUE(gtk->runUntil([&] { return outline->selectedRow() == outline->rowForBranch(branch); }, uitest::hangBound));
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
