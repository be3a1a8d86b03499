#include "GanttTestSupport.h"

#include "gantt/QXGanttTimeHolder.h"
#include "model/QXStyleNode.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Point;
using platform::Rect;
using Kind = QXGanttTaskBarCell::Kind;

namespace {

struct QXGanttTaskBarCellTest : ::testing::Test {
    GanttFixture f;
    double x(const HSDateTime& date) { return std::nearbyint(f.xOf(date)); }
};

} // namespace

TEST_F(QXGanttTaskBarCellTest, BarsSpanTheirDatesAtLeastFifteenWideAndWholeDaysAtADayScale) {
    f.addTask("Full day", at(2, 8), 8);   // Monday 08:00-17:00
    f.addTask("One hour", at(3, 9), 1);   // Tuesday 09:00-10:00
    f.addTask("Two days", at(4, 13), 10); // Wednesday 13:00 - Thursday 15:00
    f.attach();
    ASSERT_EQ(f.view->numberOfRows(), 3);
    // Weeks over days: a day is 20 points; the full working day covers midnight to midnight.
    EXPECT_EQ(f.cell(0).taskFrame(), (Rect{x(at(2)), 2, x(at(3)) - x(at(2)) + 1, 10}));
    EXPECT_EQ(f.cell(0).taskFrame().width(), 21);
    // Less than 14 points long: 15 wide.
    EXPECT_EQ(f.cell(1).taskFrame(), (Rect{x(at(3, 9)), 2, 15, 10}));
    // Neither end at a start or end of work: the dates as they are.
    auto* branch = f.view->itemAtRow(2);
    EXPECT_EQ(f.cell(2).taskFrame(), (Rect{x(at(4, 13)), 2, x(*branch->endDate()) - x(at(4, 13)) + 1, 10}));

    // At an hour scale nothing is aligned to days.
    auto* holder = f.view->timeHolder();
    ASSERT_TRUE(holder->setTopUnitTopLabel("Days", ""));
    f.settleChart();
    ASSERT_EQ(holder->bottomUnit()->uid(), "Hours");
    EXPECT_EQ(f.cell(0).taskFrame().minX(), x(at(2, 8)));
    EXPECT_EQ(f.cell(0).taskFrame().maxX(), x(at(2, 17)) + 1);
}

TEST_F(QXGanttTaskBarCellTest, AMilestoneIsADiamondCentredOnItsStart) {
    auto branch = f.addBranch("Milestone");
    auto task = f.taskOf(*branch);
    task->setBeginDate(at(3, 10));
    task->setMilestone(true);
    f.attach();
    ASSERT_TRUE(task->isMilestone());
    const double x0 = x(at(3, 10));
    EXPECT_EQ(f.cell(0).taskFrame(), (Rect{x0 - 7, 2, 14, 14}));
    EXPECT_EQ(pointsOf(f.cell(0).borderPath()), (std::vector<Point>{{x0 - 7, 9}, {x0, 2}, {x0 + 7, 9}, {x0, 16}}));
    EXPECT_EQ(pointsOf(f.cell(0).fillPath()), (std::vector<Point>{{x0 - 4, 9}, {x0, 5}, {x0 + 4, 9}, {x0, 13}}));
}

TEST_F(QXGanttTaskBarCellTest, ShapesOfEveryKindAsPointLists) {
    const Rect bar{10, 2, 100, 12}; // x 10..110, y 2..14
    struct Case {
        Kind kind;
        int64_t type;
        double cw, ch;
        std::vector<Point> border;
        bool ownFill;
    } cases[] = {
        {Kind::Standard, 1, 0, 0, {{10, 2}, {110, 2}, {110, 14}, {10, 14}}, false},
        {Kind::Standard,
         1,
         4,
         3,
         {{14, 2}, {106, 2}, {110, 5}, {110, 11}, {106, 14}, {14, 14}, {10, 11}, {10, 5}},
         false},
        {Kind::Summary, 3, 0, 4, {{10, 2}, {110, 2}, {110, 17}, {103, 11}, {17, 11}, {10, 17}}, false},
        {Kind::Summary,
         4,
         0,
         4,
         {{10, 5}, {110, 5}, {110, 11}, {10, 11}, {10, -1}, {10, 17}, {110, -1}, {110, 17}},
         false},
        {Kind::Summary,
         5,
         0,
         4,
         {{10, 2},
          {110, 2},
          {110, 4},
          {10, 4},
          {10, 4},
          {14, 9},
          {10, 14},
          {16, 14},
          {110, 4},
          {106, 9},
          {110, 14},
          {104, 14}},
         true},
        {Kind::Summary,
         6,
         0,
         4,
         {{10, 2}, {110, 2}, {110, 16}, {106, 16}, {106, 10}, {14, 10}, {14, 16}, {10, 16}},
         false},
        {Kind::Summary,
         7,
         0,
         4,
         {{10, 2}, {110, 2}, {110, 14}, {103, 10}, {107, 10}, {107, 6}, {13, 6}, {13, 10}, {17, 10}, {10, 14}},
         false},
        {Kind::Summary,
         8,
         0,
         4,
         {{10, 2}, {110, 2}, {110, 14}, {107, 20}, {104, 14}, {16, 14}, {13, 20}, {10, 14}},
         false},
        {Kind::Summary,
         9,
         0,
         4,
         {{17, 2},
          {103, 2},
          {103, 14},
          {17, 14},
          {10, 2},
          {17, 2},
          {17, 14},
          {13, 18},
          {10, 14},
          {110, 2},
          {103, 2},
          {103, 14},
          {107, 18},
          {110, 14}},
         true},
    };
    for (const auto& c : cases) {
        auto shape = QXGanttTaskBarCell::shapeForBar(bar, c.kind, c.type, c.cw, c.ch);
        EXPECT_EQ(pointsOf(shape.border), c.border) << "type " << c.type;
        EXPECT_EQ(shape.fill.has_value(), c.ownFill) << "type " << c.type;
    }
    // Types 5 and 9 fill only their rectangle.
    EXPECT_EQ(QXGanttTaskBarCell::shapeForBar(bar, Kind::Summary, 9, 0, 4).fill->bounds(), (Rect{17, 2, 86, 12}));
    // Any other type is the rounded rectangle of the bar (curves), filled like the outline.
    for (int64_t type : {0, 10}) {
        auto shape = QXGanttTaskBarCell::shapeForBar(bar, Kind::Summary, type, 4, 4);
        EXPECT_FALSE(shape.fill);
        EXPECT_EQ(shape.border.bounds(), bar);
        EXPECT_GT(shape.border.elementCount(), 5u);
    }
}

TEST_F(QXGanttTaskBarCellTest, FramesFollowTheAppearance) {
    auto branch = f.addTask("Task", at(3, 9), 16);
    f.attach();
    auto& cell = f.cell(0);
    cell.setBarHeight(2);
    cell.setCompletionYPos(5);
    cell.setCompletionHeight(6);
    cell.constructCell(true);
    const Rect bar = cell.taskFrame();
    EXPECT_EQ(bar.height(), 4);
    EXPECT_EQ(cell.percentFrame(), (Rect{bar.minX(), 7, bar.width(), 6}));
    EXPECT_EQ(cell.completeFrame().width(), 0);
    branch->setComplete(100);
    EXPECT_EQ(cell.completeFrame().width(), bar.width());
    branch->setComplete(50);
    EXPECT_EQ(cell.completeFrame().width(), bar.width() / 2);
    EXPECT_EQ(cell.completeDragFrame(), (Rect{bar.minX() + bar.width() / 2 - 4, 1, 5, 6}));
    EXPECT_EQ(cell.durationDragFrame(), (Rect{bar.maxX() - 1, 1, 5, 6}));
    EXPECT_TRUE(cell.hitTest({bar.midX(), 3}));
    EXPECT_FALSE(cell.hitTest({bar.midX(), 7}));
    EXPECT_EQ(cell.criticalFrame(), bar.insetBy(-2, -2));
}

// A deadline falls due at the end of its day's work, with or without a time of day (on a day off, at its time); at a
// day scale that, and any time of a day off, sits at the next midnight, where the bar of a task finishing then ends.
TEST_F(QXGanttTaskBarCellTest, DeadlinesSitWhereTasksPlannedToFinishThenEnd) {
    auto branch = f.addTask("Task", at(2, 8), 8);
    auto task = f.taskOf(*branch);
    f.addTask("Tuesday", at(3, 8), 8); // finishes Tuesday 17:00
    f.attach();
    auto deadlineAt = [&](const std::optional<HSDateTime>& deadline) {
        task->setDeadline(deadline);
        f.view->refreshData();
        return f.cell(0).deadlineFrame();
    };
    struct Case {
        HSDateTime deadline;
        HSDateTime days;  // where the mark sits with weeks over days
        HSDateTime hours; // and with days over hours
    };
    const Case cases[] = {
        {at(3), at(4), at(3, 17)},         // Tuesday, no time of day
        {at(3, 17), at(4), at(3, 17)},     // Tuesday at the end of work
        {at(3, 12), at(4), at(3, 17)},     // Tuesday noon
        {at(3, 9), at(4), at(3, 17)},      // Tuesday morning
        {at(3, 23, 30), at(4), at(3, 17)}, // Tuesday late evening
        {at(7, 12), at(8), at(7, 12)},     // Saturday noon: a day off, without working hours
        {at(7), at(8), at(7)},             // Saturday
    };
    for (const auto& c : cases)
        EXPECT_EQ(deadlineAt(c.deadline), (Rect{x(c.days) - 7, 2, 14, 14})) << c.deadline.description();
    // The Tuesday task's bar ends where its day's deadline sits.
    EXPECT_EQ(deadlineAt(at(3)).midX(), f.cell(1).taskFrame().maxX() - 1);
    EXPECT_EQ(deadlineAt(at(3, 17)).midX(), f.cell(1).taskFrame().maxX() - 1);

    auto* holder = f.view->timeHolder();
    ASSERT_TRUE(holder->setTopUnitTopLabel("Days", ""));
    f.settleChart();
    ASSERT_EQ(holder->bottomUnit()->uid(), "Hours");
    for (const auto& c : cases)
        EXPECT_EQ(deadlineAt(c.deadline).minX(), x(c.hours) - 7) << c.deadline.description();
    EXPECT_EQ(deadlineAt(at(3, 17)).midX(), f.cell(1).taskFrame().maxX() - 1);

    EXPECT_TRUE(deadlineAt(std::nullopt).isEmpty());
}

TEST_F(QXGanttTaskBarCellTest, ATaskWithoutDatesHasAnEmptyBar) {
    auto branch = f.addBranch("Plain");
    f.addTask("Dated", at(2, 8), 8);
    f.attach();
    auto* cell = f.view->cellForTask(f.taskOf(*branch).get());
    ASSERT_TRUE(cell);
    if (!branch->beginDate()) {
        EXPECT_TRUE(cell->taskFrame().isEmpty());
        EXPECT_FALSE(cell->isConstructed());
        EXPECT_FALSE(cell->hitTest({0, 0}));
    }
}
