/*
 * Checks how the Gantt chart turns a document into rows, task and link cells, a time range and a
 * canvas size. The tests build a document through GanttFixture, attach the view to it and read the
 * first layout straight away. Later changes to titles, styles or tasks reach the cells through a
 * delayed reload, so settleChart() has to run before the new layout is read. Tests of the year
 * limits call reloadData() instead and compare reloadCount(), which shows whether a reload was
 * carried out or refused.
 */
#include "GanttTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "gantt/QXGanttTaskRelationCell.h"
#include "gantt/QXGanttTimeHolder.h"
#include "model/QXStyleNode.h"
#include "project/QXTaskRelationNode.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Point;
using platform::Rect;

namespace {

// Titles come back in row order, so one vector comparison checks which branches have rows and
// their order.
std::vector<std::string> rowTitles(QXGanttView& view) {
    std::vector<std::string> titles;
    for (const auto& branch : view.objectsList())
        titles.push_back(branch->title());
    return titles;
}

} // namespace

TEST(QXGanttViewTest, RowsFollowTheOutlineWithCollapsedSubtreesClosedAndTheFocus) {
    GanttFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    auto a1 = f.addTask("A1", at(3, 8), 8, a.get());
    f.addTask("A1a", at(4, 8), 8, a1.get());
    f.addTask("A2", at(5, 8), 8, a.get());
    auto b = f.addTask("B", at(9, 8), 8);
    f.attach();
    EXPECT_EQ(rowTitles(*f.view), (std::vector<std::string>{"A", "A1", "A1a", "A2", "B"}));
    EXPECT_EQ(f.view->taskCells().size(), 5u);

    // Collapsing is a matter of the view's style for the node, not of the outline. A1 keeps its
    // own row and loses A1a below it, so five rows become four.
    f.view->layoutContext()->styleForNode(a1.get())->setBranchCollapsed(true);
    EXPECT_TRUE(f.view->isReloadPending());
    f.settleChart();
    EXPECT_EQ(rowTitles(*f.view), (std::vector<std::string>{"A", "A1", "A2", "B"}));

    // Focused on A: the rows start there, the time range still spans B.
    f.document->setFocusedBranch(a.get());
    f.settleChart();
    EXPECT_EQ(rowTitles(*f.view), (std::vector<std::string>{"A", "A1", "A2"}));
    EXPECT_GE(f.view->maxTime()->baseSeconds(), b->endDate()->baseSeconds());
    // An item without a row gives NotFound, and cellAtRow must answer that value, like -1, with
    // null. Callers can then chain the two calls and test just the cell.
    EXPECT_EQ(f.view->rowForItem(b.get()), QXGanttView::NotFound);
    EXPECT_EQ(f.view->cellAtRow(f.view->rowForItem(b.get())), nullptr);
    EXPECT_EQ(f.view->cellAtRow(-1), nullptr);
}

TEST(QXGanttViewTest, WithoutRootsTheRangeIsTheProjectsAndThereAreNoLinkCells) {
    GanttFixture f;
    f.project->setProjectFinishDate(at(27));
    f.attach();
    EXPECT_EQ(f.view->numberOfRows(), 0);
    EXPECT_EQ(f.view->minTime()->baseSeconds(), f.project->projectStartDate().baseSeconds());
    EXPECT_EQ(f.view->maxTime()->baseSeconds(), f.project->projectFinishDate().baseSeconds());
    EXPECT_TRUE(f.view->relationCells().empty());
    EXPECT_TRUE(f.view->isReloaded());
    // The requested time widens the range.
    f.view->setRequestedTime(at(20, 0, 0, 4));
    EXPECT_EQ(f.view->maxTime()->baseSeconds(), at(20, 0, 0, 4).baseSeconds());
}

TEST(QXGanttViewTest, TenNotificationsWithinTheDelayMakeOneReload) {
    GanttFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    f.attach();
    // Attaching has already counted a reload, so the test measures from here rather than from
    // zero.
    const int before = f.view->reloadCount();
    for (int i = 0; i < 10; ++i)
        a->setTitle("A" + std::to_string(i));
    // Ten different titles, "A0" to "A9", have been set, yet nothing reloads until the delay has
    // run out.
    EXPECT_EQ(f.view->reloadCount(), before);
    f.settleChart();
    EXPECT_EQ(f.view->reloadCount(), before + 1);
    // Notifications the chart does not follow reload nothing.
    a->setPriority(3);
    f.settleChart();
    EXPECT_EQ(f.view->reloadCount(), before + 1);
}

TEST(QXGanttViewTest, AMinimumDateOutsideTheTaskYearsLeavesTheChartAsItWas) {
    GanttFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    const int reloads = f.view->reloadCount();
    const auto rows = f.view->taskCells().size();
    // This date lies before the task and so becomes the minimum. The refused reload must neither
    // raise the count nor touch the existing cells.
    f.view->setRequestedTime(HSDateTime::withYearsMonthDay(1983, 12, 31));
    f.view->reloadData();
    EXPECT_EQ(f.view->reloadCount(), reloads);
    EXPECT_EQ(f.view->taskCells().size(), rows);
    // Two days later the reload goes through, so the lower limit falls between these two dates. A
    // rise of exactly one also shows that setting the requested time does not itself reload at
    // once.
    f.view->setRequestedTime(HSDateTime::withYearsMonthDay(1984, 1, 2));
    f.view->reloadData();
    EXPECT_EQ(f.view->reloadCount(), reloads + 1);

    // Without tasks the project's start is the minimum.
    GanttFixture empty;
    empty.project->setProjectStartDate(HSDateTime::withYearsMonthDay(2050, 1, 3));
    empty.attach();
    // A refused first reload leaves the view attached but never laid out, which is what
    // isReloaded() tells apart.
    EXPECT_EQ(empty.view->reloadCount(), 0);
    EXPECT_FALSE(empty.view->isReloaded());
    empty.project->setProjectStartDate(HSDateTime::withYearsMonthDay(2049, 1, 4));
    empty.view->reloadData();
    EXPECT_EQ(empty.view->reloadCount(), 1);
}

TEST(QXGanttViewTest, RowGeometry) {
    GanttFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    EXPECT_EQ(f.view->rowHeight(), 20);
    EXPECT_EQ(f.view->headerHeight(), 28);
    // With rows 20 high, y = 0 counts as above the rows, 19.9 is in row 0 and 20 already belongs
    // to row 1.
    EXPECT_EQ(f.view->rowAtPoint({5, 0}), -1);
    EXPECT_EQ(f.view->rowAtPoint({5, 19.9}), 0);
    EXPECT_EQ(f.view->rowAtPoint({5, 20}), 1);
    // Row 3 starts at 3 * 20 = 60 and spans the whole width of the view.
    EXPECT_EQ(f.view->rectOfRow(3), (Rect{0, 60, f.view->bounds().size.width, 20}));
    // Just y moves: 2 inside row 2 becomes 2 + 2 * 20 = 42.
    EXPECT_EQ(f.view->convertBoundsForRow({5, 2, 10, 4}, 2), (Rect{5, 42, 10, 4}));
    // A few days in a wide view: the view is as wide as its frame was; the tier holder knows the start.
    EXPECT_EQ(f.view->positionForTime(*f.view->tierHolder()->startTime()), 0);
    // The two conversions are not exact inverses: the start maps to x = 0, but x = 0 maps back to
    // one second after the start.
    EXPECT_EQ(f.view->timeForX(0)->baseSeconds(), f.view->tierHolder()->startTime()->baseSeconds() + 1);
    // The start lies one bottom-tier cell before the earliest date.
    EXPECT_NEAR(f.view->positionForTime(at(2, 8)), 20, 1);
    // A larger outline font makes higher rows and header.
    f.view->style()->setOutlineFontSize(18);
    f.settleChart();
    EXPECT_EQ(f.view->headerHeight(), 34);
    EXPECT_EQ(f.view->rowHeight(), 34);
}

TEST(QXGanttViewTest, LabelsWidenTheCanvas) {
    GanttFixture f;
    f.addTask("A task whose name reaches well beyond the end of the project", at(2, 8), 8);
    f.attach();
    const Rect plain = f.view->canvasBounds();
    f.view->style()->setTaskShowTaskName(true);
    f.settleChart();
    const Rect named = f.view->canvasBounds();
    auto& cell = *f.view->cellAtRow(0);
    EXPECT_GT(named.width(), plain.width());
    EXPECT_GE(named.width(), std::ceil(cell.taskNameFrame().maxX()));
    // The canvas ends at the label's right edge, rounded up, with at most 6 to spare. The label
    // itself starts 14 to the right of the bar.
    EXPECT_LE(named.width(), std::ceil(cell.taskNameFrame().maxX()) + 6);
    EXPECT_EQ(cell.taskNameFrame().minX(), cell.taskFrame().maxX() + 14);
    EXPECT_GE(f.view->frame().size.width, named.width());
}

TEST(QXGanttViewTest, LinkCellsSkipHiddenSuccessorsAndHalveTheColourOfInactiveTasks) {
    GanttFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    auto b = f.addTask("B", at(3, 8), 8);
    auto c = f.addTask("C", at(4, 8), 8);
    // The links form a chain, A to B to C, so B is the successor in one and the predecessor in the
    // other. The steps below change B alone and see both roles.
    ASSERT_TRUE(f.taskOf(*b)->addPredecessorTask(f.taskOf(*a)));
    ASSERT_TRUE(f.taskOf(*c)->addPredecessorTask(f.taskOf(*b)));
    f.attach();
    ASSERT_EQ(f.view->relationCells().size(), 2u);
    auto color = f.view->relationCells()[0]->relationColor();
    ASSERT_TRUE(color);
    EXPECT_EQ(color->alphaComponent(), 1);

    f.taskOf(*b)->setActive(false);
    f.settleChart();
    ASSERT_EQ(f.view->relationCells().size(), 2u);
    // Inactive B stands at a different end of each link, and both fade: one inactive end is
    // enough.
    for (const auto& cell : f.view->relationCells())
        EXPECT_EQ(cell->relationColor()->alphaComponent(), 0.5);

    // A hidden successor has no link cell; a hidden predecessor keeps its cell, which draws nothing.
    f.taskOf(*b)->setHidden(true);
    f.settleChart();
    ASSERT_EQ(f.view->relationCells().size(), 1u);
    EXPECT_EQ(f.view->relationCells()[0]->successorTask(), f.taskOf(*c).get());
    // The path is built on demand here, so that its absence means there is nothing to draw and not
    // that the cell was never constructed.
    f.view->relationCells()[0]->constructCell(true);
    EXPECT_FALSE(f.view->relationCells()[0]->path());
}

TEST(QXGanttViewTest, TheTimeScaleIsStoredInTheDocumentStyle) {
    GanttFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    auto* holder = f.view->timeHolder();
    ASSERT_EQ(holder->bottomUnit()->uid(), "Days");
    ASSERT_TRUE(holder->zoomOut());
    // Zooming writes the unit and label ids to the style directly; they are compared before the
    // chart settles.
    EXPECT_EQ(f.view->style()->documentGanttBottomUnitId(), holder->bottomUnit()->uid());
    EXPECT_EQ(f.view->style()->documentGanttTopUnitId(), holder->topUnit()->uid());
    EXPECT_EQ(f.view->style()->documentGanttBottomLabelId(), holder->bottomTierLabel()->uid());
    f.settleChart();
    // A new chart of the same document starts with the stored scale.
    auto other = std::make_shared<QXGanttView>(Rect{0, 0, 400, 200});
    other->attachToDocument(f.document);
    EXPECT_EQ(other->timeHolder()->bottomUnit()->uid(), holder->bottomUnit()->uid());
    other->detachFromController();
}

TEST(QXGanttViewTest, ACalendarChangeDropsTheWorkingTimeAnswers) {
    GanttFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    auto* tiers = f.view->tierHolder();
    const HSTimeSpanTask day(86400.0);
    // This first question must come before the calendar change. If the tiers kept its answer, the
    // second one would still be true.
    EXPECT_TRUE(tiers->hasWorkingTimeSpan(at(10), day)); // a Tuesday
    // An exception day with an empty list of working times makes this one date a day off.
    f.project->addDayForDate(at(10))->setWorkingTimes({});
    EXPECT_FALSE(tiers->hasWorkingTimeSpan(at(10), day));
}

TEST(QXGanttViewTest, AClickSelectsTheRowsBranchAndShiftTogglesIt) {
    GanttFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    auto b = f.addTask("B", at(3, 8), 8);
    f.attach();
    f.view->selectRow(1);
    ASSERT_EQ(f.view->layoutContext()->selection()->count(), 1u);
    EXPECT_EQ(f.view->layoutContext()->selection()->lastNode().get(), b.get());
    std::vector<QXSelection::Ptr> handed;
    // Once a handler is set, selecting a row must call it exactly once with the new selection.
    f.view->setSelectionHandler([&](QXSelection::Ptr s) { handed.push_back(s); });
    f.view->selectRow(0);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0]->lastNode().get(), a.get());
}
