/*
 * Tests the timeline layout from dated branches to boxes, bars, rulers and their labels. A test
 * adds branches to the fixture's document, changes the document's style or time scale, and then
 * calls timeline(), which brings the layout up to date and returns the cell to inspect. Expected
 * positions come from fixed pixel distances or from the cell's own mapping of seconds to x. The
 * ruler tests build on the same fixture and choose two dates so that their distance, spread over
 * 700 pixels, gives a known number of seconds per pixel. Tests of drawing use a bitmap or a
 * measurer that records texts, and the tooltip test runs on a clock of its own.
 */
#include "canvas/CanvasTestSupport.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXTextCell.h"
#include "canvas/QXTimelineBarCell.h"
#include "canvas/QXTimelineBranchCell.h"
#include "canvas/QXTimelineCell.h"
#include "canvas/QXTimelineRulerCell.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/ManualClock.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "utilities/HSDateTimeFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using platform::Rect;

constexpr int64_t Day = 86400;
// 365 days of 86400 seconds, without leap days. It serves as the expected step of the scales that
// count in years.
constexpr int64_t Year = 31536000;

// A conversion that fails is reported with its seconds, and the test goes on with a default date
// instead of reading an empty optional.
HSDateTime at(int64_t seconds) {
    auto date = HSDateTime::dateTimeWithBaseSeconds(seconds);
    EXPECT_TRUE(date) << seconds;
    return date.value_or(HSDateTime());
}

// A date made of a year alone is not treated like a full date: the bracket test expects 2019 to
// 2022 around years(2020), but 2020 to 2021 around 17 May 2020.
HSDateTime years(int64_t year) {
    return HSDateTime::withYears(year);
}

// Splits the seconds into clock fields: 21000 becomes 5 hours, 50 minutes and 0 seconds. The
// callers stay below 86400, so the hour stays within the day.
HSDateTime daysScale(int64_t day, int64_t secondsIntoDay = 0) {
    HSDateTime date = HSDateTime::withDays(day);
    date.setHour(secondsIntoDay / 3600);
    date.setMinute(int8_t(secondsIntoDay % 3600 / 60));
    date.setSecond(int8_t(secondsIntoDay % 60));
    return date;
}

// 2020-01-01 00:00:00 in base seconds.
constexpr int64_t Jan2020 = 63713433600;

// Keeps the texts drawn.
struct RecordingMeasurer : FixedAdvanceMeasurer {
    // Mutable because draw() is const in the base class.
    mutable std::vector<std::string> drawn;
    void draw(const std::string& text, const QXTextAttributes&, double, platform::Point) const override {
        drawn.push_back(text);
    }
};

struct TimelineTest : ::testing::Test {
    // Must stay the first member: the root and the context below are made from it, and members are
    // initialised in the order of their declaration.
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Centre");
    std::shared_ptr<QXLayoutContext> context = fixture.context("timeline");

    // An omitted end date clears the end, which leaves the branch with a box but no bar. The new
    // branch shows up in the results once timeline() has run.
    std::shared_ptr<QXBranchNode> dated(const std::shared_ptr<QXBranchNode>& parent, const std::string& title,
                                        std::optional<HSDateTime> begin, std::optional<HSDateTime> end = {}) {
        auto branch = CanvasFixture::child(parent, title);
        branch->setBeginDate(begin);
        branch->setEndDate(end);
        return branch;
    }
    std::shared_ptr<QXStyleNode> documentStyle() { return context->styleForNode(fixture.document.get()); }
    // Brings everything up to date in order: the pending pass, then the context's layout, then the
    // cell's own layout. Call it again after each change to a branch or a style. The cell stays
    // the same object across reloads, so a reference taken earlier can still be read afterwards.
    QXTimelineCell& timeline() {
        CanvasFixture::runPass();
        context->performLayoutIfNeeded();
        EXPECT_TRUE(context->timelineCell());
        auto* cell = context->timelineCell();
        cell->performLayoutIfNeeded();
        return *cell;
    }
    // Begin and end seconds of each interval.
    std::vector<std::pair<int64_t, int64_t>> intervals() {
        std::vector<std::pair<int64_t, int64_t>> out;
        for (const auto& interval : timeline().intervals())
            out.emplace_back(interval.startSeconds, interval.endSeconds);
        return out;
    }
    // Does not lay out anything itself, unlike barOf(), so timeline() has to run first. A branch
    // without a box gives an empty rectangle.
    Rect frameOf(const std::shared_ptr<QXBranchNode>& branch) {
        auto* cell = context->branchGroupCellForNode(branch.get());
        return cell ? cell->frame() : Rect();
    }
    // Lays out first and then looks for the bar by its branch. Null means that the branch has no
    // bar, for example because it has no end date.
    QXTimelineBarCell* barOf(const std::shared_ptr<QXBranchNode>& branch) {
        for (const auto& bar : timeline().bandsCells())
            if (bar->node() == branch.get())
                return bar.get();
        return nullptr;
    }
};

TEST_F(TimelineTest, TheContextPutsOneTimelineCellIntoTheBranchLayer) {
    // Ties the Jan2020 constant to the calendar. If the two disagreed, the dates in the other
    // tests would be off as well.
    ASSERT_EQ(HSDateTime::withYearsMonthDay(2020, 1, 1).baseSeconds(), Jan2020);
    dated(root, "A", at(Jan2020));
    timeline();
    ASSERT_EQ(context->branchLayer()->cells().size(), 1u);
    EXPECT_EQ(context->branchLayer()->cells().front().get(), context->timelineCell());
    EXPECT_TRUE(context->isTimelineLayout());
    // The stacks draw the rulers and the timeline first, then the boxes.
    const auto& stack = context->drawStack();
    ASSERT_GE(stack.size(), 2u);
    EXPECT_TRUE(dynamic_cast<QXTimelineRulerCell*>(stack.front()));
    EXPECT_NE(std::find(stack.begin(), stack.end(), context->timelineCell()), stack.end());
    // A later reload keeps the cell and rebuilds its content.
    auto* before = context->timelineCell();
    dated(root, "B", at(Jan2020 + 10 * Day));
    // Compares addresses: the cell is the same object as before, while its list of boxes has grown
    // to two.
    EXPECT_EQ(&timeline(), before);
    EXPECT_EQ(timeline().branchGroupCells().size(), 2u);
}

TEST_F(TimelineTest, DatesWithinAnHourTakeTheMinimumSpan) {
    fixture.document->setTimeScaleTypeWithoutCreatingPMEngine(1);
    documentStyle()->setDocumentLayoutTimelineShowTimeBreaks(true);
    dated(root, "A", daysScale(0));
    dated(root, "B", daysScale(0, 1000));
    // The dates lie 1000 seconds apart, which would give about 1.43 seconds per pixel over 700
    // pixels. An hour is taken as the least span, so the scale is about 5.14.
    EXPECT_FLOAT_EQ(float(timeline().secondsPerPixel()), 3600.0f / 700.0f);
    // The minimum changes the scale but not the interval, which still ends at the last date.
    EXPECT_EQ(intervals(), (std::vector<std::pair<int64_t, int64_t>>{{0, 1000}}));
    const auto& interval = timeline().intervals().front();
    EXPECT_EQ(interval.beginX, 100);
    EXPECT_EQ(interval.originX, 200);
    // 1000 seconds at 5.14 per pixel are 194.4 pixels, rounded up to 195. With 200 before the
    // first date and 200 after the last, the interval ends at 595.
    EXPECT_EQ(interval.endX, 200 + std::ceil(1000 / (3600.0f / 700.0f)) + 200);
}

TEST_F(TimelineTest, TimeBreaksCutLongEmptyStretches) {
    documentStyle()->setDocumentLayoutTimelineShowTimeBreaks(true);
    struct Case {
        std::vector<int64_t> days;
        std::vector<std::pair<int64_t, int64_t>> intervals; // in days from the first date
    };
    // A stretch is cut when it takes more than 400 of the 700 pixels. In the first case 397 of 401
    // days take about 693 pixels, so they are cut. With day 900 added the same gap shrinks to
    // about 309 pixels and the one after it takes 388, so the axis stays whole. In the last case
    // each piece holds a single date and has no length until it is raised to a day.
    const Case cases[] = {
        {{0, 2, 3, 400, 401}, {{0, 3}, {400, 401}}},
        // No gap exceeds 400 pixels any more.
        {{0, 2, 3, 400, 401, 900}, {{0, 900}}},
        // Both pieces are raised to one step (a day).
        {{0, 5}, {{0, 1}, {5, 6}}},
    };
    for (const Case& c : cases) {
        // Walks a copy of the list, because removing a branch changes the list it is taken from.
        // The cases share one document, so the dates of the case before must go.
        for (const auto& branch : std::vector(root->branches()))
            root->removeBranch(branch);
        for (int64_t day : c.days)
            dated(root, "d" + std::to_string(day), at(Jan2020 + day * Day));
        std::vector<std::pair<int64_t, int64_t>> expected;
        for (auto [from, to] : c.intervals)
            expected.emplace_back(Jan2020 + from * Day, Jan2020 + to * Day);
        EXPECT_EQ(intervals(), expected) << c.days.size() << " dates";
        // Rulers follow the pieces: the first starts 50 before, the last ends 50 after.
        const auto& rulers = timeline().rulerCells();
        // Guards front() and back() below, which need at least one ruler.
        ASSERT_EQ(rulers.size(), expected.size());
        EXPECT_EQ(rulers.front()->frame().origin.x, timeline().intervals().front().beginX - 50);
        EXPECT_EQ(rulers.back()->frame().maxX(), timeline().intervals().back().endX + 50);
        EXPECT_EQ(rulers.front()->frame().origin.y, -32);
    }
    // Without time breaks the axis stays whole.
    documentStyle()->setDocumentLayoutTimelineShowTimeBreaks(false);
    // The branches of the last case are still there. With breaks they gave two pieces, now they
    // give one.
    EXPECT_EQ(intervals().size(), 1u);
}

TEST_F(TimelineTest, TimeAndXMapBothWaysAcrossABreak) {
    documentStyle()->setDocumentLayoutTimelineShowTimeBreaks(true);
    for (int64_t day : {0, 2, 3, 400, 401})
        dated(root, "d", at(Jan2020 + day * Day));
    auto& t = timeline();
    ASSERT_EQ(t.intervals().size(), 2u);
    // These days lie inside the two pieces or on their edges, none of them in the stretch that was
    // cut out.
    for (int64_t day : {0, 1, 3, 400, 401}) {
        const int64_t s = Jan2020 + day * Day;
        const float x = t.originAtBaseSeconds(s);
        // A time goes to a float x and back again, so up to one pixel's worth of seconds may be
        // lost on the way.
        EXPECT_NEAR(double(t.baseSecondsAtOrigin(x)), double(s), t.secondsPerPixel()) << day;
    }
    EXPECT_EQ(t.originAtBaseSeconds(Jan2020), 200);
    EXPECT_EQ(t.originAtBaseSeconds(Jan2020 + 400 * Day), t.intervals()[1].originX);
    // The result is the start of the piece that holds the time. A time before the first piece
    // gives the start of the first.
    EXPECT_EQ(t.startSecondsAtInterval(Jan2020 + 401 * Day), Jan2020 + 400 * Day);
    EXPECT_EQ(t.startSecondsAtInterval(Jan2020 - 100 * Day), Jan2020);
}

TEST_F(TimelineTest, BoxesSitAtTheirBeginDatesAndStackUpward) {
    auto a = dated(root, "Alpha", at(Jan2020));
    auto b = dated(root, "Beta", at(Jan2020 + Day));
    auto c = dated(root, "Gamma", at(Jan2020 + 300 * Day));
    auto undated = CanvasFixture::child(root, "Undated");
    auto inside = dated(undated, "Inside", at(Jan2020 + 200 * Day));
    auto& t = timeline();
    EXPECT_EQ(t.branchGroupCells().size(), 4u);
    // A branch without a date gets no box, but its dated child does. That makes four boxes for
    // five branches.
    EXPECT_EQ(context->branchCellForNode(undated.get()), nullptr);
    EXPECT_NE(context->branchCellForNode(inside.get()), nullptr);
    for (const auto& branch : {a, b, c, inside})
        EXPECT_FLOAT_EQ(float(frameOf(branch).origin.x), t.originAtBaseSeconds(branch->beginDate()->baseSeconds()))
            << branch->title();
    const Rect fa = frameOf(a), fb = frameOf(b), fc = frameOf(c);
    // The y axis points up: the lowest row of boxes starts at 20, while rulers and bars have
    // negative positions.
    EXPECT_EQ(fa.origin.y, 20);
    // Beta overlaps Alpha's grown frame and goes 8 above it; Gamma is clear of both.
    EXPECT_EQ(fb.origin.y, fa.maxY() + 8);
    EXPECT_EQ(fc.origin.y, 20);
    // Sorted by begin date.
    std::vector<std::string> order;
    for (const auto& cell : t.branchGroupCells())
        order.push_back(cell->branchNode()->title());
    // Inside was added last but lies at day 200, so it must come before Gamma at day 300.
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "Beta", "Inside", "Gamma"}));
}

TEST_F(TimelineTest, TitleBoxSitsCentredAboveEverything) {
    dated(root, "A", at(Jan2020));
    dated(root, "B", at(Jan2020 + 100 * Day));
    auto& t = timeline();
    ASSERT_TRUE(t.rootBranchCell());
    EXPECT_EQ(t.rootBranchCell()->node(), root.get());
    const Rect box = t.rootBranchCell()->frame();
    const Rect b = t.bounds();
    // The tops coincide, because y grows upward and the title is the highest thing in the
    // timeline.
    EXPECT_EQ(box.maxY(), b.maxY());
    // The middle may be off by up to a pixel, which leaves room for rounding the box's position.
    EXPECT_NEAR(box.midX(), b.midX(), 1.0);
    // A dated title shows its dates under its name; main branches show their titles alone.
    EXPECT_EQ(t.rootBranchCell()->branchCell()->titleCell()->text(), "Centre");
    root->setBeginDate(at(Jan2020));
    root->setEndDate(at(Jan2020 + 100 * Day));
    timeline();
    // The expected text is built with the document's own formatter, so the test does not depend on
    // how dates are written.
    auto& formatter = fixture.document->timeScaleFormatter();
    EXPECT_EQ(timeline().rootBranchCell()->branchCell()->titleCell()->text(),
              "Centre\n" + formatter.stringForObjectValue(at(Jan2020)) + " - " +
                  formatter.stringForObjectValue(at(Jan2020 + 100 * Day)));
    EXPECT_EQ(timeline().branchGroupCells().front()->branchCell()->titleCell()->text(), "A");
    documentStyle()->setDocumentLayoutTimelineShowTitle(false);
    EXPECT_EQ(timeline().rootBranchCell(), nullptr);
}

TEST_F(TimelineTest, BarsSpanTheirDatesAreWidenedAndStackDownward) {
    auto longOne = dated(root, "Long", at(Jan2020), at(Jan2020 + 200 * Day));
    auto overlapping = dated(root, "Overlap", at(Jan2020 + 100 * Day), at(Jan2020 + 250 * Day));
    auto shortOne = dated(root, "Short", at(Jan2020 + 300 * Day), at(Jan2020 + 301 * Day));
    auto noEnd = dated(root, "Open", at(Jan2020 + 310 * Day));
    auto& t = timeline();
    // Three of the four branches have an end date. "Open" has a begin date alone and gets no bar.
    ASSERT_EQ(t.bandsCells().size(), 3u);
    EXPECT_EQ(barOf(noEnd), nullptr);
    const Rect l = barOf(longOne)->frame(), o = barOf(overlapping)->frame(), s = barOf(shortOne)->frame();
    // The left edge is rounded down and moved in by 2, the right edge rounded up and moved in by
    // 1, so a bar lies just inside the span of its dates.
    EXPECT_EQ(l.origin.x, std::floor(t.originAtBaseSeconds(Jan2020)) + 2);
    EXPECT_EQ(l.maxX(), std::ceil(t.originAtBaseSeconds(Jan2020 + 200 * Day)) - 1);
    EXPECT_EQ(l.origin.y, -70);
    EXPECT_EQ(l.size.height, 24);
    // Overlap begins at day 100, before Long ends at day 200, so it goes one row down: 24 for the
    // bar and 4 between the rows.
    EXPECT_EQ(o.origin.y, -70 - 28);
    // A single day is too narrow here, so the bar takes the minimum width of 100. It begins at day
    // 300, clear of Long, and can stay in the top row.
    EXPECT_EQ(s.size.width, 100);
    EXPECT_EQ(s.origin.y, -70);
    // Bars and their boxes share one grey per bar index.
    const double greys[] = {1.0, 0.85, 0.7};
    // The greys fall by 0.15 with each bar index, 1.0, 0.85 and 0.7, and the box of the same
    // branch must show the colour of its bar.
    for (size_t i = 0; i < 3; ++i) {
        auto* bar = t.bandsCells()[i].get();
        auto grey = t.shadingColorForCell(bar);
        ASSERT_TRUE(grey);
        EXPECT_NEAR(grey->whiteComponent(), greys[i], 1e-9);
        auto* box = dynamic_cast<QXTimelineBranchCell*>(context->branchGroupCellForNode(bar->node()));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->shadingColor(), grey);
    }
    // The grey comes with the bar, so the box of a branch without one has none.
    EXPECT_FALSE(t.shadingColorForCell(context->branchGroupCellForNode(noEnd.get())));
    // The second end date places the bar; the dates text keeps the end date.
    shortOne->setEndDate2(at(Jan2020 + 400 * Day));
    // Both calls lay out again, so the new second end date is taken in before either side is read.
    EXPECT_EQ(barOf(shortOne)->frame().maxX(), std::ceil(timeline().originAtBaseSeconds(Jan2020 + 400 * Day)) - 1);
    EXPECT_EQ(barOf(shortOne)->datesText(),
              fixture.document->timeScaleFormatter().stringForObjectValue(*shortOne->beginDate()) + " - " +
                  fixture.document->timeScaleFormatter().stringForObjectValue(*shortOne->endDate()));
    // Turning the bars off drops them all.
    documentStyle()->setDocumentLayoutTimelineShowDurationBars(false);
    EXPECT_TRUE(timeline().bandsCells().empty());
    EXPECT_FALSE(timeline().shadingColorForCell(context->branchGroupCellForNode(longOne.get())));
}

TEST_F(TimelineTest, LevelDisplayAndFocusChooseTheBranches) {
    auto a = dated(root, "A", at(Jan2020));
    auto a1 = dated(a, "A1", at(Jan2020 + Day));
    auto a11 = dated(a1, "A11", at(Jan2020 + 2 * Day));
    // A second top-level branch with a date gets a box of its own, while the undated first root
    // does not appear among the boxes.
    auto second = fixture.root("Second");
    second->setBeginDate(at(Jan2020 + 3 * Day));
    auto s1 = dated(second, "S1", at(Jan2020 + 4 * Day));
    // Lays out on each call, so the titles reflect the style or focus set just before.
    auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& cell : timeline().branchGroupCells())
            out.push_back(cell->branchNode()->title());
        return out;
    };
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "A1", "A11", "Second", "S1"}));
    documentStyle()->setDocumentLayoutTimelineLevelDisplay(true);
    // Level display keeps A, a child of the first root, and Second, a top-level branch itself. A1,
    // A11 and S1 lie deeper and drop out.
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "Second"}));
    // A focused branch shows all its descendants whatever the level display, and is the title.
    context->setFocusedBranch(a.get());
    EXPECT_EQ(titles(), (std::vector<std::string>{"A1", "A11"}));
    EXPECT_EQ(timeline().rootBranchCell()->node(), a.get());
}

TEST_F(TimelineTest, FewerThanTwoDatesGetTheBracketsOfTheirScale) {
    struct Case {
        int32_t type;
        HSDateTime date;
        HSDateTime lower, upper;
        // The expected step in seconds: a day, a week of 604800 seconds, or a year of 365 days.
        int64_t step;
    };
    // A date inside a unit is bracketed by that unit: 17 May 2020 by 2020 and 2021, day 2 of week
    // 3 by weeks 3 and 4. A date that names a whole year or week gets one more unit on each side:
    // 2020 gives 2019 and 2022. The last row rounds to thousands downward; cutting -65000500
    // toward zero would give -65000000, which lies above the date.
    const Case cases[] = {
        {0, HSDateTime::withYearsMonthDay(2020, 5, 17), years(2020), years(2021), Day},
        {0, years(2020), years(2019), years(2022), Day},
        {3, years(-500), years(-501), years(-498), Year},
        {1, HSDateTime::withDays(5), HSDateTime::withDays(4), HSDateTime::withDays(6), Day},
        {2, HSDateTime::withWeeksDay(3, 2), HSDateTime::withWeeksDay(3, 0), HSDateTime::withWeeksDay(4, 0), 604800},
        {2, HSDateTime::withWeeksDay(3, 0), HSDateTime::withWeeksDay(2, 0), HSDateTime::withWeeksDay(5, 0), 604800},
        {4, years(1234), years(1000), years(2000), Year},
        // Before the common era the lower bracket still lies below the date.
        {4, years(-65000500), years(-65001000), years(-65000000), Year},
    };
    // One branch serves all cases. Its date is replaced each time, so the timeline holds a single
    // date whenever brackets are expected.
    auto branch = dated(root, "Only", std::nullopt);
    for (const Case& c : cases) {
        fixture.document->setTimeScaleTypeWithoutCreatingPMEngine(c.type);
        branch->setBeginDate(c.date);
        const auto& dates = timeline().dates();
        // The order is lower bracket, date, upper bracket. The count must be right before the
        // three are indexed.
        ASSERT_EQ(dates.size(), 3u) << c.type << " " << c.date.stringRepresentation();
        EXPECT_EQ(dates[0].baseSeconds(), c.lower.baseSeconds()) << c.type << " " << c.date.stringRepresentation();
        EXPECT_EQ(dates[1].baseSeconds(), c.date.baseSeconds());
        EXPECT_EQ(dates[2].baseSeconds(), c.upper.baseSeconds()) << c.type << " " << c.date.stringRepresentation();
        EXPECT_EQ(timeline().stepSeconds(), c.step);
    }
    // Two dates take no brackets.
    fixture.document->setTimeScaleTypeWithoutCreatingPMEngine(0);
    // The first branch still has the date of the last case, so this one makes two.
    dated(root, "Second", at(Jan2020));
    EXPECT_EQ(timeline().dates().size(), 2u);
}

TEST_F(TimelineTest, AnEmptyTimelineSpansTheYearsAroundTheCurrentOne) {
    CanvasFixture::child(root, "Undated");
    auto& t = timeline();
    EXPECT_TRUE(t.branchGroupCells().empty());
    // Taken from the current date, since the expected range moves with the year in which the test
    // runs.
    const int64_t year = HSDateTime::currentDate().year();
    // There is no date to stand between the two brackets, so the list has two entries instead of
    // three.
    ASSERT_EQ(t.dates().size(), 2u);
    EXPECT_EQ(t.dates()[0].baseSeconds(), years(year - 1).baseSeconds());
    EXPECT_EQ(t.dates()[1].baseSeconds(), years(year + 1).baseSeconds());
    EXPECT_EQ(t.rulerCells().size(), 1u);
    // Without a title box the timeline says that it has nothing to show.
    auto measurer = std::make_shared<RecordingMeasurer>();
    context->setTextMeasurer(measurer);
    // Returns the texts of one drawing by itself, because the record is cleared first. The bitmap
    // can be tiny: the result is what reaches the measurer, not the pixels. The scope makes these
    // graphics current while the cell draws.
    auto draw = [&] {
        measurer->drawn.clear();
        auto& cell = timeline();
        auto bitmap = platform::BitmapImageRep::make(10, 10);
        auto graphics = platform::Graphics::withBitmap(bitmap);
        platform::Graphics::CurrentScope scope(*graphics);
        cell.draw();
        return measurer->drawn;
    };
    // With the title box shown the cell writes no text of its own, even though no dated branch
    // exists.
    EXPECT_TRUE(draw().empty());
    documentStyle()->setDocumentLayoutTimelineShowTitle(false);
    EXPECT_EQ(draw(), (std::vector<std::string>{"Nothing to display in timeline"}));
}

TEST_F(TimelineTest, LengthBoundsFollowTheBoxes) {
    dated(root, "A", at(Jan2020));
    dated(root, "B", at(Jan2020 + Day));
    auto& t = timeline();
    EXPECT_EQ(t.timelineLengthMin(), 200);
    EXPECT_EQ(t.timelineLengthMax(), 1000);
    // The new length lies above the maximum just read and is still kept as given.
    t.setTimelineLength(3000);
    EXPECT_EQ(timeline().timelineLength(), 3000);
    const auto& interval = timeline().intervals().front();
    // The length includes the margins: 100 before the first date and 200 after the last leave 2700
    // of 3000 for the dates. A length of 1000 leaves 700 in the same way.
    EXPECT_EQ(interval.endX - interval.beginX, 100 + 2700 + 200);
}

TEST_F(TimelineTest, ClickingABarSelectsItsBranch) {
    auto a = dated(root, "A", at(Jan2020), at(Jan2020 + 10 * Day));
    auto b = dated(root, "B", at(Jan2020 + 20 * Day), at(Jan2020 + 30 * Day));
    auto* barA = barOf(a);
    auto* barB = barOf(b);
    // The presses differ in their modifier flags alone. The position is the same for both bars,
    // since each bar is handed its event directly.
    auto press = [](uint64_t flags) {
        return platform::Event::mouseEvent(platform::EventType::LeftMouseDown, {0, 0}, flags);
    };
    // The hit stack finds the bar's branch under a point of the bar.
    const Rect onCanvas = barA->convertRectToCell(barA->bounds(), nullptr);
    // Converting to a null cell gives canvas coordinates, which is what nodeAtPoint() takes.
    EXPECT_EQ(context->nodeAtPoint({onCanvas.midX(), onCanvas.midY()}), a.get());
    EXPECT_TRUE(barA->trackMouse(press(0)));
    EXPECT_EQ(context->selection()->nodes().size(), 1u);
    // Shift adds a bar's branch to the selection, and the next shift press on a selected one takes
    // it out again.
    EXPECT_TRUE(barB->trackMouse(press(platform::ShiftKeyMask)));
    EXPECT_EQ(context->selection()->nodes().size(), 2u);
    EXPECT_TRUE(barA->trackMouse(press(platform::ShiftKeyMask)));
    ASSERT_EQ(context->selection()->nodes().size(), 1u);
    EXPECT_EQ(context->selection()->nodes().front().get(), b.get());
    // A press with Command is not handled by the bar, and the selection stays as it was.
    EXPECT_FALSE(barA->trackMouse(press(platform::CommandKeyMask)));
    EXPECT_EQ(context->selection()->nodes().size(), 1u);
}

TEST_F(TimelineTest, BarTextsEndInAnEllipsisWhenTooLong) {
    auto measurer = std::make_shared<RecordingMeasurer>();
    context->setTextMeasurer(measurer);
    // 100 pixels wide: 96 for text, 13 bytes of 7 pixels in the fixed font.
    auto b = dated(root, "Caf\u00e9 \u00e9t\u00e9 d\u00e9j\u00e0 vu", at(Jan2020), at(Jan2020 + Day));
    // The distant date stretches the axis until the one-day bar is narrower than the minimum and
    // gets exactly 100 pixels.
    dated(root, "Far", at(Jan2020 + 300 * Day));
    auto* bar = barOf(b);
    ASSERT_TRUE(bar);
    // The byte counts below hold for this width alone, so the test stops if it differs.
    ASSERT_EQ(bar->frame().size.width, 100);
    auto bitmap = platform::BitmapImageRep::make(100, 24);
    {
        auto graphics = platform::Graphics::withBitmap(bitmap);
        platform::Graphics::CurrentScope scope(*graphics);
        bar->draw();
    }
    // The title is drawn first, then the dates. 13 bytes take 91 of the 96 pixels and 14 would
    // take 98. After "Café ét" and the ellipsis, 12 bytes, the next "é" would need two more and so
    // make 14.
    ASSERT_EQ(measurer->drawn.size(), 2u);
    // The fixed font counts bytes: "Café ét" and the ellipsis take 12 of the 13; a whole "é" goes at a time.
    EXPECT_EQ(measurer->drawn[0], "Caf\u00e9 \u00e9t\u2026");
    // The ellipsis is three bytes long in UTF-8, hence the last three bytes of the text.
    EXPECT_EQ(measurer->drawn[1].substr(measurer->drawn[1].size() - 3), "\u2026");
    // The bar is filled with its grey and outlined.
    EXPECT_NEAR(bitmap->colorAtPixel(50, 2).redComponent(), 1.0, 0.02);
}

// Stands in for the view that shows tooltips: it keeps the texts shown, counts the hides and
// reports a visible area that the test can change.
struct TagOwner : QXLayoutContextOwner {
    std::vector<std::string> shown;
    int hides = 0;
    // Large enough to hold the whole timeline, so bars count as visible until a test shrinks it.
    platform::Rect visible{-10000, -10000, 20000, 20000};
    platform::Rect visibleRect() const override { return visible; }
    void showInfoTag(const std::string& text, platform::Point) override { shown.push_back(text); }
    void hideInfoTag() override { ++hides; }
};

TEST_F(TimelineTest, RestingOnABarShowsItsTitleAndDatesAfterHalfASecond) {
    auto clock = std::make_shared<platform::ManualClock>(100);
    // The main run loop outlives this test, so its clock is kept here and put back at the end.
    auto previous = platform::RunLoop::main().clock();
    platform::RunLoop::main().setClock(clock);
    TagOwner owner;
    // The tooltips go to an owner, so this test makes its own context with one. The fixture's
    // timeline() works on the other context, which is why the pass and the layout are run by hand
    // below.
    auto viewContext = QXLayoutContext::create(fixture.document, fixture.document->layoutForName("timeline"), &owner);
    viewContext->setTextMeasurer(fixture.measurer);
    fixture.contexts.push_back(viewContext);
    auto b = dated(root, "B", at(Jan2020), at(Jan2020 + 10 * Day));
    auto other = dated(root, "C", at(Jan2020 + 20 * Day), at(Jan2020 + 30 * Day));
    CanvasFixture::runPass();
    viewContext->performLayoutIfNeeded();
    QXTimelineBarCell *bar = nullptr, *blank = nullptr;
    // The conditional chooses which of the two pointers is assigned: bar for the branch B, blank
    // for the other one.
    for (const auto& cell : viewContext->timelineCell()->bandsCells())
        (cell->node() == b.get() ? bar : blank) = cell.get();
    ASSERT_TRUE(bar && blank);
    const auto enter = platform::Event::mouseEvent(platform::EventType::MouseEntered, {5, 5});
    const auto exit = platform::Event::mouseEvent(platform::EventType::MouseExited, {5, 5});
    // Leaving within half a second shows nothing.
    bar->mouseEntered(enter);
    // The tooltip is posted on entering but shown later, so it can still be withdrawn for half a
    // second.
    EXPECT_TRUE(bar->isTooltipPosted());
    platform::RunLoop::main().runFor(0.4);
    bar->mouseExited(exit);
    EXPECT_FALSE(bar->isTooltipPosted());
    // Runs well past the half second, so a tooltip that had survived the exit would have appeared
    // by now.
    platform::RunLoop::main().runFor(1);
    EXPECT_TRUE(owner.shown.empty());
    // Resting shows "title (dates)" once.
    bar->mouseEntered(enter);
    // 0.1 seconds beyond the delay, enough for the tooltip to appear.
    platform::RunLoop::main().runFor(0.6);
    EXPECT_EQ(owner.shown, (std::vector<std::string>{"B (" + bar->datesText() + ")"}));
    // Earlier exits may have hidden tags too, so the count is compared with its value just before
    // this exit.
    const int hides = owner.hides;
    bar->mouseExited(exit);
    EXPECT_EQ(owner.hides, hides + 1);
    // A bar scrolled out of view shows none.
    owner.visible = {-10000, -10000, 1, 1};
    blank->mouseEntered(enter);
    platform::RunLoop::main().runFor(0.6);
    // Still the one tag from before: entering the bar outside the visible area has added none.
    EXPECT_EQ(owner.shown.size(), 1u);
    blank->mouseExited(exit);
    // The fixture still holds this context after the test body ends, while the owner is a local.
    // The context is invalidated before the owner goes.
    viewContext->invalidate();
    platform::RunLoop::main().setClock(previous);
}

} // namespace

namespace {

// The ruler's labels for two dated branches spanning a time scale at a chosen number of seconds per pixel
// (the axis is 700 pixels long between its lead-in and lead-out).
struct RulerTest : TimelineTest {
    // Two dates take no brackets, so the distance between them alone sets the scale: seconds per
    // pixel are that distance divided by 700. Call it once per test, since the branches stay in
    // the document and a second pair would change the span.
    QXTimelineRulerCell::Marks marks(int32_t type, const HSDateTime& begin, const HSDateTime& end) {
        fixture.document->setTimeScaleTypeWithoutCreatingPMEngine(type);
        dated(root, "Begin", begin);
        dated(root, "End", end);
        auto& t = timeline();
        EXPECT_EQ(t.rulerCells().size(), 1u);
        return t.rulerCells().front()->marks();
    }
    // The ruler x of a time, through the timeline's own mapping.
    double rulerX(int64_t seconds) {
        // The mapping gives an x in the timeline, while labels and ticks count from the ruler's
        // left edge. Subtracting the ruler's origin makes the two comparable.
        auto& t = timeline();
        return t.originAtBaseSeconds(seconds) - t.rulerCells().front()->frame().origin.x;
    }
    // Puts "M " before major labels and "m " before minor ones, so one comparison covers both kind
    // and text.
    static std::vector<std::string> texts(const QXTimelineRulerCell::Marks& marks) {
        std::vector<std::string> out;
        for (const auto& label : marks.labels)
            out.push_back((label.major ? "M " : "m ") + label.text);
        return out;
    }
};

// The labels from the first one with that text on.
std::vector<std::string> from(const std::vector<std::string>& texts, const std::string& first, size_t count) {
    // A text that is not found gives an empty list, so the comparison in the test fails and shows
    // what was missing.
    auto it = std::find(texts.begin(), texts.end(), first);
    std::vector<std::string> out(it, texts.end());
    // Without the minimum, resize() would pad a short list with empty strings.
    out.resize(std::min(out.size(), count));
    return out;
}

// Returns the first label with this text, or null. The pointer leads into the marks passed in, so
// they must outlive it.
const QXTimelineRulerCell::Label* labelWithText(const QXTimelineRulerCell::Marks& marks, const std::string& text) {
    for (const auto& label : marks.labels)
        if (label.text == text)
            return &label;
    return nullptr;
}

std::string month(int64_t m) {
    // Months count from 1 and the names from 0. at() throws for a month outside 1 to 12.
    return platform::Locale::current().shortStandaloneMonthNames().at(size_t(m - 1));
}

TEST_F(RulerTest, StandardScaleByQuartersNamesYearsAndMonths) {
    // 300,000 seconds per pixel: six months per 60 pixels, steps of three months.
    auto m = marks(0, at(Jan2020), at(Jan2020 + 210000000));
    EXPECT_EQ(timeline().secondsPerPixel(), 300000);
    // January carries the year as a major label in place of its name, and the other quarters carry
    // the short name of their first month.
    EXPECT_EQ(from(texts(m), "M 2020", 9),
              (std::vector<std::string>{"M 2020", "m " + month(4), "m " + month(7), "m " + month(10), "M 2021",
                                        "m " + month(4), "m " + month(7), "m " + month(10), "M 2022"}));
    for (int64_t year : {2020, 2021, 2025}) {
        auto* label = labelWithText(m, std::to_string(year));
        ASSERT_TRUE(label) << year;
        EXPECT_NEAR(label->x, rulerX(HSDateTime::withYearsMonthDay(year, 1, 1).baseSeconds()), 0.5) << year;
    }
    // A tick is either 7 long or 70 percent of that, 4.9.
    for (const auto& tick : m.ticks)
        EXPECT_TRUE(tick.length == 7 || std::fabs(tick.length - 4.9) < 1e-6) << tick.x;
}

TEST_F(RulerTest, StandardScaleByMonthsNamesTheFirstMonthWithItsYear) {
    const int64_t june = HSDateTime::withYearsMonthDay(2020, 6, 10).baseSeconds();
    // 44640 seconds per pixel make 31 days per 60 pixels, so the labels go month by month.
    auto m = marks(0, at(june), at(june + 44640 * 700));
    auto t = texts(m);
    t.resize(12);
    // The ruler reaches back before the first date, so the labels begin with May although that
    // date is 10 June. The first label names year and month; January later shows the year alone.
    EXPECT_EQ(t, (std::vector<std::string>{"M 2020 " + month(5), "m " + month(6), "m " + month(7), "m " + month(8),
                                           "m " + month(9), "m " + month(10), "m " + month(11), "m " + month(12),
                                           "M 2021", "m " + month(2), "m " + month(3), "m " + month(4)}));
}

TEST_F(RulerTest, StandardDayLabelsCountTheLeapDay) {
    const int64_t feb28 = HSDateTime::withYearsMonthDay(2020, 2, 28).baseSeconds();
    // A two-day span: a label per day, the first with its year.
    auto m = marks(0, at(feb28), at(feb28 + 2 * Day));
    // Days are padded to two places, hence the extra space before "1 Mar". The count must be right
    // before the labels are indexed by day.
    ASSERT_EQ(texts(m), (std::vector<std::string>{"M 28 Feb 2020", "m 29 Feb", "m  1 Mar"}));
    for (int64_t day = 0; day < 3; ++day)
        EXPECT_NEAR(m.labels[size_t(day)].x, rulerX(feb28 + day * Day), 0.5) << day;
}

TEST_F(RulerTest, StandardDayLabelsEveryThreeDaysWithDailyTicks) {
    const int64_t feb28 = HSDateTime::withYearsMonthDay(2020, 2, 28).baseSeconds();
    // At 5000 seconds per pixel a day is 17.28 pixels wide and three days are about 52.
    auto m = marks(0, at(feb28), at(feb28 + 5000 * 700));
    // 28 Feb is stepped over for want of room; three days after it is 2 March in a leap year.
    EXPECT_EQ(from(texts(m), "M 25 Feb 2020", 4),
              (std::vector<std::string>{"M 25 Feb 2020", "m  2 Mar", "m  5 Mar", "m  8 Mar"}));
    // Every day between two labels has a short plain tick.
    const double day = Day / 5000.0;
    const auto* first = labelWithText(m, "25 Feb 2020");
    ASSERT_TRUE(first);
    std::vector<std::pair<double, bool>> ticks;
    // The window runs from a pixel before the tick of 25 February to a pixel after that of 28
    // February, so it holds four daily ticks.
    for (const auto& tick : m.ticks)
        if (tick.x > first->x - 1 && tick.x < first->x + 3 * day + 1)
            ticks.emplace_back(tick.length, tick.labelled);
    EXPECT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks.front(), std::make_pair(7.0, true));
    EXPECT_NEAR(ticks[1].first, 4.9, 1e-6);
    EXPECT_FALSE(ticks[1].second);
    EXPECT_NEAR(ticks[2].first, 4.9, 1e-6);
}

TEST_F(RulerTest, CenturiesStepByWholeYears) {
    auto m = marks(0, years(1500), years(1900));
    ASSERT_GE(m.labels.size(), 10u);
    // The step is read from the first two labels, and the loop holds the rest of the labels to it.
    const int64_t step = std::stoll(m.labels[1].text) - std::stoll(m.labels[0].text);
    EXPECT_GE(step, 12);
    for (size_t i = 0; i < m.labels.size(); ++i) {
        const auto& label = m.labels[i];
        EXPECT_TRUE(label.major);
        const int64_t year = std::stoll(label.text);
        if (i > 0) {
            EXPECT_EQ(year - std::stoll(m.labels[i - 1].text), step) << label.text;
        }
        // Each label must stand at 1 January of the year it names. Half a pixel is roughly a
        // hundred days at this scale.
        EXPECT_NEAR(label.x, rulerX(HSDateTime::withYearsMonthDay(year, 1, 1).baseSeconds()), 0.5) << label.text;
    }
}

TEST_F(RulerTest, DaysScaleByTenMinutesSkipsCrowdedLabels) {
    // 21000 seconds over 700 pixels are 30 seconds per pixel. Ten minutes are then 20 pixels, too
    // few for a label, so every second one is left out.
    auto m = marks(1, daysScale(1), daysScale(1, 21000));
    EXPECT_EQ(timeline().secondsPerPixel(), 30);
    auto t = texts(m);
    t.resize(4);
    EXPECT_EQ(t, (std::vector<std::string>{"M day 1", "M 00:20", "M 00:40", "M 01:00"}));
    EXPECT_NEAR(m.labels.front().x, rulerX(Day), 0.5);
    // Ticks before the start carry no label.
    for (const auto& tick : m.ticks) {
        // The margin of one pixel leaves out the tick of the first label itself.
        if (tick.x < m.labels.front().x - 1) {
            EXPECT_FALSE(tick.labelled) << tick.x;
        }
    }
    // Drawn, the crowded 00:10 tick is cut to 3.5 at each edge by the next label; labelled ticks stay whole.
    auto* ruler = timeline().rulerCells().front().get();
    const Rect b = ruler->bounds();
    // The bitmap has the ruler's size, so a pixel column stands for the same x in the ruler.
    auto bitmap = platform::BitmapImageRep::make(int(b.size.width), int(b.size.height));
    {
        auto graphics = platform::Graphics::withBitmap(bitmap);
        platform::Graphics::CurrentScope scope(*graphics);
        ruler->draw();
    }
    // Counts the dark, mostly opaque pixels in one column, which adds up the tick's parts at the
    // top and the bottom edge.
    auto darkRows = [&](double x) {
        int count = 0;
        for (int y = 0; y < bitmap->pixelsHigh(); ++y)
            if (bitmap->colorAtPixel(int(x), y).alphaComponent() > 0.5 &&
                bitmap->colorAtPixel(int(x), y).redComponent() < 0.7)
                ++count;
        return count;
    };
    // 00:20 has a label and full ticks, 7 at each edge. The shortened ones at 00:10 give 3.5
    // twice, and the half pixels allow a row more or less.
    EXPECT_EQ(darkRows(rulerX(Day + 1200)), 14);
    EXPECT_NEAR(darkRows(rulerX(Day + 600)), 7, 1);
}

TEST_F(RulerTest, WeeksScaleNamesWeeksAndDays) {
    // From 23:10 on the last day of week 1 to 05:00 on the first day of week 2 are 21000 seconds,
    // 30 per pixel, so 60 pixels stand for half an hour.
    HSDateTime begin = HSDateTime::withWeeksDay(1, 7);
    begin.setHour(23);
    begin.setMinute(10);
    HSDateTime end = HSDateTime::withWeeksDay(2, 1);
    end.setHour(5);
    // Below an hour per 60 pixels a step is a whole week: one tick, one label.
    auto m = marks(2, begin, end);
    EXPECT_EQ(texts(m), (std::vector<std::string>{"M week 2"}));
    EXPECT_EQ(m.ticks.size(), 1u);
    // Weeks are counted from zero in base seconds, so week 2 starts after two full weeks.
    EXPECT_NEAR(m.labels.front().x, rulerX(2 * 604800), 0.5);
}

TEST_F(RulerTest, WeeksScaleByDays) {
    HSDateTime begin = HSDateTime::withWeeksDay(2, 1);
    auto m = marks(2, begin, HSDateTime::withWeeksDay(2, 1).timeByIncreasingOnSeconds(3600 * 700).value_or(begin));
    const auto names = HSDateTime::weekdayShortNames();
    // The week's first day shows the week's number instead of its name, so the weekday names go on
    // from index 1.
    EXPECT_EQ(from(texts(m), "M week 2", 3), (std::vector<std::string>{"M week 2", "m " + names[1], "m " + names[2]}));
}

TEST_F(RulerTest, HistoricYearsAroundTheCommonEra) {
    auto m = marks(3, years(-3), years(3));
    auto t = texts(m);
    ASSERT_GE(t.size(), 4u);
    // Years before the common era lose their sign and get "BC". The sequence has no year 0, which
    // the next check confirms.
    EXPECT_EQ(std::vector(t.begin(), t.begin() + 3), (std::vector<std::string>{"M 3 BC", "M 2 BC", "M 1 BC"}));
    EXPECT_EQ(labelWithText(m, "0"), nullptr);
    EXPECT_TRUE(labelWithText(m, "2 AD"));
}

TEST_F(RulerTest, HistoricThousandsAreGrouped) {
    auto m = marks(3, years(-12000), years(-11000));
    // 60 pixels cover about 86 years here, so the labels step by 100 and the numbers fall toward
    // the present.
    EXPECT_EQ(from(texts(m), "M 12,000 BC", 2), (std::vector<std::string>{"M 12,000 BC", "M 11,900 BC"}));
}

TEST_F(RulerTest, GeologicalScaleInHundredsOfThousandsOfYears) {
    auto m = marks(4, years(-65000000), years(-64000000));
    auto t = texts(m);
    t.resize(3);
    // Labels 100,000 years apart; every other one has no room.
    EXPECT_EQ(t, (std::vector<std::string>{"M -65,000,000", "M -64,800,000", "M -64,600,000"}));
    EXPECT_NEAR(m.labels.front().x, rulerX(years(-65000000).baseSeconds()), 0.5);
}

TEST_F(RulerTest, BandShadesFromDarkEdgesToALightMiddle) {
    const auto dark = platform::Color::gray(0.2), light = platform::Color::gray(0.9);
    struct Case {
        double t, value;
    };
    // The shade climbs along a quarter sine wave from the edge to 0.3: at 0.15, half way, it has
    // gained 0.7 times sin(45°) and stands near 0.695. From 0.3 to 0.7 it stays light, and at 1 it
    // is dark again.
    const Case cases[] = {{0, 0.2}, {0.15, 0.2 + 0.7 * std::sin(M_PI / 4)}, {0.3, 0.9}, {0.5, 0.9}, {0.7, 0.9},
                          {1, 0.2}};
    for (const Case& c : cases) {
        auto v = QXTimelineRulerCell::shadingValues(c.t, dark, light);
        EXPECT_NEAR(v[0], c.value, 1e-9) << c.t;
        EXPECT_NEAR(v[2], c.value, 1e-9) << c.t;
        // The fourth value is the alpha, so the band is opaque throughout.
        EXPECT_EQ(v[3], 1);
    }
}

} // namespace
