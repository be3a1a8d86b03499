/*
 * Tests the base behaviour of layout cells: when a layout runs, how far an invalidation spreads,
 * and how coordinates convert between cells and the canvas. Small cell types with fixed or
 * deliberately unstable layouts stand in for real ones. They are built as trees under one context,
 * and the tests read frames, transforms and layout counts after changing them.
 */
#include "canvas/CanvasTestSupport.h"
#include "canvas/QXLayoutGroupCell.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;

// A leaf that sizes itself and counts its layouts.
class SizedCell : public QXLayoutCell {
public:
    using QXLayoutCell::QXLayoutCell;
    Rect wanted{0, 0, 10, 10};
    int layouts = 0;
    void layout() override {
        ++layouts;
        setFrame(wanted);
    }
};

// A group whose layout never settles.
class RestlessGroup : public QXLayoutGroupCell {
public:
    using QXLayoutGroupCell::QXLayoutGroupCell;
    int layouts = 0;
    void layout() override {
        ++layouts;
        // Marks the group as invalid from inside its own layout, so it needs another one each time
        // a layout ends.
        QXLayoutCell::invalidateLayoutForCell(this);
    }
};

// A group that shows its bounds at another size than its frame.
class ScalingGroup : public QXLayoutGroupCell {
public:
    using QXLayoutGroupCell::QXLayoutGroupCell;
    Rect wantedFrame{100, 50, 40, 40};
    Rect wantedBounds{0, 0, 80, 20};
    void layout() override {
        setFrame(wantedFrame);
        // Written after the frame, so these bounds stand whatever setting the frame does to them.
        storedBounds() = wantedBounds;
    }
};

struct CellTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXLayoutContext> context = fixture.context("mindmap");
    std::vector<std::shared_ptr<QXLayoutCell>> made;

    // Gives the cell its parent and, if that is a group, adds it there as well. The cells have no
    // node; a test that needs one builds its cell by hand and adds it to the list itself.
    template <class Cell> std::shared_ptr<Cell> make(QXLayoutCell* parent) {
        auto cell = std::make_shared<Cell>(context.get(), parent, nullptr);
        if (auto* group = dynamic_cast<QXLayoutGroupCell*>(parent))
            group->addCell(cell);
        made.push_back(cell);
        return cell;
    }
    void TearDown() override {
        // Goes backwards because a parent is made before its children, so children end first.
        // Cells that no longer have a context are passed over.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if ((*it)->context())
                (*it)->invalidate();
    }
};

TEST_F(CellTest, GroupThatNeverSettlesLaysOutTwiceAndLogs) {
    auto group = make<RestlessGroup>(nullptr);
    std::vector<std::string> logged;
    auto previous = platform::setLogSink([&](const std::string& line) { logged.push_back(line); });
    group->performLayout();
    // The sink is global and refers to a local vector, so the previous one is put back before a
    // failed assertion could leave the test.
    platform::setLogSink(previous);
    EXPECT_EQ(group->layouts, 2);
    EXPECT_TRUE(group->needsLayout());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Failed to perform layout"), std::string::npos);
}

TEST_F(CellTest, ReadingALeafLaysOutItsGroupAndSiblings) {
    auto group = make<QXLayoutGroupCell>(nullptr);
    auto a = make<SizedCell>(group.get());
    auto b = make<SizedCell>(group.get());
    b->wanted = {20, 5, 10, 30};
    group->performLayout();
    a->invalidateLayout();
    EXPECT_TRUE(group->needsLayout());
    EXPECT_FALSE(b->needsLayout());
    b->QXLayoutCell::invalidateLayout();
    // Reading one leaf's frame is enough to lay out the group and the sibling, which brings b to
    // its second layout. The group then spans both cells: x from 0 to 30, y from 0 to 35.
    EXPECT_EQ(a->frame(), Rect(0, 0, 10, 10));
    EXPECT_FALSE(b->needsLayout());
    EXPECT_EQ(b->layouts, 2);
    EXPECT_EQ(group->bounds(), Rect(0, 0, 30, 35));
    EXPECT_EQ(group->frame().size, platform::Size(30, 35));
}

TEST_F(CellTest, EqualFrameKeepsTransformsAndUnionOfNothingIsZero) {
    auto group = make<QXLayoutGroupCell>(nullptr);
    auto a = make<SizedCell>(group.get());
    a->setFrame({5, 5, 10, 10});
    // Computes the transform so that there is one to keep or drop. Setting an equal frame keeps
    // it; moving by one unit drops it.
    a->transLocalToCanvas();
    ASSERT_TRUE(a->hasValidTransform());
    a->setFrame({5, 5, 10, 10});
    EXPECT_TRUE(a->hasValidTransform());
    a->setFrame({6, 5, 10, 10});
    EXPECT_FALSE(a->hasValidTransform());
    EXPECT_EQ(group->unionRectForCells({}), Rect());
}

TEST_F(CellTest, ConversionsGoThroughCanvasSpace) {
    auto layer = make<QXLayoutGroupCell>(nullptr);
    auto outer = make<QXLayoutGroupCell>(layer.get());
    auto inner = make<SizedCell>(outer.get());
    // Laid out before the frames are set by hand, so that no pending layout replaces them. A null
    // cell stands for the canvas: x is 100 + 10 + 1 = 111 and y is 50 + 20 + 2 = 72.
    layer->performLayout();
    outer->setFrame({100, 50, 40, 40});
    inner->setFrame({10, 20, 5, 5});
    EXPECT_EQ(inner->convertPointToCell({1, 2}, nullptr), Point(111, 72));
    EXPECT_EQ(inner->convertPointFromCell({111, 72}, nullptr), Point(1, 2));
    EXPECT_EQ(inner->convertPointToCell({0, 0}, outer.get()), Point(10, 20));
    EXPECT_EQ(outer->convertRectFromCell({0, 0, 5, 5}, inner.get()), Rect(10, 20, 5, 5));
    // Moving the outer group drops the inner transforms.
    outer->setOrigin({0, 0});
    EXPECT_FALSE(inner->hasValidTransform());
    EXPECT_EQ(inner->convertPointToCell({0, 0}, nullptr), Point(10, 20));
}

// A cell in a scaled group converts through the scale both ways, and through translations alone once the group
// shows its bounds at their size again.
TEST_F(CellTest, ConversionsGoThroughTheScaleOfAGroupWithOtherBounds) {
    auto layer = make<QXLayoutGroupCell>(nullptr);
    auto scaled = make<ScalingGroup>(layer.get());
    auto inner = make<SizedCell>(scaled.get());
    inner->wanted = {10, 20, 4, 4};
    layer->performLayout();
    // The group's space is scaled by its bounds' size over its frame's: 2 across, 0.5 up.
    EXPECT_EQ(inner->convertPointToCell({1, 2}, nullptr), Point(122, 61));
    // A size takes the scale alone, 4 * 2 and 4 * 0.5, while a point takes the offsets too: (1, 2)
    // becomes 100 + (10 + 1) * 2 = 122 and 50 + (20 + 2) * 0.5 = 61.
    EXPECT_EQ(inner->convertSizeToCell({4, 4}, nullptr), platform::Size(8, 2));
    EXPECT_EQ(inner->convertPointFromCell({122, 61}, nullptr), Point(1, 2));
    EXPECT_EQ(inner->convertRectToCell({0, 0, 4, 4}, scaled.get()), Rect(10, 20, 4, 4));
    EXPECT_EQ(layer->convertRectFromCell({0, 0, 4, 4}, inner.get()), Rect(120, 60, 8, 2));

    scaled->wantedBounds = {0, 0, 40, 40};
    scaled->invalidateLayout();
    // The inner cell's own frame is unchanged, but its transform includes the group's scale and
    // has to go with it.
    EXPECT_FALSE(inner->hasValidTransform());
    EXPECT_EQ(inner->convertPointToCell({1, 2}, nullptr), Point(111, 72));
    EXPECT_EQ(inner->convertPointFromCell({111, 72}, nullptr), Point(1, 2));
}

TEST_F(CellTest, LayoutKeepsUndoRegistrationAsItFoundIt) {
    auto branch = fixture.root("Root");
    auto group = std::make_shared<SizedCell>(context.get(), nullptr, branch);
    made.push_back(group);
    group->performLayoutIfNeeded();
    EXPECT_TRUE(fixture.undo->isUndoRegistrationEnabled());
    group->invalidateLayout();
    // Second half of the check: a layout that finds registration disabled must not switch it back
    // on. The enable at the end balances this call.
    fixture.undo->disableUndoRegistration();
    group->performLayoutIfNeeded();
    EXPECT_FALSE(fixture.undo->isUndoRegistrationEnabled());
    fixture.undo->enableUndoRegistration();
}

TEST_F(CellTest, InvalidatingAnInvalidGroupAgainStillPostsOneLayout) {
    fixture.root("Root");
    // The first layout is done before the observer is added, so only the one caused below is
    // counted.
    context->performLayoutIfNeeded();
    struct Counter : QXLayoutContextObserver {
        int count = 0;
        void notifiedOfLayoutContextDidLayout(QXLayoutContext*) override { ++count; }
    };
    auto counter = std::make_shared<Counter>();
    context->addObserver(counter);
    auto* layer = context->branchLayer();
    layer->invalidateLayoutForCell(layer);
    // The layer is already invalid here: the repeat must neither post a second layout nor lose the
    // first.
    layer->invalidateLayoutForCell(layer);
    EXPECT_TRUE(layer->needsLayout());
    CanvasFixture::runPass();
    EXPECT_EQ(counter->count, 1);
    EXPECT_FALSE(layer->needsLayout());
}

} // namespace
