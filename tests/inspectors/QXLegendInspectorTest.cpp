/*
 * Checks where the legend window sits on the screen and how it is edited and printed. The first
 * tests call static geometry functions with plain rectangles and need no window. The others run a
 * legend against a LegendWindow, whose area they move or resize before asking for the position
 * again through show() or adjustForHost(). Screen coordinates grow upwards, so the top border of
 * an area is its origin's y plus its height.
 */
#include "InspectorTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXIconsInspector.h"
#include "inspectors/QXLegendInspector.h"
#include "model/QXLegendNode.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

namespace {

using L = QXLegendInspector;

// A window over a real document whose work area is a fixed rectangle of the screen.
class LegendWindow : public TestWindow {
public:
    platform::Rect area{100, 100, 800, 600};
    platform::Rect workAreaScreenRect() override { return area; }
};

class QXLegendInspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.root("Root");
        window.window = std::make_shared<platform::Window>(platform::Rect{90, 90, 820, 640}, platform::Window::Titled);
        legend->setController(&window);
    }
    // The legend is hidden while it still has its controller. The run loop is drained last, so
    // that work queued by the test runs while the window member still exists.
    void TearDown() override {
        legend->hide();
        legend->setController(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }
    // Each item goes in at index i, which is the end of the list on a document without legend
    // items, so "Item 0" is the first row.
    void addItems(int count) {
        for (int i = 0; i < count; ++i)
            window.document->addLegendItemWithTypeToIndex(QXLegendNode::QXLegendNodeColor, size_t(i))
                ->setLabel("Item " + std::to_string(i));
    }

    LegendWindow window;
    // The legend comes from a static function, so this pointer need not be its only owner. That is
    // why TearDown() takes the controller away and does not count on the legend ending with the
    // test.
    std::shared_ptr<QXLegendInspector> legend = QXLegendInspector::legendInspector();
};

// Values are cut to whole numbers, so a difference of less than a point can go unseen in the
// comparisons that use this text.
std::string text(const platform::Rect& r) {
    return std::to_string(int(r.origin.x)) + "," + std::to_string(int(r.origin.y)) + " " +
           std::to_string(int(r.width())) + "x" + std::to_string(int(r.height()));
}

} // namespace

TEST(QXLegendGeometry, FramesAreClampedIntoTheWorkAreaWithoutChangingTheirSize) {
    const platform::Rect host{100, 100, 800, 600};
    struct Case {
        platform::Rect frame;
        int64_t sticky;
        const char* expected;
    };
    // The area spans 100 to 900 across and 100 to 700 upwards. A 200x120 frame can therefore start
    // no further right than 900 - 200 = 700 and no higher than 700 - 120 = 580. A frame larger
    // than the area cannot fit and is put at the area's origin. A sticky flag moves the frame to
    // its border even if it was already inside.
    const std::vector<Case> cases{
        {{300, 300, 200, 120}, 0, "300,300 200x120"},                         // inside: unchanged
        {{50, 650, 200, 120}, 0, "100,580 200x120"},                          // beyond the top-left corner
        {{850, 40, 200, 120}, 0, "700,100 200x120"},                          // beyond the bottom-right corner
        {{0, 0, 1000, 800}, 0, "100,100 1000x800"},                           // larger than the area: size kept
        {{300, 300, 200, 120}, L::StickyRight, "700,300 200x120"},            // pushed to the right border
        {{300, 300, 200, 120}, L::StickyTop | L::StickyLeft, "100,580 200x120"},
        {{300, 300, 200, 120}, L::StickyBottom, "300,100 200x120"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(text(L::adaptFrame(test.frame, host, test.sticky)), test.expected) << text(test.frame);
}

// The reverse of adaptFrame(): a frame at y 580 with height 120 ends at 700, the top of the area,
// and so counts as touching it. A frame that fills the area touches all four borders.
TEST(QXLegendGeometry, StickyFlagsNameTheBordersTheFrameTouches) {
    const platform::Rect host{100, 100, 800, 600};
    const std::vector<std::pair<platform::Rect, int64_t>> cases{
        {{300, 300, 200, 120}, 0},
        {{700, 300, 200, 120}, L::StickyRight},
        {{100, 580, 200, 120}, L::StickyTop | L::StickyLeft},
        {{700, 100, 200, 120}, L::StickyRight | L::StickyBottom},
        {{100, 100, 800, 600}, L::StickyTop | L::StickyRight | L::StickyBottom | L::StickyLeft},
    };
    for (const auto& [frame, flags] : cases)
        EXPECT_EQ(L::stickyFlags(frame, host), flags) << text(frame);
}

// The widest text decides: 300.4 gives 306, a whole number with some room to spare. Narrow texts
// and an empty list both fall back to 150.
TEST(QXLegendGeometry, DescriptionColumnIsAtLeast150Wide) {
    EXPECT_EQ(L::descriptionWidth({90, 40, 12}), 150);
    EXPECT_EQ(L::descriptionWidth({90, 300.4}), 306);
    EXPECT_EQ(L::descriptionWidth({}), 150);
}

TEST_F(QXLegendInspectorTest, ShownAtTheTopLeftFirstThenWhereItWasLeft) {
    addItems(2);
    legend->show();
    ASSERT_TRUE(legend->isVisible());
    const auto frame = legend->legendWindow()->frame();
    EXPECT_EQ(frame.origin.x, 100);
    EXPECT_EQ(frame.origin.y + frame.height(), 700);
    EXPECT_EQ(legend->stickyBorders(), L::StickyTop | L::StickyLeft);

    // The origin is relative to the work area, not to the screen. With the area at 50,50 the
    // legend comes back at 50 + 200 = 250 and 50 + 150 = 200.
    legend->setOrigin({200, 150});
    legend->hide();
    EXPECT_FALSE(legend->isVisible());
    window.area = {50, 50, 800, 600}; // the work area moved with its window
    legend->show();
    EXPECT_EQ(legend->legendWindow()->frame().origin.x, 250);
    EXPECT_EQ(legend->legendWindow()->frame().origin.y, 200);
}

TEST_F(QXLegendInspectorTest, ALegendAgainstTheRightBorderFollowsItTheMiddleStays) {
    addItems(1);
    legend->show();
    const double width = legend->legendWindow()->frame().width();
    // The point lies far beyond the right border at 900, so the drag is clamped there. After
    // endDrag() the legend counts as sticking to that border and moves with it to 1100.
    legend->dragToScreenPoint({2000, 300}, {0, 0});
    legend->endDrag();
    EXPECT_EQ(legend->legendWindow()->frame().origin.x, 900 - width);
    EXPECT_TRUE(legend->stickyBorders() & L::StickyRight);
    window.area = {100, 100, 1000, 600};
    legend->adjustForHost();
    EXPECT_EQ(legend->legendWindow()->frame().origin.x, 1100 - width);

    // Dropped clear of the borders, the legend has no sticky flags, and widening the area leaves
    // its x at 400.
    legend->dragToScreenPoint({400, 300}, {0, 0});
    legend->endDrag();
    EXPECT_EQ(legend->stickyBorders(), 0);
    window.area = {100, 100, 1200, 600};
    legend->adjustForHost();
    EXPECT_EQ(legend->legendWindow()->frame().origin.x, 400);
}

TEST_F(QXLegendInspectorTest, EditModeShowsTheFooterAndAddingAnIconItemOpensTheIconsPopover) {
    addItems(5);
    legend->show();
    EXPECT_EQ(legend->footerView()->superview(), nullptr);
    legend->legendMouseEntered();
    EXPECT_EQ(legend->viewMode(), L::EditMode);
    EXPECT_NE(legend->footerView()->superview(), nullptr);
    EXPECT_NE(legend->hideButton()->superview(), nullptr);
    legend->legendMouseExited();
    EXPECT_EQ(legend->viewMode(), L::DisplayMode);

    // The mouse has to enter again, because leaving put the legend back into display mode.
    legend->legendMouseEntered();
    // addItem() takes the type of the new item from this stored setting; 2 gives an icon item.
    // With row 3 selected the item goes in right after it, at index 4.
    platform::UserDefaults::standardUserDefaults().setIntegerForKey(2, "QXLegendCurrentTypeItem");
    legend->table()->selectRowIndexes({3}, false);
    legend->addItem();
    const auto items = window.document->legend();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[4]->type(), QXLegendNode::QXLegendNodeIcon);
    EXPECT_EQ(legend->selectedLegendItems(), std::vector<std::shared_ptr<QXLegendNode>>{items[4]});
    ASSERT_TRUE(legend->iconsPopover());
    EXPECT_TRUE(legend->iconsPopover()->isActive());
    EXPECT_EQ(legend->iconsPopover()->iconsInspector()->selection()->firstNode(), items[4]);

    // The table's selection becomes the map's, and removing takes the selected rows away.
    legend->table()->selectRowIndexes({0, 1}, false);
    EXPECT_TRUE(legend->delButton()->isEnabled());
    // Both selected rows go, which leaves 6 - 2 = 4 items.
    legend->delItem();
    EXPECT_EQ(window.document->legend().size(), 4u);
}

TEST_F(QXLegendInspectorTest, PrintPictureIsTwiceTheLegendAndTheWindowReturnsToDisplay) {
    addItems(3);
    legend->show();
    // The size is read before the picture is made, so the comparison is with the legend as it
    // stood on the screen.
    const auto size = legend->inspectorView()->bounds().size;
    auto picture = legend->printRepresentation();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size().width, size.width * 2);
    EXPECT_EQ(picture->size().height, size.height * 2);
    EXPECT_EQ(legend->viewMode(), L::DisplayMode);

    window.layout = 3;
    EXPECT_FALSE(legend->isApplicable());
    window.layout = 9;
    EXPECT_FALSE(legend->isApplicable());
}
