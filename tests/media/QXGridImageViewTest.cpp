/*
 * Checks the thumbnail grid and its cells, from the pure layout arithmetic through selection,
 * clicks and drawing to what assistive applications are told. The fixture puts a grid in a scroll
 * view in a window; the grid asks Source for count, pictures and texts, sends its actions to
 * Target, and its selection notifications are counted. Count and cells are taken over in
 * reloadData, so a test that changes the source's count has to reload before it looks. Real mouse
 * events go through the window, with the release queued ahead of the press.
 */
#include "media/QXGridImageView.h"
#include "media/QXThumbnailCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AccessibilityButtonCell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using platform::Rect;
using platform::Size;

namespace {

// The solid blue lets a drawing test tell the picture from the red selection colour and from the
// title.
platform::Image pictureOfSize(double w, double h) {
    return platform::Image::withSize(Size(w, h), false, [](const Rect& r) {
        platform::Graphics::current()->setFillColor(platform::Color::rgb(0, 0, 1));
        platform::Graphics::current()->fillRect(r);
    });
}

// Tests change count and menu directly. The index is part of each title and info text, so a result
// shows which item it came from. Without a menu the grid gets a null pointer.
struct Source : QXGridImageViewDataSource {
    size_t count = 10;
    std::shared_ptr<platform::Menu> menu;
    size_t numberOfItemsGridImageView(QXGridImageView&) override { return count; }
    std::any gridImageViewObjectValueForIndex(QXGridImageView&, size_t) override { return pictureOfSize(20, 10); }
    std::optional<std::string> gridImageViewTitleForIndex(QXGridImageView&, size_t index) override {
        return "Picture " + std::to_string(index);
    }
    std::optional<std::string> gridImageViewInfoForIndex(QXGridImageView&, size_t index) override {
        return "item " + std::to_string(index);
    }
    std::shared_ptr<platform::Menu> gridImageViewMenuForIndex(QXGridImageView&, size_t) override { return menu; }
};

// Writes down the actions in the order they arrive, so a missing, doubled or swapped action shows
// up in one comparison.
struct Target : platform::Responder {
    std::vector<std::string> actions;
    Target() {
        setActionHandler("single:", [this](auto*) { actions.push_back("single"); });
        setActionHandler("double:", [this](auto*) { actions.push_back("double"); });
    }
};

struct GridTest : ::testing::Test {
    // The grid keeps a plain pointer to this, so it is declared before the grid and outlives it.
    Source source;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ScrollView> scroll;
    std::shared_ptr<QXGridImageView> grid;
    std::shared_ptr<Target> target = std::make_shared<Target>();
    int notifications = 0;
    platform::NotificationCenter::Token token{};

    void SetUp() override {
        window = std::make_shared<platform::Window>(Rect(0, 0, 300, 200), platform::Window::Titled);
        scroll = std::make_shared<platform::ScrollView>(Rect(0, 0, 300, 200));
        grid = std::make_shared<QXGridImageView>(Rect(0, 0, 300, 200));
        grid->setDataCell(std::make_shared<QXThumbnailCell>());
        grid->setDataSource(&source);
        grid->setTarget(target);
        grid->setAction("single:");
        grid->setDoubleAction("double:");
        scroll->setDocumentView(grid);
        window->setContentView(scroll);
        // The block holds this, so TearDown has to remove the observer; otherwise the shared
        // centre would keep calling a fixture that is gone.
        token = platform::NotificationCenter::defaultCenter().addObserver(
            this, QXGridImageViewSelectionDidChangeNotification, nullptr, [this](const auto&) { ++notifications; });
    }
    void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserverWithToken(token); }
    void click(platform::Point inGrid, uint64_t modifiers = 0, int64_t count = 1) {
        platform::Point p = grid->convertPointToView(inGrid, nullptr);
        auto& app = platform::Application::shared();
        // The release is posted before the press is sent, because the press may start a tracking
        // loop that waits for it inside sendEvent. The point is given in the grid and converted to
        // the window, as events need it.
        app.postEvent(
            platform::Event::mouseEvent(platform::EventType::LeftMouseUp, p, modifiers, 0, window.get(), count));
        window->sendEvent(
            platform::Event::mouseEvent(platform::EventType::LeftMouseDown, p, modifiers, 0, window.get(), count));
        // An up the grid did not wait for stays out of the next test's tracking loops.
        app.discardEventsMatchingMask(platform::AnyEventMask);
    }
};

} // namespace

// The arguments are width, least height, margin 10, spacing 8, thumb size, item count and whether
// to spread the columns. Columns: (300 - 20 + 8) / 72 = 4. Ten items need 3 rows, so the height is
// 20 + 3 * 64 + 2 * 8 = 228. Item 5 is in the second row and second column, at 10 + 64 + 8 = 82
// both ways.
TEST(GridLayoutTest, ArithmeticFollowsMarginSpacingAndThumbs) {
    auto layout = QXGridImageView::layoutFor(300, 100, 10, 8, Size(64, 64), 10, false);
    EXPECT_EQ(layout.columns, 4);
    EXPECT_EQ(layout.rows, 3);
    EXPECT_EQ(layout.height, 228);
    EXPECT_EQ(layout.rects[5], Rect(82, 82, 64, 64));
    // A taller least height wins over the 228 that the rows need.
    EXPECT_EQ(QXGridImageView::layoutFor(300, 400, 10, 8, Size(64, 64), 10, false).height, 400);
    EXPECT_EQ(QXGridImageView::layoutFor(300, 100, 10, 8, Size(64, 64), 10, true).gap, 8);
    // Spreading shares the room left over between the columns: 310 - 20 - 4 * 64 = 34, and 34 over
    // 3 gaps is cut to 11. At 300 the share is exactly 8.
    EXPECT_EQ(QXGridImageView::layoutFor(310, 100, 10, 8, Size(64, 64), 10, true).gap, 11);
    // Too narrow for even one thumb, yet the column count does not drop below 1.
    EXPECT_EQ(QXGridImageView::layoutFor(30, 100, 10, 8, Size(64, 64), 3, false).columns, 1);
    auto empty = QXGridImageView::layoutFor(300, 0, 10, 8, Size(64, 64), 0, false);
    EXPECT_TRUE(empty.rects.empty());
    // With no rows the formula still takes off one spacing: 20 - 8 = 12.
    EXPECT_EQ(empty.height, 12);
}

TEST_F(GridTest, LaysOutInItsScrollViewAndFindsItems) {
    grid->reloadData();
    EXPECT_EQ(grid->column(), 4);
    EXPECT_EQ(grid->row(), 3);
    EXPECT_EQ(grid->frame().height(), 228);
    // (90, 90) falls in the square of item 5, which starts at (82, 82); (5, 5) is still in the
    // margin.
    EXPECT_EQ(grid->itemIndexAtPoint({90, 90}), 5u);
    EXPECT_EQ(grid->itemIndexAtPoint({5, 5}), QXGridImageView::NoIndex);
    // An index beyond the count gives an empty rectangle, and index 10 of ten items a null cell.
    EXPECT_EQ(grid->rectAtItemIndex(99), Rect());
    EXPECT_EQ(grid->rectAtCell(grid->cellAtIndex(5).get()), grid->rectAtItemIndex(5));
    EXPECT_EQ(grid->cellAtIndex(10), nullptr);
    // Asking twice gives the same cell object, not a new one each time. The raw pointers taken by
    // later tests rely on this.
    EXPECT_EQ(grid->cellAtIndex(3), grid->cellAtIndex(3));
    // The third row starts at 10 + 2 * 72 = 154 and the view is 200 high, so its items are cut off
    // but still count as visible.
    EXPECT_EQ(grid->visibleItemIndexes().size(), 10u);
    EXPECT_EQ(grid->toolTipAtPoint({90, 90}), "item 5");
    // A new thumb size lays out again without a reload: (300 - 20 + 8) / 108 gives 2 columns.
    grid->setThumbSize(Size(100, 100));
    EXPECT_EQ(grid->column(), 2);
}

TEST_F(GridTest, SelectionRulesAndNotifications) {
    grid->reloadData();
    // A reload posts the notification even though nothing is selected yet.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(grid->selectedItem(), QXGridImageView::NoIndex);
    grid->selectItemAtIndex(10); // the count: nothing happens
    EXPECT_EQ(notifications, 1);
    // With single selection the second call replaces the first, leaving 5 alone.
    grid->selectItemAtIndex(3);
    grid->selectItemAtIndex(5);
    EXPECT_EQ(grid->selectedIndexes(), std::set<size_t>{5});
    grid->setAllowsMultipleSelection(true);
    grid->selectItemAtIndex(2);
    EXPECT_EQ(grid->selectedIndexes(), (std::set<size_t>{2, 5}));
    // The answer is 5, although 2 was selected later and comes first in the set.
    EXPECT_EQ(grid->selectedItem(), 5u);
    // Going back to single selection does not keep one of the two selected items; it falls back to
    // item 0.
    grid->setAllowsMultipleSelection(false);
    EXPECT_EQ(grid->selectedIndexes(), std::set<size_t>{0});
    grid->setAllowsEmptySelection(true);
    grid->selectItemAtIndex(QXGridImageView::NoIndex);
    EXPECT_TRUE(grid->selectedIndexes().empty());
    // Forbidding an empty selection takes effect at once and selects an item, without waiting for
    // a click.
    grid->setAllowsEmptySelection(false);
    EXPECT_EQ(grid->numberOfSelectedItems(), 1u);
    // Compared with a count taken just before, as the setters above may have posted notifications
    // of their own.
    const int before = notifications;
    grid->reloadData();
    EXPECT_EQ(notifications, before + 1);
    EXPECT_EQ(grid->selectedIndexes(), std::set<size_t>{0});
}

TEST_F(GridTest, ClicksSelectAndSendActions) {
    grid->reloadData();
    grid->setAllowsEmptySelection(true);
    click({90, 90});
    EXPECT_EQ(grid->selectedIndexes(), std::set<size_t>{5});
    // A press with click count 2 sends the double action alone, without another single.
    click({90, 90}, 0, 2);
    click({2, 2}); // empty space: deselects and still sends the action
    EXPECT_TRUE(grid->selectedIndexes().empty());
    EXPECT_EQ(target->actions, (std::vector<std::string>{"single", "double", "single"}));
    target->actions.clear();
    // With Control held, a single click asks for a menu and sends no action, but a double click
    // still sends its own.
    click({90, 90}, platform::ControlKeyMask); // no menu: nothing
    click({90, 90}, platform::ControlKeyMask, 2);
    EXPECT_EQ(target->actions, std::vector<std::string>{"double"});
    // A context menu's chosen item sends its action.
    source.menu = std::make_shared<platform::Menu>("menu");
    auto item = source.menu->addItemWithTitle("Single", "single:");
    item->setTarget(target);
    // Stands in for the user and picks the entry at index 0. It is set on the shared application
    // and has to be cleared after the click, or later tests would inherit it.
    platform::Application::shared().setMenuResponder([](const platform::Menu&) { return 0; });
    click({90, 90}, platform::ControlKeyMask);
    platform::Application::shared().setMenuResponder(nullptr);
    EXPECT_EQ(target->actions, (std::vector<std::string>{"double", "single"}));
}

TEST(ThumbnailCellTest, GeometryOfPictureTitleAndDragImage) {
    QXThumbnailCell cell;
    cell.setImage(pictureOfSize(200, 100));
    // Six points come off each side, 56 - 12 = 44, and the picture keeps its 2 to 1 shape: 44 by
    // 22.
    EXPECT_EQ(cell.imageSizeForCellSize(Size(56, 56)), Size(44, 22));
    // In a frame of 64 the picture starts 10 points in and is 44 wide; its height of 22 is
    // centred, (64 - 22) / 2 = 21.
    EXPECT_EQ(cell.imageFrameWithFrame(Rect(0, 0, 64, 64)), Rect(10, 21, 44, 22));
    // A frame of 8 has no room for the margins and comes back unchanged.
    EXPECT_EQ(cell.imageFrameWithFrame(Rect(0, 0, 8, 100)), Rect(0, 0, 8, 100));
    EXPECT_EQ(QXThumbnailCell::titleFrameWithFrame(Rect(5, 7, 96, 120)), Rect(5, 105, 96, 23));
    cell.setImage(pictureOfSize(16, 16));
    // Small pictures are enlarged as well: 16 by 16 fills the 44 by 44.
    EXPECT_EQ(cell.imageSizeForCellSize(Size(56, 56)), Size(44, 44));
    auto drag = cell.dragImageWithFrame(Rect(0, 0, 64, 64));
    ASSERT_TRUE(drag);
    // The drag image has the size of the scaled picture, not of the cell, and is drawn half
    // transparent.
    EXPECT_EQ(drag->size(), Size(44, 44));
    EXPECT_NEAR(drag->representations().front()->colorAtPixel(20, 20).alphaComponent(), 0.5, 0.02);
    cell.setLinkMarker(true);
    cell.setDrawsImageBackground(true);
    auto copy = std::dynamic_pointer_cast<QXThumbnailCell>(cell.copy());
    EXPECT_TRUE(copy->linkMarker());
    EXPECT_TRUE(copy->drawsImageBackground());
    EXPECT_TRUE(copy->markerImage().has_value());
    // Without a picture there is nothing to drag, and the optional is empty.
    QXThumbnailCell empty;
    EXPECT_FALSE(empty.dragImageWithFrame(Rect(0, 0, 64, 64)));
}

TEST(ThumbnailCellTest, DrawsPictureOutlineAndTitle) {
    QXThumbnailCell cell;
    cell.setImage(pictureOfSize(20, 20));
    cell.setHighlighted(true);
    cell.setSelectionColor(platform::Color::rgb(1, 0, 0));
    cell.setTitle("Star");
    // The cell draws into a view with y growing downwards, so the title lies at the high pixel
    // rows, below the picture.
    platform::View flipped(Rect(0, 0, 64, 84));
    flipped.setFlipped(true);
    auto image = platform::Image::withSize(Size(64, 84), true,
                                           [&](const Rect&) { cell.drawWithFrame(Rect(0, 0, 64, 84), flipped); });
    auto rep = image.representations().front();
    auto blue = rep->colorAtPixel(32, 30);
    EXPECT_GT(blue.blueComponent(), 0.9);
    auto outline = rep->colorAtPixel(8, 30); // the picture frame grown by 3 (picture at x 10)
    EXPECT_GT(outline.redComponent(), 0.9);
    // Glyph shapes depend on the font, so one clearly opaque pixel anywhere in the title's area is
    // enough.
    bool title = false;
    for (int x = 10; x < 54; ++x)
        for (int y = 68; y < 84; ++y)
            title |= rep->colorAtPixel(x, y).alphaComponent() > 0.5;
    EXPECT_TRUE(title);
}

// Accessibility: the grid and its thumbnails as assistive applications see them.
namespace {

// The narrower grid gives (240 - 20 + 8) / 72 = 3 columns. With seven items the last row holds a
// single thumbnail, which makes a mix-up of rows and columns easier to see.
struct GridAccessibilityTest : GridTest {
    void SetUp() override {
        GridTest::SetUp();
        // 240 points wide: three columns of 64-point thumbnails; the window sits away from the screen's origin.
        window->setFrame(Rect(100, 50, 240, 200));
        scroll->setFrame(Rect(0, 0, 240, 200));
        source.count = 7;
        grid->reloadData();
    }
    // The pointer does not own the cell; it is good for as long as the grid keeps that cell. A
    // cell that is no accessibility element gives null.
    platform::AccessibilityElement* element(size_t index) {
        return dynamic_cast<platform::AccessibilityElement*>(grid->cellAtIndex(index).get());
    }
    platform::AccessibilityValue value(platform::AccessibilityElement* e, const char* attribute) {
        return e->accessibilityAttributeValue(attribute);
    }
    // The screen point at a point of the grid.
    platform::Point onScreen(platform::Point inGrid) {
        // Two steps: from the grid to the window, then from the window to the screen, which adds
        // the window's origin of (100, 50).
        return window->convertPointToScreen(grid->convertPointToView(inGrid, nullptr));
    }
};

} // namespace

TEST_F(GridAccessibilityTest, IsAGridOfItsThumbnailsOrderedByRow) {
    using namespace platform;
    EXPECT_FALSE(grid->accessibilityIsIgnored());
    EXPECT_EQ(value(grid.get(), AccessibilityRoleAttribute).stringValue(), AccessibilityGridRole);
    EXPECT_EQ(value(grid.get(), AccessibilityDescriptionAttribute).stringValue(), "Grid");
    EXPECT_EQ(grid->accessibilityLabel(), "Grid");
    EXPECT_EQ(value(grid.get(), AccessibilityColumnCountAttribute).integerValue(), 3);
    // Seven items in rows of three need three rows.
    EXPECT_EQ(value(grid.get(), AccessibilityRowCountAttribute).integerValue(), 3);
    EXPECT_TRUE(value(grid.get(), AccessibilityOrderedByRowAttribute).boolValue());
    EXPECT_TRUE(value(grid.get(), AccessibilityEnabledAttribute).boolValue());
    // The parent is the window although a scroll view lies between them: the scroll view does not
    // show up in the tree, as the description below confirms.
    EXPECT_EQ(value(grid.get(), AccessibilityParentAttribute).elementValue(), window.get());
    EXPECT_EQ(value(grid.get(), AccessibilityWindowAttribute).elementValue(), window.get());
    EXPECT_TRUE(value(grid.get(), AccessibilitySubroleAttribute).isNull()) << "not among its names";

    const auto children = grid->accessibilityChildElements();
    ASSERT_EQ(children.size(), 7u);
    EXPECT_EQ(grid->accessibilityIndexOfChild(children[4]), 4);
    EXPECT_EQ(AccessibilityTreeDescription(window.get()),
              "AXWindow [window]\n"
              "  AXGrid [grid]\n"
              "    AXLayoutItem \"Picture 0\" [layout item]\n    AXLayoutItem \"Picture 1\" [layout item]\n"
              "    AXLayoutItem \"Picture 2\" [layout item]\n    AXLayoutItem \"Picture 3\" [layout item]\n"
              "    AXLayoutItem \"Picture 4\" [layout item]\n    AXLayoutItem \"Picture 5\" [layout item]\n"
              "    AXLayoutItem \"Picture 6\" [layout item]\n");

    // A thumbnail: a layout item of the grid with no value of its own.
    auto* thumb = children[4];
    EXPECT_EQ(value(thumb, AccessibilityParentAttribute).elementValue(), grid.get());
    EXPECT_EQ(value(thumb, AccessibilityWindowAttribute).elementValue(), window.get());
    EXPECT_TRUE(value(thumb, AccessibilityEnabledAttribute).boolValue());
    EXPECT_TRUE(value(thumb, AccessibilityValueAttribute).isNull());
    EXPECT_EQ(thumb->accessibilityActionNames(), std::vector<std::string>{AccessibilityPressAction});
    const auto names = thumb->accessibilityAttributeNames();
    // Each name has to appear exactly once, so a name listed by both a base class and the cell
    // would fail here.
    for (const char* name : {AccessibilityRoleAttribute, AccessibilityTitleAttribute, AccessibilityPositionAttribute,
                             AccessibilitySizeAttribute, AccessibilityFocusedAttribute})
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string(name)), 1) << name;

    // Visible and selected children follow the scroll position and the selection.
    source.count = 12; // four rows: the last lies below the visible part
    grid->reloadData();
    EXPECT_EQ(value(grid.get(), AccessibilityVisibleChildrenAttribute).elementsValue().size(), 9u);
    grid->selectItemAtIndex(7);
    EXPECT_EQ(value(grid.get(), AccessibilitySelectedChildrenAttribute).elementsValue(),
              AccessibilityElementList{element(7)});
}

TEST_F(GridAccessibilityTest, ThumbnailsArePlacedOnScreenAndSizedInTheWindow) {
    using namespace platform;
    const Rect rect = grid->rectAtItemIndex(4); // second row, second column
    EXPECT_EQ(rect, Rect(82, 82, 64, 64));
    auto* thumb = element(4);
    // Accessibility positions name the lower left corner in screen points. The thumbnail ends at
    // 82 + 64 = 146 below the top of the grid.
    const Point position = value(thumb, AccessibilityPositionAttribute).pointValue();
    // The window shows the grid's top: the thumbnail's lower left corner is 200 − 146 points up in the window.
    EXPECT_EQ(position, Point(100 + 82, 50 + 54));
    EXPECT_EQ(value(thumb, AccessibilitySizeAttribute).sizeValue(), Size(64, 64));

    // Hit tests take screen points: a thumbnail's middle answers it, the gap between thumbnails the grid.
    struct Case {
        Point inGrid;
        AccessibilityElement* expected;
    } cases[] = {
        {{114, 114}, thumb}, {{20, 20}, element(0)}, {{78, 114}, grid.get()}, {{5, 5}, grid.get()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid->accessibilityHitTest(onScreen(c.inGrid)), c.expected) << c.inGrid.x << "," << c.inGrid.y;
    // Asked at the window, the same point is passed down to the thumbnail.
    EXPECT_EQ(window->accessibilityHitTest(onScreen({114, 114})), thumb);

    // Outside a window a thumbnail still has its size, at the zero point.
    auto lone = std::make_shared<QXGridImageView>(Rect(0, 0, 240, 200));
    lone->setDataCell(std::make_shared<QXThumbnailCell>());
    lone->setDataSource(&source);
    lone->reloadData();
    auto* loneThumb = dynamic_cast<AccessibilityElement*>(lone->cellAtIndex(0).get());
    EXPECT_EQ(value(loneThumb, AccessibilityPositionAttribute).pointValue(), Point());
    EXPECT_EQ(value(loneThumb, AccessibilitySizeAttribute).sizeValue(), Size(64, 64));
    // A thumbnail cell outside any grid has neither.
    QXThumbnailCell plain;
    EXPECT_TRUE(value(&plain, AccessibilityPositionAttribute).isNull());
    EXPECT_TRUE(value(&plain, AccessibilityParentAttribute).isNull());
}

TEST_F(GridAccessibilityTest, PressingAThumbnailDoesWhatAClickDoes) {
    using namespace platform;
    // Needed so that the selection can be cleared before the click and again before the press.
    grid->setAllowsEmptySelection(true);
    grid->selectItemAtIndex(QXGridImageView::NoIndex);
    click({114, 114});
    // What the click did is kept as the measure; selection and actions are then cleared, so the
    // press has to bring about the same state by itself.
    const auto clickedSelection = grid->selectedIndexes();
    const auto clickedActions = target->actions;
    grid->selectItemAtIndex(QXGridImageView::NoIndex);
    target->actions.clear();

    element(4)->accessibilityPerformAction(AccessibilityPressAction);
    EXPECT_EQ(grid->selectedIndexes(), clickedSelection);
    EXPECT_EQ(target->actions, clickedActions);
    // Also compared with a fixed list: two runs that both sent nothing would otherwise pass as
    // equal.
    EXPECT_EQ(target->actions, std::vector<std::string>{"single"});

    // Other actions do nothing; a cell's own action goes to its own target with the cell as sender.
    element(2)->accessibilityPerformAction("AXShowMenu");
    EXPECT_EQ(grid->selectedIndexes(), std::set<size_t>{4});
    auto own = grid->cellAtIndex(2);
    // With an action of its own, cell 2 is still selected by the press but sends "double" in place
    // of the grid's "single"; the list shows no second "single".
    own->setAction("double:");
    own->setTarget(target);
    element(2)->accessibilityPerformAction(AccessibilityPressAction);
    EXPECT_EQ(grid->selectedIndexes(), std::set<size_t>{2});
    EXPECT_EQ(target->actions, (std::vector<std::string>{"single", "double"}));
}
