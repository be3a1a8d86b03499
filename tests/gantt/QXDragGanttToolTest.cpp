/*
 * Drives bar drags in the chart with scripted mouse and key events and checks what they do to the
 * tasks' dates, durations, completion and links. The drags and the release are queued before the
 * press is sent, because handling the press runs the tool's loop, which takes its further events
 * from that queue. Each test adds its tasks first, then attaches the chart, and only then reads
 * frames from the cells. A change may reload the chart, so a cell's frame is read again before the
 * next drag that depends on it.
 */
#include "GanttTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "gantt/QXDragGanttTool.h"
#include "gantt/QXGanttDragItemView.h"
#include "gantt/QXGanttTimeHolder.h"
#include "model/QXStyleNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using platform::Application;
using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;

namespace {

// A chart in a headless window; drags are scripted as queued events that the tool's loop takes.
struct DragFixture : GanttFixture {
    std::shared_ptr<platform::Window> window =
        std::make_shared<platform::Window>(Rect{0, 0, 900, 300}, platform::Window::Titled);
    int alerts = 0;

    DragFixture() {
        view->setFrame({0, 0, 900, 300});
        window->contentView()->addSubview(view);
        // An answer is given at once, so a refusal by the model is counted and does not leave the
        // test waiting in a modal alert.
        Application::shared().setModalResponder([this](platform::Window&) -> std::optional<int64_t> {
            ++alerts;
            return platform::AlertFirstButtonReturn;
        });
    }
    // The responder captures this fixture and queued events name its window, so both are cleared
    // from the shared application before the window closes. Otherwise they would reach into the
    // next test.
    ~DragFixture() {
        Application::shared().setModalResponder(nullptr);
        Application::shared().discardEventsMatchingMask(platform::AnyEventMask);
        window->close();
    }
    // Mouse events carry window coordinates, while the tests reckon in the view's.
    Point inWindow(Point p) { return view->convertPointToView(p, nullptr); }
    Rect inView(const Rect& r, int64_t row) { return view->convertBoundsForRow(r, row); }
    // Presses at `from`, drags through `path` and releases at the last point (view coordinates).
    void drag(Point from, std::vector<Point> path, bool release = true) {
        auto& app = Application::shared();
        for (const auto& p : path)
            app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, inWindow(p), 0, 0, window.get(), 1));
        // An empty path releases at the press point, which makes the drag a plain click.
        if (release)
            app.postEvent(
                Event::mouseEvent(EventType::LeftMouseUp, inWindow(path.empty() ? from : path.back()), 0, 0,
                                  window.get(), 1));
        // This returns when the tool's loop has ended, so the drag's result can be checked right
        // after the call.
        app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, inWindow(from), 0, 0, window.get(), 1));
        // Events the loop did not take would otherwise be read by the next drag as its own.
        app.discardEventsMatchingMask(platform::AnyEventMask);
        settleChart();
    }
    Point mid(const Rect& r) { return {r.midX(), r.midY()}; }
};

} // namespace

TEST(QXDragGanttToolTest, ZonesFollowWhereThePressBeganOnTheBar) {
    DragFixture f;
    auto parent = f.addTask("Summary", at(2, 8), 8);
    auto a = f.addTask("A", at(2, 8), 16, parent.get());
    auto m = f.addTask("M", at(4, 8), 0);
    f.attach();
    // A press with no drag changes nothing; zones are read from a tool started by hand.
    struct Case {
        // The point is computed by a function, not stored, because it has to be worked out again
        // from the cell that exists after a reload.
        int64_t row;
        std::function<Point(QXGanttTaskBarCell&)> where;
        int zone;
    };
    auto barMid = [&](int64_t row) { return [&, row](QXGanttTaskBarCell& c) { return f.mid(f.inView(c.taskFrame(), row)); }; };
    // Row 0 is the parent task, where a press on the middle starts a link; row 1 is its child,
    // with a zone for each handle; row 2 has no duration and still moves. The last case presses 60
    // points to the right of the bar, beside everything.
    const std::vector<Case> cases{
        {0, barMid(0), QXDragGanttTool::ZoneLink},
        {1, barMid(1), QXDragGanttTool::ZoneMove},
        {1, [&](QXGanttTaskBarCell& c) { return f.mid(f.inView(c.durationDragFrame(), 1)); }, QXDragGanttTool::ZoneDuration},
        {1, [&](QXGanttTaskBarCell& c) { return f.mid(f.inView(c.completeDragFrame(), 1)); }, QXDragGanttTool::ZoneCompletion},
        {2, barMid(2), QXDragGanttTool::ZoneMove},
        {1, [&](QXGanttTaskBarCell& c) { Rect r = f.inView(c.taskFrame(), 1); return Point{r.maxX() + 60, r.midY()}; },
         QXDragGanttTool::ZoneNone},
    };
    for (const auto& c : cases) {
        const Point p = c.where(f.cell(c.row));
        f.drag(p, {{p.x + 1, p.y}}, false); // no release: the loop ends when the queue runs dry
        // The cell anew: the selection the press made may have reloaded the chart.
        auto& cell = f.cell(c.row);
        // If the reload had shifted the bar, the press below would fall into another zone than the
        // case means.
        ASSERT_EQ(c.where(cell), p);
        auto tool = std::make_shared<QXDragGanttTool>();
        tool->setContext(f.view->layoutContext());
        tool->setEditedObject(cell.shared_from_this());
        ASSERT_TRUE(tool->activateTool());
        // The release has to be waiting before the tool starts, as its loop runs inside
        // startWithEvent.
        Application::shared().postEvent(Event::mouseEvent(EventType::LeftMouseUp, f.inWindow(p), 0, 0, f.window.get(), 1));
        tool->startWithEvent(Event::mouseEvent(EventType::LeftMouseDown, f.inWindow(p), 0, 0, f.window.get(), 1));
        // The zone is read after the tool has finished: it keeps the zone of its last press
        // although it is no longer active.
        EXPECT_EQ(tool->zone(), c.zone) << "row " << c.row << " at " << p.x << "," << p.y;
        EXPECT_FALSE(tool->isActive());
    }
    (void)a;
    (void)m;
}

// The vertical distance decides between moving and linking, and the decision holds for the rest of
// the drag. The alert count runs on through the whole test, so an unchanged number means that the
// last drag raised none.
TEST(QXDragGanttToolTest, MovingABar21PointsDownDrawsALinkInstead) {
    DragFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    auto b = f.addTask("B", at(3, 8), 8);
    f.attach();
    const Rect barA = f.inView(f.cell(0).taskFrame(), 0);
    const Rect barB = f.inView(f.cell(1).taskFrame(), 1);
    const auto beginA = *a->beginDate();
    const Point start{barA.minX() + 3, barA.midY()};
    // Down past 20 points (a link), then back up over A's own row: still a link, never a move again.
    f.drag(start, {{start.x + 5, start.y + 21}, {start.x + 5, start.y + 2}, {barB.midX(), barB.midY()}});
    // The relation is kept by the task the drag ended on, B, and names the task it began on, A, as
    // predecessor.
    ASSERT_EQ(f.taskOf(*b)->relations().size(), 1u);
    EXPECT_EQ(f.taskOf(*b)->relations()[0]->predecessorTask(), f.taskOf(*a));
    EXPECT_EQ(f.taskOf(*b)->relations()[0]->linkType(), 1);
    // A drag taken for a move would have shifted A's start by the sideways part of the path.
    EXPECT_EQ(a->beginDate()->baseSeconds(), beginA.baseSeconds());
    EXPECT_EQ(f.alerts, 0);

    // Again onto the same task: the link exists, nothing changes and no alert shows.
    f.drag(start, {{start.x, start.y + 21}, {barB.midX(), barB.midY()}});
    EXPECT_EQ(f.taskOf(*b)->relations().size(), 1u);
    EXPECT_EQ(f.alerts, 0);
    // Onto itself: the model's refusal is shown.
    f.drag(start, {{start.x, start.y + 21}, {barA.midX() + 2, barA.midY()}});
    EXPECT_EQ(f.alerts, 1);
    EXPECT_TRUE(f.taskOf(*a)->relations().empty());
    // Beside every bar: nothing.
    f.drag(start, {{start.x, start.y + 21}, {barB.maxX() + 80, barB.midY()}});
    EXPECT_EQ(f.alerts, 1);
}

TEST(QXDragGanttToolTest, CompletionMovesInStepsOfFivePercent) {
    // The distance dragged is cut to whole steps of 5 towards zero, then added, and the sum is
    // held within 0 to 100. So 40 with 12 gives 40 + 10 = 50, 4 and -4 both give no step and leave
    // 40, and 90 with 30 stops at 100. Rounding the sum instead would turn 44 into 45.
    struct Case {
        int64_t from;
        double percentOfStrip;
        int64_t expected;
    };
    for (const Case& c : std::vector<Case>{{40, 12, 50}, {40, 4, 40}, {40, -4, 40}, {40, -300, 0}, {90, 30, 100}}) {
        DragFixture f;
        auto a = f.addTask("A", at(2, 8), 40);
        a->setComplete(c.from);
        f.attach();
        auto& cell = f.cell(0);
        // The full width of the strip counts as 100 percent, so a share of it is a distance in
        // percentage points.
        const double pw = cell.percentFrame().width();
        const Point p = f.mid(f.inView(cell.completeDragFrame(), 0));
        f.drag(p, {{p.x + pw * c.percentOfStrip / 100, p.y}});
        EXPECT_EQ(a->complete(), c.expected) << c.from << " + " << c.percentOfStrip << "%";
    }
}

TEST(QXDragGanttToolTest, AMovedBarSnapsToTheBottomTier) {
    // Day scale: floored to midnight, then the branch moves it to the day's start of work.
    {
        DragFixture f;
        auto a = f.addTask("A", at(2, 8), 8);
        f.attach();
        const Rect bar = f.inView(f.cell(0).taskFrame(), 0);
        // The distance is what counts, not where the bar is gripped: it carries the start from 2
        // March 08:00 to 4 March 15:00, which floors to 4 March 00:00 and ends at 08:00.
        const double dx = f.xOf(at(4, 15)) - f.xOf(at(2, 8));
        f.drag({bar.minX() + 2, bar.midY()}, {{bar.minX() + 2 + dx, bar.midY()}});
        EXPECT_EQ(a->beginDate()->baseSeconds(), at(4, 8).baseSeconds());
    }
    // Week scale: a Saturday goes to the start of work of Friday; a Wednesday before its end of work to its start.
    struct Case {
        HSDateTime drop;
        HSDateTime expected;
    };
    // The third case is dropped on Wednesday at 18:00, when work is over, so it goes forward to
    // Thursday's start of work, while 15:00 on the same day goes back to 08:00.
    for (const Case& c : {Case{at(14, 10), at(13, 8)}, Case{at(11, 15), at(11, 8)}, Case{at(11, 18), at(12, 8)}}) {
        DragFixture f;
        auto a = f.addTask("A", at(2, 8), 8);
        f.addTask("B", at(30, 8), 8);
        f.attach();
        auto* holder = f.view->timeHolder();
        auto* months = holder->unitWithId("Months");
        auto* weeks = holder->unitWithId("Weeks");
        ASSERT_TRUE(months && weeks);
        ASSERT_TRUE(holder->setUnitsTopBottom(months->labelList().front(), weeks->labelList().front()));
        // Bar frames and date positions both depend on the time scale, so the chart has to settle
        // on the new tiers before either is read.
        f.settleChart();
        const Rect bar = f.inView(f.cell(0).taskFrame(), 0);
        const double dx = f.xOf(c.drop) - f.xOf(*a->beginDate());
        f.drag({bar.minX() + 1, bar.midY()}, {{bar.minX() + 1 + dx, bar.midY()}});
        EXPECT_EQ(a->beginDate()->description(), c.expected.description()) << c.drop.description();
    }
}

TEST(QXDragGanttToolTest, TheFinishHandleSetsTheDurationToTheEndOfTheDayUnderTheMouse) {
    DragFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    f.attach();
    auto task = f.taskOf(*a);
    const Point grip = f.mid(f.inView(f.cell(0).durationDragFrame(), 0));
    // Released in the middle of Wednesday's column: Monday 08:00 to Thursday 00:00 is 3 working days.
    f.drag(grip, {{f.xOf(at(4, 12)), grip.y}});
    EXPECT_DOUBLE_EQ(task->durationSeconds(), 3 * 8 * 3600);
    // Undone in one step.
    f.undo->undo();
    EXPECT_DOUBLE_EQ(task->durationSeconds(), 8 * 3600);

    // An elapsed duration counts calendar time.
    task->setDurationFormat(QXTimeSpanFormatter::formatForScale(2, false, true));
    // The handle sits at another place now that the duration has changed, so it is looked up again
    // before each drag.
    const Point grip2 = f.mid(f.inView(f.cell(0).durationDragFrame(), 0));
    f.drag(grip2, {{f.xOf(at(3, 12)), grip2.y}});
    // That is 16 hours left of Monday and 24 of Tuesday, nights included.
    EXPECT_DOUBLE_EQ(task->durationSeconds(), 40 * 3600); // Monday 08:00 to Wednesday 00:00

    // Dragged before the start: nothing.
    const double before = task->durationSeconds();
    // The end of Sunday 1 March is Monday 00:00, still ahead of the start at 08:00, so the
    // duration would come out negative.
    const Point grip3 = f.mid(f.inView(f.cell(0).durationDragFrame(), 0));
    f.drag(grip3, {{f.xOf(at(1, 12)), grip3.y}});
    EXPECT_DOUBLE_EQ(task->durationSeconds(), before);
}

TEST(QXDragGanttToolTest, EscapeAndOtherKeysDuringADrag) {
    DragFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    f.attach();
    const Rect bar = f.inView(f.cell(0).taskFrame(), 0);
    const auto begin = a->beginDate()->baseSeconds();
    auto& app = Application::shared();
    const Point from{bar.minX() + 2, bar.midY()};
    const Point to{from.x + f.xOf(at(5, 8)) - f.xOf(at(2, 8)), from.y};
    // Keys have to come between the drag and the release, so this test queues its events itself
    // and does not use the fixture's drag.
    auto key = [&](uint16_t code) {
        return Event::keyEvent(EventType::KeyDown, {}, 0, 0, f.window.get(), "", "", false, code);
    };
    // Another key is ignored; the drop moves the task.
    app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, f.inWindow(to), 0, 0, f.window.get(), 1));
    app.postEvent(key(platform::keycode::Space));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, f.inWindow(to), 0, 0, f.window.get(), 1));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, f.inWindow(from), 0, 0, f.window.get(), 1));
    EXPECT_NE(a->beginDate()->baseSeconds(), begin);
    // Undoing the move also puts the bar back under the press point for the second half.
    f.undo->undo();
    EXPECT_EQ(a->beginDate()->baseSeconds(), begin);
    // Escape cancels: no change, the overlay is gone.
    app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, f.inWindow(to), 0, 0, f.window.get(), 1));
    app.postEvent(key(platform::keycode::Escape));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, f.inWindow(to), 0, 0, f.window.get(), 1));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, f.inWindow(from), 0, 0, f.window.get(), 1));
    // Escape ends the drag ahead of the release, which may still be queued.
    app.discardEventsMatchingMask(platform::AnyEventMask);
    EXPECT_EQ(a->beginDate()->baseSeconds(), begin);
    for (const auto& sub : f.view->subviews())
        EXPECT_FALSE(dynamic_cast<QXGanttDragItemView*>(sub.get()));
}

TEST(QXDragGanttToolTest, AStyleTemplateRefusesTheTool) {
    DragFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    // Set only after the chart is attached, so that there is a cell to hand to the tool; the
    // refusal comes from activateTool, before any event.
    f.document->setStyleTemplate(true);
    auto tool = std::make_shared<QXDragGanttTool>();
    tool->setContext(f.view->layoutContext());
    tool->setEditedObject(f.cell(0).shared_from_this());
    EXPECT_FALSE(tool->activateTool());
}
