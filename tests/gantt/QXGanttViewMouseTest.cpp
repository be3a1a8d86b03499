/*
 * Drives the chart with mouse events and menu actions and checks selection, commands, menus, tool
 * tips, cursors, scrolling and the tier popover. One fixture puts the chart in a window, sends
 * events through the application and answers menus by script; another uses a narrow scroll view
 * for the go-to commands. Tests add their tasks, call attach, and settle the chart after later
 * model changes before relying on its layout. The menu responder and the event queue belong to the
 * shared application, so the window fixture resets both when it goes.
 */
#include "GanttTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "gantt/QXDragGanttTool.h"
#include "gantt/QXGanttHeaderView.h"
#include "gantt/QXGanttScaleController.h"
#include "gantt/QXGanttScrollView.h"
#include "gantt/QXGanttTaskRelationCell.h"
#include "gantt/QXGanttTimeHolder.h"
#include "model/QXStyleNode.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Window.h"
#include "project/QXTimeSpanFormatter.h"
#include "utilities/HSDateTimeFormatter.h"

#include <gtest/gtest.h>

using platform::Application;
using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;

namespace {

// A chart in a window; menus are answered by a script that records which menu was shown.
struct MouseFixture : GanttFixture {
    std::shared_ptr<platform::Window> window =
        std::make_shared<platform::Window>(Rect{0, 0, 900, 300}, platform::Window::Titled);
    std::shared_ptr<platform::Menu> canvasMenu = std::make_shared<platform::Menu>("canvas");
    std::shared_ptr<platform::Menu> taskMenu = std::make_shared<platform::Menu>("task");
    std::vector<std::string> shownMenus;
    // Action names that the chart passes to its command handler, in the order they arrive.
    std::vector<std::string> commands;
    // Index of the item the scripted menu answers with: 0 takes the first item, while the default
    // of -1 matches none.
    int64_t pick = -1;

    std::shared_ptr<QXGanttScrollView> scroll = std::make_shared<QXGanttScrollView>(Rect{0, 0, 900, 300});

    // The view has to be in the window before the first press, because press converts points
    // through the view to window coordinates.
    MouseFixture() {
        window->contentView()->addSubview(scroll);
        scroll->setDocumentView(view);
        view->setCanvasMenu(canvasMenu);
        view->setTaskMenu(taskMenu);
        view->setCommandHandler([this](const std::string& action) { commands.push_back(action); });
        // The responder captures this fixture but is kept by the shared application, so the
        // destructor has to take it out again.
        Application::shared().setMenuResponder([this](const platform::Menu& menu) {
            // A menu without a title that has a single item is recorded under that item's title;
            // this is how the link menu can be told from the other two.
            shownMenus.push_back(menu.title().empty() && menu.numberOfItems() == 1 ? menu.itemAtIndex(0)->title()
                                                                                  : menu.title());
            return pick;
        });
    }
    // Removing the responder keeps later menus from calling into a destroyed fixture, and emptying
    // the queue keeps leftover events from reaching the next test.
    ~MouseFixture() {
        Application::shared().setMenuResponder(nullptr);
        Application::shared().discardEventsMatchingMask(platform::AnyEventMask);
        window->close();
    }
    // Sends one mouse event at a point given in view coordinates. Flags carry modifier keys, and a
    // click count of 2 makes it a double click.
    void press(Point p, EventType type = EventType::LeftMouseDown, uint64_t flags = 0, int64_t clicks = 1) {
        auto& app = Application::shared();
        // A left press may start tracking that waits for the button's release, so the release is
        // queued before the press is sent. Double clicks and right clicks get no queued release.
        if (type == EventType::LeftMouseDown && clicks == 1)
            app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, view->convertPointToView(p, nullptr), flags, 0,
                                            window.get(), 1));
        app.sendEvent(Event::mouseEvent(type, view->convertPointToView(p, nullptr), flags, 0, window.get(), clicks));
        // A release that nobody consumed, for instance because a menu came up instead of tracking,
        // must not be left for the next press.
        app.discardEventsMatchingMask(platform::AnyEventMask);
    }
    // The bar's frame is relative to its row, so the row is needed again to place it in the view.
    Point barMid(int64_t row) {
        const Rect bar = view->convertBoundsForRow(cell(row).taskFrame(), row);
        return {bar.midX(), bar.midY()};
    }
    // Returns null both for no selection and for several nodes, so a match with a branch also
    // proves that it is selected alone.
    QXNode* selected() {
        auto selection = view->layoutContext()->selection();
        return selection && selection->count() == 1 ? selection->lastNode().get() : nullptr;
    }
};

} // namespace

// Presses on a bar, beside it, below the rows and on a hidden task, and tells the results apart by
// selection, command list and recorded menus.
TEST(QXGanttViewMouseTest, ClicksSelectOpenTheTaskSheetOrShowMenus) {
    MouseFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    auto b = f.addTask("B", at(3, 8), 8);
    auto hidden = f.addTask("Hidden", at(4, 8), 8);
    // The hidden task still takes up row 2, so the test can double click in that row.
    f.taskOf(*hidden)->setHidden(true);
    f.attach();
    const Rect barB = f.view->convertBoundsForRow(f.cell(1).taskFrame(), 1);

    f.press(f.barMid(0));
    EXPECT_EQ(f.selected(), a.get());
    // Below the last row: the document node.
    f.press({10, f.view->rectOfRow(2).maxY() + 30});
    // Only rows 0 to 2 exist, yet the point 30 below them gives row 4. An index from rowAtPoint
    // can thus lie past the last row and has to be checked against the number of rows.
    EXPECT_EQ(f.view->rowAtPoint({10, f.view->rectOfRow(2).maxY() + 30}), 4);
    EXPECT_EQ(f.selected(), f.document.get());
    // A double click on a bar opens the task sheet; beside the bar or on a hidden task it does nothing.
    f.press(f.barMid(1), EventType::LeftMouseDown, 0, 2);
    f.press({barB.maxX() + 40, barB.midY()}, EventType::LeftMouseDown, 0, 2);
    f.press({20, f.view->rectOfRow(2).midY()}, EventType::LeftMouseDown, 0, 2);
    // Of the three double clicks only the one on B's bar led to a command.
    EXPECT_EQ(f.commands, (std::vector<std::string>{"showTaskInfo:"}));

    // Control-click and right click on a bar select its branch before the task menu shows; beside a bar the canvas
    // menu shows and the selection stays.
    f.press(f.barMid(0));
    f.press(f.barMid(1), EventType::LeftMouseDown, platform::ControlKeyMask);
    EXPECT_EQ(f.selected(), b.get());
    f.press(f.barMid(0), EventType::RightMouseDown);
    EXPECT_EQ(f.selected(), a.get());
    f.press({barB.maxX() + 40, barB.midY()}, EventType::RightMouseDown);
    // A stays selected although the click was in B's row: what counts is the bar, not the row.
    EXPECT_EQ(f.selected(), a.get());
    f.press({barB.maxX() + 40, barB.midY()}, EventType::LeftMouseDown, platform::ControlKeyMask);
    // The two clicks on bars gave the task menu, the two beside B's bar the canvas menu, in the
    // order they were made.
    EXPECT_EQ(f.shownMenus, (std::vector<std::string>{"task", "task", "canvas", "canvas"}));
}

// Finds a point on the link by trial, edits the link through its menu, then hides the predecessor
// and clicks the same point again.
TEST(QXGanttViewMouseTest, ARightClickOnALinkShowsTheLinkMenuUnlessAnEndIsHidden) {
    MouseFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    auto b = f.addTask("B", at(3, 8), 8);
    ASSERT_TRUE(f.taskOf(*b)->addPredecessorTask(f.taskOf(*a)));
    f.attach();
    ASSERT_EQ(f.view->relationCells().size(), 1u);
    auto& link = *f.view->relationCells()[0];
    // Has the link built before its bounds and hit test are used to search for a point.
    link.constructCell(true);
    // A point on the link's line.
    std::optional<Point> onLine;
    // The search goes in steps of half a point over the bounds widened by 1 on each side, and both
    // loops end at the first hit. The test therefore does not depend on the route the line takes.
    const Rect box = link.pathBounds().insetBy(-1, -1);
    for (double y = box.minY(); y <= box.maxY() && !onLine; y += 0.5)
        for (double x = box.minX(); x <= box.maxX() && !onLine; x += 0.5)
            if (link.hitTest({x, y}))
                onLine = Point{x, y};
    ASSERT_TRUE(onLine);
    // Chooses the menu's first and only item, so the press below goes on to the link editor.
    f.pick = 0;
    int edits = 0;
    QXTaskNode* editedPredecessor = nullptr;
    // The editor gets the predecessor first and the successor second; only the predecessor is kept
    // for the check.
    f.view->setLinkEditor([&](QXTaskNode* predecessor, QXTaskNode*) {
        ++edits;
        editedPredecessor = predecessor;
    });
    f.press(*onLine, EventType::RightMouseDown);
    ASSERT_EQ(f.shownMenus.size(), 1u);
    EXPECT_EQ(f.shownMenus[0], "Edit Link...");
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(editedPredecessor, f.taskOf(*a).get());
    EXPECT_EQ(f.selected(), b.get()); // the successor's branch

    // A hidden predecessor: the click falls through to the bars and the canvas.
    f.pick = -1;
    f.taskOf(*a)->setHidden(true);
    f.settleChart();
    f.press(*onLine, EventType::RightMouseDown);
    // The last recorded menu was Edit Link..., so this would fail if no menu had come up at all.
    // It proves that another menu was shown in its place.
    EXPECT_NE(f.shownMenus.back(), "Edit Link...");
}

TEST(QXGanttViewMouseTest, ToolTipsAndCursorsFollowTheTaskKind) {
    MouseFixture f;
    auto summary = f.addTask("Summary", at(2, 8), 8);
    // The child makes its parent a summary and takes row 1, which puts the milestone in row 2 and
    // the dated task in row 3.
    f.addTask("Child", at(2, 8), 16, summary.get());
    auto milestone = f.addTask("Milestone", at(4, 8), 0);
    auto dated = f.addTask("Dated", at(3, 8), 8);
    f.taskOf(*dated)->setDeadline(at(6));
    // With this format the task's 8 hours read as 1 day in the tool tip below.
    f.taskOf(*dated)->setDurationFormat(QXTimeSpanFormatter::formatForScale(2, false, false));
    dated->setComplete(40);
    f.document->style()->setDocumentCurrencyDecimals(2);
    f.attach();

    // The standard task's tool tip, line by line.
    HSDateTimeFormatter dates;
    const std::string tip = f.view->toolTipForPoint(f.barMid(3));
    // Dates go through the formatter instead of being spelled out. The fixed parts follow from the
    // setup: two currency decimals give $0.00, and the completion of 40 gives 40%.
    const std::string expected = dates.stringForTaskDate(*dated->beginDate()) + " - " +
                                 dates.stringForTaskDate(*dated->endDate()) + "\nDuration : 1 day" +
                                 "\nWork : 0 hrs" + "\nCost : " + "$0.00" + "\nCompletion : 40%" +
                                 "\nDeadline : " + dates.stringForTaskDate(*f.taskOf(*dated)->deadline());
    EXPECT_EQ(tip, expected);
    // Points above the first row and below the last belong to no task and give an empty text.
    EXPECT_EQ(f.view->toolTipForPoint({5, -3}), "");
    EXPECT_EQ(f.view->toolTipForPoint({5, f.view->rectOfRow(3).maxY() + 50}), "");
    EXPECT_NE(tip.find("\nWork : "), std::string::npos);

    // Cursor rectangles: the summary only links, the milestone only moves, the standard task has all three
    // (and its deadline a move cursor).
    auto cursorsIn = [&](int64_t row) {
        // Lists the cursors of one row in the order the view holds them. Custom image cursors
        // share one name and are listed as image, so the lists show how many there are and where,
        // but not which picture each has.
        std::vector<std::string> names;
        const Rect r = f.view->rectOfRow(row);
        // A rectangle belongs to the row that contains its middle. The lower edge is excluded, so
        // a middle right on a border counts for one row only.
        for (const auto& c : f.view->cursorRects())
            if (c.rect.midY() >= r.minY() && c.rect.midY() < r.maxY())
                names.push_back(c.cursor.name() == "custom" ? "image" : c.cursor.name());
        return names;
    };
    EXPECT_EQ(cursorsIn(0), (std::vector<std::string>{"image"}));
    EXPECT_EQ(cursorsIn(2), (std::vector<std::string>{"image"}));
    // Three entries belong to the bar and one to the deadline, which makes four.
    EXPECT_EQ(cursorsIn(3), (std::vector<std::string>{"image", "ew-resize", "image", "image"}));
    // Each cursor rectangle has its tool tip.
    EXPECT_EQ(f.view->toolTipAtPoint(f.barMid(3)), expected);
    (void)milestone;
}

// Takes each toggle through validating, performing, validating again and undoing, so the stored
// value, the check mark and the undo step are tested together.
TEST(QXGanttViewMouseTest, TogglesChangeTheModelAndCheckTheirItems) {
    GanttFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    struct Case {
        const char* action;
        std::function<bool()> read;
    };
    auto style = f.view->style();
    // Each reader fetches the value anew when called, so the same one serves before the action,
    // after it and after the undo.
    const std::vector<Case> cases{
        {"toggleCriticalPath:", [&] { return f.project->showCriticalPath(); }},
        {"toggleToday:", [&] { return style->documentGanttShowToday(); }},
        {"toggleTaskName:", [&] { return style->taskShowTaskName(); }},
        {"toggleResourceName:", [&] { return style->taskShowResources(); }},
        {"toggleGanttHorizontalLine:", [&] { return style->documentGanttHorizontalLines(); }},
        {"toggleGanttVerticalLine:", [&] { return style->documentGanttVerticalLines(); }},
    };
    for (const auto& c : cases) {
        const bool before = c.read();
        platform::MenuItem item("x", c.action);
        // Validating also sets the item's check mark, so the state may only be read after this
        // call.
        EXPECT_TRUE(f.view->validateMenuItem(item));
        EXPECT_EQ(item.state() == platform::ControlStateValue::On, before) << c.action;
        // Has to stop the test on failure, because the undo below would otherwise act on something
        // other than this toggle.
        ASSERT_TRUE(f.view->tryToPerform(c.action, &item));
        EXPECT_EQ(c.read(), !before) << c.action;
        f.view->validateMenuItem(item);
        EXPECT_EQ(item.state() == platform::ControlStateValue::On, !before) << c.action;
        // Brings the old value back, so one undo step must cover the whole toggle.
        f.undo->undo();
        EXPECT_EQ(c.read(), before) << c.action;
    }
    platform::MenuItem unknown("x", "notAChartAction:");
    EXPECT_FALSE(f.view->validateMenuItem(unknown));
}

namespace {

// A chart in a narrow scroll view, for the go-to commands.
struct ScrollFixture : GanttFixture {
    // Only 300 points wide, so that the chart has room to scroll sideways.
    std::shared_ptr<QXGanttScrollView> scroll = std::make_shared<QXGanttScrollView>(Rect{0, 0, 300, 200});
    ScrollFixture() { scroll->setDocumentView(view); }
    Rect visible() { return view->visibleRect(); }
};

} // namespace

TEST(QXGanttViewMouseTest, GoingToTodayWidensTheChartToToday) {
    // The fixture's project lies in March 2026, before today: the chart grows to today and shows its right end.
    ScrollFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    // Precondition: today has to lie after the chart's end, otherwise nothing would need widening.
    ASSERT_LT(f.view->maxTime()->compare(HSDateTime::currentDate()), 0);
    f.view->gotoToday();
    ASSERT_TRUE(f.view->requestedTime());
    EXPECT_GE(f.view->maxTime()->compare(HSDateTime::currentDate()), 0);
    // The visible part ends where the chart ends, so it is scrolled fully to the right.
    EXPECT_NEAR(f.visible().maxX(), f.view->frame().width(), 1);
    const double todayX = f.view->positionForTime(HSDateTime::currentDate());
    EXPECT_TRUE(f.visible().contains({todayX, f.visible().minY()}));
    // Today visible: nothing happens, not even a reload.
    const int reloads = f.view->reloadCount();
    f.view->gotoToday();
    // The scroll position would look the same after a needless reload, so only the counter can
    // show that the second call did nothing.
    EXPECT_EQ(f.view->reloadCount(), reloads);
}

// Covers three targets: a task near the chart's end, the earliest task, and one whose row is
// folded away.
TEST(QXGanttViewMouseTest, GoingToATaskScrollsAndWidensTheChartForTheLastTask) {
    ScrollFixture f;
    auto first = f.addTask("First", at(2, 8), 8);
    auto parent = f.addTask("Parent", at(2, 8), 8);
    // Despite the variable's name this task is never flagged as hidden; it only loses its row once
    // its parent is collapsed.
    auto hiddenChild = f.addTask("Folded", at(20, 8), 8, parent.get());
    auto last = f.addTask("Last", at(27, 8), 8);
    f.attach();
    // Copied by value, because the chart's own end time is about to move.
    const auto maxBefore = *f.view->maxTime();
    f.view->gotoTask(f.taskOf(*last).get());
    EXPECT_GT(f.view->maxTime()->baseSeconds(), maxBefore.baseSeconds());
    const int64_t row = f.view->rowForItem(last.get());
    const Rect area = f.view->cellAtRow(row)->drawingRectForBounds(f.view->rectOfRow(row));
    // The row's drawing area, not the bar itself, is brought to the left edge. For the last task
    // this needs chart to its right to fill the visible width, which is why the end time had to
    // grow.
    EXPECT_NEAR(f.visible().minX(), area.minX(), 1);

    // The earliest selected task (none selected: the roots) brings the first bar to the left edge.
    f.view->gotoSelectedTask();
    const int64_t firstRow = f.view->rowForItem(first.get());
    const Rect firstArea = f.view->cellAtRow(firstRow)->drawingRectForBounds(f.view->rectOfRow(firstRow));
    // Its area starts before the chart's left edge (the link square): the chart scrolls as far as it can.
    EXPECT_NEAR(f.visible().minX(), std::max(0.0, firstArea.minX()), 1);

    // A task whose row is folded away: nothing happens.
    f.view->layoutContext()->styleForNode(parent.get())->setBranchCollapsed(true);
    // Collapsing changes the rows, so the chart has to settle before the visible part is noted;
    // otherwise the comparison below could pick up the change of layout.
    f.settleChart();
    const Rect before = f.visible();
    f.view->gotoTask(f.taskOf(*hiddenChild).get());
    EXPECT_EQ(f.visible(), before);
}

// Works the popover's menus as a user would: choose an item, send the action, then compare the
// holder's tiers.
TEST(QXGanttViewMouseTest, ThePopoverAppliesTierChoices) {
    GanttFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    auto* holder = f.view->timeHolder();
    auto controller = std::make_shared<QXGanttScaleController>();
    controller->setGanttView(f.view.get());
    // The returned view is not used; asking for it comes first so that the controls are there when
    // the menus are read.
    controller->view();
    // Units without bottom tiers are not offered on top.
    for (const auto& item : controller->topUnitPopup().menu()->itemArray()) {
        // Items carry the unit's id as represented object, so the lookup does not depend on the
        // displayed title.
        auto* unit = holder->unitWithId(item->representedObject().stringValue());
        ASSERT_TRUE(unit);
        EXPECT_FALSE(unit->bottomTiers().empty());
    }
    // Choosing an item in code does not apply it, so each use is followed by scaleAction with the
    // same pop-up as sender. A failed ASSERT in here leaves only the lambda, not the test.
    auto select = [](platform::PopUpButton& popup, const std::string& identifier) {
        const int64_t index = popup.indexOfItemWithRepresentedObject(platform::PropertyValue(identifier));
        ASSERT_GE(index, 0) << identifier;
        popup.selectItemAtIndex(index);
    };
    ASSERT_EQ(holder->topUnit()->uid(), "Weeks");
    ASSERT_EQ(holder->bottomUnit()->uid(), "Days");

    // A bottom label: only the bottom tier changes.
    const std::string topLabel = holder->topTierLabel()->uid();
    const auto& dayLabels = holder->bottomUnit()->labelList();
    ASSERT_GE(dayLabels.size(), 2u);
    // Takes whichever of the first two labels is not in use, so that the choice is a real change;
    // at least two were asserted above.
    const std::string otherDayLabel =
        dayLabels[0]->uid() == holder->bottomTierLabel()->uid() ? dayLabels[1]->uid() : dayLabels[0]->uid();
    select(controller->bottomLabelPopup(), otherDayLabel);
    controller->scaleAction(&controller->bottomLabelPopup());
    EXPECT_EQ(holder->bottomTierLabel()->uid(), otherDayLabel);
    EXPECT_EQ(holder->topTierLabel()->uid(), topLabel);

    // A new top unit that allows the bottom unit keeps it, with both labels back at their defaults.
    auto* months = holder->unitWithId("Months");
    // Precondition for keeping the bottom unit: months must list days among their bottom tiers.
    ASSERT_TRUE(months->hasBottomTierForId("Days"));
    select(controller->topUnitPopup(), "Months");
    controller->scaleAction(&controller->topUnitPopup());
    EXPECT_EQ(holder->topUnit()->uid(), "Months");
    EXPECT_EQ(holder->bottomUnit()->uid(), "Days");
    EXPECT_EQ(holder->topTierLabel()->uid(), months->defTopLabel());
    // The other day label chosen before is given up here, although the day unit itself stays.
    EXPECT_EQ(holder->bottomTierLabel()->uid(), holder->bottomUnit()->defBottomLabel());
    // The menus followed the change.
    EXPECT_EQ(controller->topUnitPopup().selectedItem()->representedObject().stringValue(), "Months");

    // A top unit that does not allow it switches to its default bottom tier.
    auto* years = holder->unitWithId("Years");
    // The opposite precondition: years must not list days, so the bottom unit has to change as
    // well.
    ASSERT_TRUE(years && !years->hasBottomTierForId("Days"));
    select(controller->topUnitPopup(), "Years");
    controller->scaleAction(&controller->topUnitPopup());
    EXPECT_EQ(holder->topUnit()->uid(), "Years");
    EXPECT_EQ(holder->bottomUnit()->uid(), years->defBottomTier());
    // The choice is stored in the document.
    EXPECT_EQ(f.view->style()->documentGanttTopUnitId(), "Years");

    // Any other sender changes nothing.
    platform::MenuItem stranger("x");
    // The action goes by its sender, and a menu item is none of the controller's pop-ups.
    controller->scaleAction(&stranger);
    EXPECT_EQ(holder->topUnit()->uid(), "Years");
}

// Follows the popover through its life: a first right click creates the controller, a second one
// leaves it in place, and closing releases it.
TEST(QXGanttViewMouseTest, ARightClickOnTheTiersOpensThePopoverOnce) {
    MouseFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    auto* header = f.view->headerView();
    ASSERT_TRUE(header);
    // The event goes straight to the header view instead of through the application, so neither
    // the queue nor the menu responder is involved.
    header->rightMouseDown(Event::mouseEvent(EventType::RightMouseDown, {5, 5}, 0, 0, f.window.get(), 1));
    auto* controller = f.view->scaleController();
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->isActivePopover());
    header->rightMouseDown(Event::mouseEvent(EventType::RightMouseDown, {5, 5}, 0, 0, f.window.get(), 1));
    EXPECT_EQ(f.view->scaleController(), controller); // already shown: nothing more
    // Closing drops the controller, so the next showing starts afresh.
    controller->popover()->close();
    // The controller is let go by work that runs in the run loop after the close, so the loop has
    // to go idle before the check. The local pointer must not be used after this.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(f.view->scaleController());
}
