/*
 * Places groups, bars, pages and level lists with fixed sizes and compares the resulting frames
 * with positions worked out by hand. Each test makes its objects through one manager, sets frames
 * and limits, calls autoPositionChildItems, and then reads frames back; nothing is positioned
 * before that call. Groups have two modes: a grid of equal cells, and a flow in which items keep
 * their own widths within the limits.
 */
#include "HTMLExportTestSupport.h"

#include "htmlexport/QXBarDef.h"
#include "htmlexport/QXContentAreaDef.h"
#include "htmlexport/QXLevelListDef.h"
#include "htmlexport/QXLinkDef.h"
#include "htmlexport/QXPageDef.h"
#include "htmlexport/QXPageItemGroupDef.h"

#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

namespace {

struct LayoutTest : ::testing::Test {
    std::shared_ptr<QXPersistentObjectManager> pom = QXPageDefinitionGenerator::newTemplateManager();

    // Gives null if the label creates an object that is not a T, so label and type have to be
    // changed together.
    template <typename T> std::shared_ptr<T> make(const char* label) {
        return std::dynamic_pointer_cast<T>(pom->createObjectWithStorageLabel(label, std::nullopt));
    }

    // A group of items of the given widths (and height 10) placed in a bar.
    std::shared_ptr<QXPageItemGroupDef> group(double width, std::vector<int> widths, bool grid, int gapX, int gapY,
                                              int minW, int maxW, int alignment, std::shared_ptr<QXBarDef>* holder = nullptr) {
        auto bar = make<QXBarDef>("CBarDef");
        bar->setFrame({0, 0, 640, 100});
        auto result = make<QXPageItemGroupDef>("CPageItemGroupDef");
        result->setFrame({0, 0, width, 0});
        EXPECT_TRUE(result->setChildPosProperties(gapX, gapY, minW, maxW, 0, 1000, alignment));
        result->setMakeAllChildItemsSameWidth(grid);
        auto definition = make<QXLinkDef>("CLinkDef");
        result->setChildItemDefinitionObject(definition);
        // The shared definition is resized before each item is made, and the item gets its frame
        // again afterwards, so its size does not depend on what creation does to it.
        for (int w : widths) {
            definition->setFrame({0, 0, double(w), 10});
            definition->setFont(std::nullopt);
            EXPECT_TRUE(result->createNewChildItem("id", ""));
            auto item = result->childItemAtIndex(result->childItemCount() - 1);
            item->setFrame({0, 0, double(w), 10});
        }
        bar->addChildItem(result);
        // Hands the bar to a caller that needs it after the return, such as the test that measures
        // up to the right edge of the parent.
        if (holder)
            *holder = bar;
        return result;
    }

    static std::vector<std::pair<int, int>> origins(const QXPageItemGroupDef& group) {
        std::vector<std::pair<int, int>> result;
        for (const auto& item : group.childItems())
            result.emplace_back(int(item->frame().origin.x), int(item->frame().origin.y));
        return result;
    }
};

using Origins = std::vector<std::pair<int, int>>;

} // namespace

TEST_F(LayoutTest, GridRowsCellsAndAlignment) {
    std::shared_ptr<QXBarDef> bar;
    // The widest item sets the cell width to 80, within 60 to 100. Three cells and two gaps take 3
    // * 80 + 2 * 10 = 260 of 300, so rows start at 20. The last row is centred by itself: (300 -
    // 80) / 2 = 110.
    auto centred = group(300, {50, 60, 70, 80, 55, 65, 75}, true, 10, 5, 60, 100, 1, &bar);
    centred->autoPositionChildItems();
    EXPECT_EQ(origins(*centred), (Origins{{20, 0}, {110, 0}, {200, 0}, {20, 15}, {110, 15}, {200, 15}, {110, 30}}));
    for (const auto& item : centred->childItems())
        EXPECT_EQ(item->frame().size.width, 80);
    EXPECT_EQ(centred->frame().size.height, 40); // three rows of 10 and two gaps

    auto oneRow = group(50, {10, 10, 10}, true, 0, 0, 0, 0, 0);
    oneRow->autoPositionChildItems(); // no gap and cell width 0: all in one row
    EXPECT_EQ(origins(*oneRow), (Origins{{0, 0}, {0, 0}, {0, 0}}));

    // A cell wider than the group still gets a row. Centring gives (100 - 160) / 2 = -30, so it
    // sticks out equally on both sides.
    auto wide = group(100, {160}, true, 0, 0, 0, 1000, 1);
    wide->autoPositionChildItems();
    EXPECT_EQ(wide->childItemAtIndex(0)->frame().origin.x, -30);

    // Right alignment: two cells and a gap take 110, and 300 - 110 = 190 is the first origin.
    auto right = group(300, {50, 50}, true, 10, 0, 0, 1000, 2);
    right->autoPositionChildItems();
    EXPECT_EQ(origins(*right), (Origins{{190, 0}, {250, 0}}));
}

TEST_F(LayoutTest, FlowRows) {
    // 100 + 5 + 90 = 195 fits into 200, but another 5 + 60 does not, so the third item starts a
    // row at 10 + 3 = 13. Unlike the grid, the flow also counts the gap below the last row in its
    // height.
    auto flow = group(200, {100, 90, 60}, false, 5, 3, 0, 1000, 0);
    flow->autoPositionChildItems();
    EXPECT_EQ(origins(*flow), (Origins{{0, 0}, {105, 0}, {0, 13}}));
    EXPECT_EQ(flow->frame().size.height, 26); // two rows and two gaps

    // The item of 150 never fits, so it takes a row to itself, and the small one after it has to
    // start another.
    auto wide = group(100, {40, 150, 30}, false, 5, 0, 0, 1000, 0);
    wide->autoPositionChildItems();
    EXPECT_EQ(origins(*wide), (Origins{{0, 0}, {0, 10}, {0, 20}}));

    auto centred = group(200, {50, 50}, false, 10, 0, 0, 1000, 1);
    centred->autoPositionChildItems();
    EXPECT_EQ(origins(*centred), (Origins{{45, 0}, {105, 0}}));

    // Widths are brought into the range 20 to 100 from both sides.
    auto limited = group(500, {5, 500}, false, 0, 0, 20, 100, 0);
    limited->autoPositionChildItems();
    EXPECT_EQ(limited->childItemAtIndex(0)->frame().size.width, 20);
    EXPECT_EQ(limited->childItemAtIndex(1)->frame().size.width, 100);

    auto empty = group(100, {}, false, 0, 0, 0, 100, 0);
    // Without items the height is left as it was, not set to 0.
    empty->setFrame({0, 0, 100, 33});
    empty->autoPositionChildItems();
    EXPECT_EQ(empty->frame().size.height, 33);
}

TEST_F(LayoutTest, GroupsExtendToTheRightEdgeAndRefuseBadLimits) {
    std::shared_ptr<QXBarDef> bar;
    auto extending = group(10, {}, true, 0, 0, 0, 10, 0, &bar);
    extending->setFrame({150, 0, 10, 0});
    extending->setExtendToRightParentEdge(true);
    extending->autoPositionChildItems();
    // The bar is 640 wide and the group starts at 150, which leaves 490. The group has no items,
    // so extending does not depend on them.
    EXPECT_EQ(extending->frame().size.width, 490);
    EXPECT_FALSE(extending->setChildPosProperties(1, 1, 50, 40, 0, 10, 0));
    EXPECT_FALSE(extending->setChildPosProperties(1, 1, 0, 40, 20, 10, 0));
    // A refused call changes nothing: the gap is still 0, although both calls passed 1.
    EXPECT_EQ(extending->childItemGapX(), 0);
    EXPECT_FALSE(extending->setChildItemDefinitionObject(nullptr));

    // Items are made from the definition object, so a group without one refuses to create them.
    auto bare = make<QXPageItemGroupDef>("CPageItemGroupDef");
    EXPECT_FALSE(bare->createNewChildItem("id", "text"));
    EXPECT_EQ(bare->childItemCount(), 0u);
}

TEST_F(LayoutTest, TextExtent) {
    auto text = make<QXTextDef>("CTextDef");
    text->setHorizontalTextMargin(4);
    // Measures with an untouched definition; the margin of 4 then counts on both sides and adds 8.
    const auto plain = [&] {
        auto measure = make<QXTextDef>("CTextDef");
        return measure->calculateTextExtent("Sample").width;
    }();
    EXPECT_NEAR(text->calculateTextExtent("Sample").width, plain + 8, 0.01);
    text->setText("A much longer sample", true);
    // This is a copy of the size, so it still holds the old value when the text changes.
    const auto grown = text->frame().size;
    EXPECT_GT(grown.width, 0);
    text->setText("Short", true);
    EXPECT_EQ(text->frame().size, grown); // never shrinks
    EXPECT_EQ(text->text(), "Short");
}

TEST_F(LayoutTest, PagePlacesBarsAndContentArea) {
    auto page = make<QXPageDef>("CPageDef");
    page->setPageSize({640, 480});
    auto top = page->createNewTopBarDef();
    top->setFrame({0, 0, 100, 80});
    auto left = page->createNewLeftBarDef();
    left->setFrame({0, 0, 150, 400});
    auto area = page->createNewContentAreaDef();
    page->autoPositionChildItems();
    // The top bar is stretched to the page width but keeps its height of 80, and the left bar
    // starts below it. The content area moves down as well, yet keeps x at 0 and the full page
    // size.
    EXPECT_EQ(top->frame(), platform::Rect(0, 0, 640, 80));
    EXPECT_EQ(left->frame(), platform::Rect(0, 80, 150, 400));
    EXPECT_EQ(area->frame(), platform::Rect(0, 80, 640, 480));

    auto item = make<QXTextDef>("CTextDef");
    item->setFrame({5, 6, 10, 10});
    left->addChildItem(item);
    // The item's own origin (5, 6) is added to the bar's (0, 80), so the bar has to be placed
    // first.
    EXPECT_EQ(item->globalRect(), platform::Rect(5, 86, 10, 10));
}

TEST_F(LayoutTest, LevelListPlacesItemsByLevel) {
    auto list = make<QXLevelListDef>("CLevelListDef");
    list->setFrame({0, 0, 180, 0});
    list->setFont(std::nullopt, 0); // makes the item definitions
    for (int level : {0, 1, 1, 2})
        EXPECT_TRUE(list->createNewChildItemWithLevel(level, "id", "entry"));
    list->autoPositionChildItems();
    // Each level indents by 10 and each item moves down by 20. The width stays at 180 and is not
    // reduced by the indent.
    const platform::Rect expected[] = {{0, 0, 180, 20}, {10, 20, 180, 20}, {10, 40, 180, 20}, {20, 60, 180, 20}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(list->childItems()[i]->frame(), expected[i]) << i;
    EXPECT_THROW(list->fontForLevel(3), platform::InternalInconsistencyException);
}
