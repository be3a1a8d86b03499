/*
 * Checks what the chart tells assistive clients: its children, their frames, hit tests, the
 * selection and conversions between layout and screen points. The fixture puts four branches and
 * one link in a window, but leaves attaching the chart to each test, since the bars do not exist
 * before that. After a later change to the model, settleChart has to run before the children are
 * read again. Expected positions are computed through the view's and window's own conversions.
 */
#include "GanttTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXSelection.h"
#include "gantt/QXGanttScrollView.h"
#include "gantt/QXGanttTaskRelationCell.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A chart of two linked tasks and a summary with a milestone, shown in a window.
struct GanttAccessibilityTest : ::testing::Test, GanttFixture {
    // The window's origin is not zero, so a result that leaves out the step from window to screen
    // does not match.
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{120, 80, 900, 300}, Window::Titled);
    std::shared_ptr<QXGanttScrollView> scroll = std::make_shared<QXGanttScrollView>(Rect{0, 0, 900, 300});
    std::shared_ptr<QXBranchNode> a, b, summary, milestone;

    // The order of creation gives the order of rows: A, B, Phase, Done. Attaching is not done here
    // because the first test also looks at the chart without cells.
    void SetUp() override {
        window->contentView()->addSubview(scroll);
        scroll->setDocumentView(view);
        a = addTask("A", at(2, 8), 8);
        b = addTask("B", at(3, 8), 8);
        taskOf(*b)->addPredecessorTask(taskOf(*a));
        summary = addTask("Phase", at(2, 8), 8);
        // Passing the summary as parent is what turns Phase into a summary task.
        milestone = addTask("Done", at(4, 8), 0, summary.get());
        taskOf(*milestone)->setMilestone(true);
        // Switched off so that the role descriptions start without the critical prefix; the first
        // test turns it on itself.
        project->setShowCriticalPath(false);
    }
    void TearDown() override { window->close(); }
    static std::string text(AccessibilityElement* element, const char* attribute) {
        return element->accessibilityAttributeValue(attribute).stringValue();
    }
    // Matches by node rather than by title, and returns null when no row shows the branch.
    QXGanttTaskBarCell* barOf(const std::shared_ptr<QXBranchNode>& branch) {
        for (int64_t row = 0; row < view->numberOfRows(); ++row)
            if (view->cellAtRow(row)->node() == branch.get())
                return view->cellAtRow(row);
        return nullptr;
    }
    // A point of a row in the chart, on the screen.
    Point screenPoint(Point inView) { return window->convertPointToScreen(view->convertPointToView(inView, nullptr)); }
};

TEST_F(GanttAccessibilityTest, ChildrenAreTheBarsInRowOrderThenTheLinks) {
    EXPECT_TRUE(view->accessibilityChildren().empty()); // no cells before the first reload
    attach();
    const AccessibilityElementList children = view->accessibilityChildren();
    ASSERT_EQ(children.size(), 5u); // four bars and a link
    // The leading space is expected: the kind follows a prefix that is empty unless the critical
    // path is shown and the task is critical.
    struct Case {
        const char* title;
        const char* roleDescription;
    } cases[] = {{"A", " Task"}, {"B", " Task"}, {"Phase", " Summary Task"}, {"Done", " Milestone"}};
    // The size was asserted to be 5, so indexes 0 to 3 are the bars and 4 is the link.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(text(children[i], AccessibilityRoleAttribute), AccessibilityLayoutItemRole);
        EXPECT_EQ(text(children[i], AccessibilityTitleAttribute), cases[i].title);
        EXPECT_EQ(text(children[i], AccessibilityRoleDescriptionAttribute), cases[i].roleDescription);
        EXPECT_EQ(children[i]->accessibilityAttributeValue(AccessibilityParentAttribute).elementValue(), view.get());
        EXPECT_EQ(view->accessibilityIndexOfChild(children[i]), int64_t(i));
    }
    EXPECT_EQ(text(children[4], AccessibilityTitleAttribute), "task relation, A, B");
    EXPECT_EQ(static_cast<QXLayoutCell*>(children[4])->accessibilityCellRole(), "QXTaskRelation");

    // The critical path, when shown, is spoken before the kind.
    project->setShowCriticalPath(true);
    settleChart();
    const std::string critical = text(barOf(b), AccessibilityRoleDescriptionAttribute);
    // The expected text follows the model's own answer, so the check holds whether or not the
    // schedule makes B critical.
    EXPECT_EQ(critical, taskOf(*b)->isCritical() ? "Critical Task" : " Task");

    // A hidden task leaves the children, and its link with it.
    taskOf(*a)->setHidden(true);
    settleChart();
    const AccessibilityElementList remaining = view->accessibilityChildren();
    for (AccessibilityElement* child : remaining) {
        EXPECT_NE(text(child, AccessibilityTitleAttribute), "A");
        // The cast gives null for a bar, so a link that is still among the children fails here.
        EXPECT_EQ(dynamic_cast<QXGanttTaskRelationCell*>(child), nullptr);
    }
}

// Compares a bar's reported frame with one computed step by step, then probes a point on the bar,
// one beside it and one below the rows.
TEST_F(GanttAccessibilityTest, BarsReportTheirFrameAndHitTestsFindOnlyBars) {
    attach();
    QXGanttTaskBarCell* bar = barOf(a);
    ASSERT_NE(bar, nullptr);
    const int64_t row = view->rowForCell(bar);
    // taskFrame is relative to its row, so it goes to view coordinates first and then to the
    // window, for which the null view stands.
    const Rect inView = view->convertBoundsForRow(bar->taskFrame(), row);
    const Rect inWindow = view->convertRectToView(inView, nullptr);
    // The size is compared in window coordinates because going on to the screen only moves the
    // rectangle; the position needs that last step.
    EXPECT_EQ(bar->accessibilityAttributeValue(AccessibilitySizeAttribute).sizeValue(), inWindow.size);
    EXPECT_EQ(bar->accessibilityAttributeValue(AccessibilityPositionAttribute).pointValue(),
              window->convertPointToScreen(inWindow.origin));

    EXPECT_EQ(view->accessibilityHitTest(screenPoint({inView.midX(), inView.midY()})), bar);
    // Right of the bar in the same row: the chart.
    EXPECT_EQ(view->accessibilityHitTest(screenPoint({inView.maxX() + 40, inView.midY()})), view.get());
    // Below every row: the chart.
    EXPECT_EQ(view->accessibilityHitTest(screenPoint({inView.midX(), view->bounds().maxY() - 1})), view.get());
}

// Covers selection in both directions, from the layout context to the reported children and from a
// press action back to the selection.
TEST_F(GanttAccessibilityTest, SelectedChildrenUnitsAndConversions) {
    attach();
    EXPECT_TRUE(view->accessibilitySelectedChildren().empty());
    view->layoutContext()->setSelection(QXSelection::selectionWithNode(b));
    EXPECT_EQ(view->accessibilitySelectedChildren(), AccessibilityElementList{barOf(b)});
    // Press selects a bar's branch alone, as in the map.
    barOf(a)->accessibilityPerformAction(AccessibilityPressAction);
    // B was selected before the press, so finding A alone shows that the selection is replaced,
    // not extended.
    EXPECT_EQ(view->accessibilitySelectedChildren(), AccessibilityElementList{barOf(a)});

    EXPECT_EQ(view->accessibilityLabel(), "Gantt View");
    EXPECT_EQ(text(view.get(), AccessibilityRoleAttribute), AccessibilityLayoutAreaRole);
    EXPECT_EQ(text(view.get(), AccessibilityVerticalUnitsAttribute), AccessibilityPointsUnitValue);
    EXPECT_EQ(text(view.get(), AccessibilityVerticalUnitDescriptionAttribute), "points");
    EXPECT_TRUE(view->accessibilityAttributeValue(AccessibilityEnabledAttribute).boolValue());
    EXPECT_FALSE(view->accessibilityAttributeValue("AXSomething"));

    const Point layout{50, 20};
    const Point screen =
        view->accessibilityAttributeValueForParameter(AccessibilityScreenPointForLayoutPointParameterizedAttribute,
                                                      layout)
            .pointValue();
    // A flipped view gives the 1 × 1 rectangle's origin: its bottom edge, one point below the point.
    const Point direct = window->convertPointToScreen(view->convertPointToView(layout, nullptr));
    EXPECT_EQ(screen.x, direct.x);
    // The view's y grows downwards and the screen's grows upwards, so the lower edge of a
    // rectangle 1 high lies at direct.y - 1.
    EXPECT_EQ(screen.y, direct.y - 1);
    const Point back =
        view->accessibilityAttributeValueForParameter(AccessibilityLayoutPointForScreenPointParameterizedAttribute,
                                                      screen)
            .pointValue();
    EXPECT_EQ(back.x, layout.x);
    // The way back starts from the shifted screen point, so y may be off by that 1 point while x
    // has to match exactly.
    EXPECT_NEAR(back.y, layout.y, 1.0);
    // Each name that the view lists has to yield a value for a Size argument too, whereas the
    // unlisted name below yields none.
    for (const auto& name : view->accessibilityParameterizedAttributeNames())
        EXPECT_TRUE(view->accessibilityAttributeValueForParameter(name, Size{1, 1})) << name;
    EXPECT_FALSE(view->accessibilityAttributeValueForParameter("AXOther", Point{1, 1}));
}

} // namespace
