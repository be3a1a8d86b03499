/*
 * Lays out and draws a document's dated branches along a horizontal time axis, with branch cells
 * above it, duration bars below it and rulers between. A layout first collects cells and dates if
 * a reload is due, then maps time to x through a row of intervals, places the cells, cuts long
 * empty stretches out if time breaks are on, and places the rulers last. m_dates has to be sorted
 * and m_intervals filled before any position is asked for. Drawing reads the dates, intervals and
 * frames the layout left behind.
 */
#include "canvas/QXTimelineCell.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXTextMeasurer.h"
#include "canvas/QXTimelineBarCell.h"
#include "canvas/QXTimelineBranchCell.h"
#include "canvas/QXTimelineRulerCell.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Exception.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// The rulers fill y from -32 to 0. positionBranches() starts branches at 20 and stacks them
// upward, and starts bars at -70 and stacks them downward.
constexpr float RulerHeight = 32;

// Takes the node's cell out of the cache, so that the later dropAll() of the cache does not
// invalidate a cell in use again. Null when there is none.
template <class Cell> std::shared_ptr<Cell> takeCached(std::vector<std::shared_ptr<Cell>>& cache, const QXNode* node) {
    auto it = std::find_if(cache.begin(), cache.end(), [&](const auto& cell) { return cell->node() == node; });
    if (it == cache.end())
        return nullptr;
    auto cell = *it;
    cache.erase(it);
    return cell;
}

template <class Cell> void dropAll(std::vector<std::shared_ptr<Cell>>& cells) {
    for (auto& cell : cells)
        cell->invalidate();
    cells.clear();
}

// A vector of pointers to a derived cell does not convert to one of base cells, so the pointers
// are copied over.
template <class Cell>
std::vector<std::shared_ptr<QXLayoutCell>> asCells(const std::vector<std::shared_ptr<Cell>>& list) {
    return {list.begin(), list.end()};
}

} // namespace

QXTimelineCell::QXTimelineCell(QXLayoutContext* context, QXLayoutCell* parent, std::shared_ptr<QXNode> node)
    : QXLayoutCell(context, parent, std::move(node)) {}

QXTimelineCell::~QXTimelineCell() = default;

int32_t QXTimelineCell::timelineLength() const {
    auto own = style();
    return own ? own->documentLayoutTimelineScale() : 1000;
}

void QXTimelineCell::setTimelineLength(int32_t length) {
    if (auto own = style())
        own->setDocumentLayoutTimelineScale(length);
}

// The limits are set in layoutTimeline(), so a pending layout has to run before they are read.
float QXTimelineCell::timelineLengthMin() {
    performLayoutIfNeeded();
    return m_minTimelineLength;
}

float QXTimelineCell::timelineLengthMax() {
    performLayoutIfNeeded();
    return m_maxTimelineLength;
}

// --- Reload

void QXTimelineCell::reloadBranches() {
    auto* ctx = context();
    auto* document = dynamic_cast<QXDocumentNode*>(node());
    if (!ctx || !document)
        return;
    // Keeps this cell alive while other cells are dropped and invalidated below.
    auto keep = shared_from_this();
    auto own = style();
    const bool levelDisplay = own && own->documentLayoutTimelineLevelDisplay();
    m_showBars = own && own->documentLayoutTimelineShowDurationBars();
    m_dates.clear();
    // The old cells wait in the caches, where reloadBranch() picks up those whose node is still
    // shown. Reuse keeps a branch's cell across reloads.
    m_branchesCache = std::move(m_branches);
    m_branches.clear();
    if (m_showBars) {
        m_barsCache = std::move(m_bars);
        m_bars.clear();
    } else {
        dropAll(m_bars);
    }

    std::shared_ptr<QXBranchNode> title;
    // A focused branch lends the title and shows its descendants at all levels, whatever the level
    // display says.
    if (auto* focused = ctx->focusedBranch()) {
        title = std::static_pointer_cast<QXBranchNode>(focused->shared_from_this());
        for (const auto& child : focused->branches())
            reloadBranch(child, true);
    } else {
        const auto& roots = document->rootBranches();
        for (size_t i = 0; i < roots.size(); ++i) {
            // The first root is the title and does not stand on the axis itself; its children do.
            // Further roots are placed like those children.
            if (i == 0) {
                title = roots[0];
                for (const auto& child : roots[0]->branches())
                    reloadBranch(child, !levelDisplay);
            } else {
                reloadBranch(roots[i], !levelDisplay);
            }
        }
    }

    if (title && own && own->documentLayoutTimelineShowTitle()) {
        // The cell is kept while the title stays the same node; otherwise the old one is dropped
        // before a new one is registered.
        if (m_rootBranchCell && m_rootBranchCell->node() == title.get()) {
            m_rootBranchCell->invalidateLayout();
        } else {
            QXDropCell(m_rootBranchCell);
            m_rootBranchCell = std::make_shared<QXTimelineBranchCell>(ctx, this, title);
            ctx->setCellForNode(m_rootBranchCell, title.get());
            m_rootBranchCell->invalidateLayout();
        }
    } else {
        QXDropCell(m_rootBranchCell);
    }
    // What is still cached has no place on the timeline any more. This has to follow the
    // reloadBranch() calls, which take cells out.
    dropAll(m_branchesCache);
    dropAll(m_barsCache);

    // Stable sorting leaves branches with equal dates in tree order. The order matters later: it
    // decides which cells are placed first and, for bars, the shade.
    std::stable_sort(m_branches.begin(), m_branches.end(),
                     [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    std::stable_sort(m_bars.begin(), m_bars.end(), [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    // bracketDates(), initIntervals() and buildIntervals() read the first and last entries or
    // neighbouring pairs, and so need ascending dates.
    std::stable_sort(m_dates.begin(), m_dates.end(),
                     [](const HSDateTime& a, const HSDateTime& b) { return a.baseSeconds() < b.baseSeconds(); });
    bracketDates();
    m_needsReload = false;
    m_reloaded = true;
}

// A branch without a begin date, or one not matched by the context, gets no cell, yet its children
// are still visited when `recursive` is set.
void QXTimelineCell::reloadBranch(const std::shared_ptr<QXBranchNode>& branch, bool recursive) {
    auto* ctx = context();
    auto begin = branch->beginDate();
    if (begin && ctx->isBranchMatched(branch.get())) {
        auto cell = takeCached(m_branchesCache, branch.get());
        if (!cell)
            cell = std::make_shared<QXTimelineBranchCell>(ctx, this, branch);
        m_branches.push_back(cell);
        cell->invalidateLayout();
        // The branch cell, not the bar, is registered for the node; QXTimelineBarCell::draw()
        // finds its shading through it.
        ctx->setCellForNode(cell, branch.get());
        m_dates.push_back(*begin);
        // End dates stretch the axis just when bars are shown.
        if (branch->endDate() && m_showBars) {
            auto bar = takeCached(m_barsCache, branch.get());
            if (!bar)
                bar = std::make_shared<QXTimelineBarCell>(ctx, this, branch);
            m_bars.push_back(bar);
            if (auto end = branch->endDate2())
                m_dates.push_back(*end);
        }
    }
    if (recursive)
        for (const auto& child : branch->branches())
            reloadBranch(child, true);
}

// Sets the shortest stretch buildIntervals() may cut for the document's scale, and works out a
// date on either side for timelines with fewer than two dates. m_dates must be sorted.
void QXTimelineCell::bracketDates() {
    auto* document = dynamic_cast<QXDocumentNode*>(node());
    const int32_t type = document ? document->timeScaleType() : 0;
    std::optional<HSDateTime> lower, upper;
    const bool any = !m_dates.empty();
    try {
        switch (type) {
        case 0:
        case 3: {
            m_stepSeconds = type == 0 ? 86400 : 31536000;
            if (!any) {
                // The current year of the common era.
                int64_t year = HSDateTime::currentDate().year();
                lower = HSDateTime::withYears(year - 1);
                upper = HSDateTime::withYears(year + 1);
                break;
            }
            // A single date in 2024 with a month gives 2024 and 2025. With month() 0 it moves a
            // year outward on both sides first and gives 2023 and 2026.
            HSDateTime q = m_dates.front(), r = m_dates.back();
            if (q.month() == 0)
                q.setYear(q.year() - 1);
            if (q.year() > 0)
                q = HSDateTime::withYears(q.year());
            if (r.month() == 0)
                r.setYear(r.year() + 1);
            if (r.year() > 0)
                r = HSDateTime::withYears(r.year());
            r.setYear(r.year() + 1);
            lower = q;
            upper = r;
            break;
        }
        case 1: {
            m_stepSeconds = 86400;
            if (!any) {
                lower = HSDateTime::withDays(0);
                upper = HSDateTime::withDays(2);
                break;
            }
            // Day 5 alone is bracketed by days 4 and 6.
            HSDateTime q = m_dates.front(), r = m_dates.back();
            q.setDay(q.day() - 1);
            r.setDay(r.day() + 1);
            lower = q;
            upper = r;
            break;
        }
        case 2: {
            m_stepSeconds = 604800;
            if (!any) {
                lower = HSDateTime::withWeeksDay(0, 0);
                upper = HSDateTime::withWeeksDay(2, 0);
                break;
            }
            // Day 2 of week 3 gives the starts of weeks 3 and 4. Day 0 of week 3 would lie on the
            // lower edge, so it gives weeks 2 and 5.
            HSDateTime q = m_dates.front(), r = m_dates.back();
            if (q.day() == 0)
                q.setWeek(q.week() - 1);
            q.setDay(0);
            if (r.day() == 0)
                r.setWeek(r.week() + 1);
            r.setDay(0);
            r.setWeek(r.week() + 1);
            lower = q;
            upper = r;
            break;
        }
        case 4: {
            m_stepSeconds = 31536000;
            if (!any) {
                lower = HSDateTime::withYears(-10000);
                upper = HSDateTime::withYears(10000);
                break;
            }
            // Whole thousands below the first and above the last date, before the common era too.
            auto thousands = [](int64_t year) { return (year >= 0 ? year : year - 999) / 1000 * 1000; };
            // The year 1500 gives 1000 and 2000. The year -1 gives -1000 and 0, since the -999 in
            // the helper makes the division round down.
            lower = HSDateTime::withYears(thousands(m_dates.front().year()));
            upper = HSDateTime::withYears(thousands(m_dates.back().year()) + 1000);
            break;
        }
        default:
            break;
        }
    } catch (const platform::Exception&) {
        // A date the scale cannot move (a calendar date on a unit scale): no brackets.
        lower.reset();
        upper.reset();
    }
    // Adds the brackets at both ends, which keeps the order: no dates become two, one becomes
    // three. Without brackets fewer than two dates may remain, which initIntervals() accepts.
    if (m_dates.size() < 2 && lower && upper) {
        m_dates.insert(m_dates.begin(), *lower);
        m_dates.push_back(*upper);
    }
}

// --- Layout

void QXTimelineCell::invalidate() {
    // Dropping the cells may release the last other reference to this one.
    auto keep = shared_from_this();
    QXDropCell(m_rootBranchCell);
    dropAll(m_branchesCache);
    dropAll(m_barsCache);
    dropAll(m_branches);
    dropAll(m_bars);
    dropAll(m_rulers);
    QXLayoutCell::invalidate();
}

// Just marks the reload; the cells are collected again in the next layoutTimeline().
void QXTimelineCell::invalidateLayout() {
    QXLayoutCell::invalidateLayout();
    m_needsReload = true;
}

void QXTimelineCell::invalidateLayoutForCell(QXLayoutCell* cell) {
    // A bar shows the title, dates and shade of a branch, so a change in a branch cell reaches the
    // bars too.
    if (dynamic_cast<QXTimelineBranchCell*>(cell))
        for (const auto& bar : m_bars)
            bar->invalidateLayout();
    QXLayoutCell::invalidateLayoutForCell(cell);
}

// The order matters: the intervals come first because positions are read from them, the cells are
// placed a second time because breaks change the scale, and the rulers follow the final intervals.
void QXTimelineCell::layoutTimeline() {
    if (m_needsReload || !m_reloaded) {
        // The reloaded cells' invalidations stop here rather than undo this layout.
        setHasValidLayout(false);
        reloadBranches();
        setHasValidLayout(true);
    }
    m_minTimelineLength = 200;
    float widths = 0;
    for (const auto& cell : m_branches)
        widths += float(cell->frame().size.width);
    // Three branches of width 150 give 200 + 2 * 450 = 1100; anything below 1000 is raised to
    // that.
    m_maxTimelineLength = std::max(200 + 2 * widths, 1000.0f);
    initIntervals();
    positionBranches();
    auto own = style();
    if (own && own->documentLayoutTimelineShowTimeBreaks()) {
        buildIntervals();
        positionBranches();
    }
    positionRules();
}

// Starts over with one interval from the first to the last date, or from 0 to 0 without dates.
// m_intervals is never empty after this, as the lookups assert.
void QXTimelineCell::initIntervals() {
    m_intervals.clear();
    Interval interval;
    interval.startSeconds = m_dates.empty() ? 0 : m_dates.front().baseSeconds();
    interval.endSeconds = m_dates.empty() ? 0 : m_dates.back().baseSeconds();
    m_intervals.push_back(interval);
    setupScale();
}

// Finds one scale for all intervals and sets them end to end from x = 100. It has to run after
// each change to an interval's start or end, because the lookups read the edges computed here.
void QXTimelineCell::setupScale() {
    const int32_t length = std::max(timelineLength(), 200);
    int64_t span = 0;
    float leads = 0;
    for (const auto& interval : m_intervals) {
        span += interval.endSeconds - interval.startSeconds;
        leads += interval.leadIn + interval.leadOut;
    }
    // At least an hour, so that equal first and last dates still give a scale above zero.
    span = std::max<int64_t>(span, 3600);
    // The lead-ins and lead-outs have fixed widths, so the time shares what they leave, and at
    // least 200. With no leads, 100 days (8640000 seconds) over 1000 pixels make 8640 seconds per
    // pixel.
    const float available = float(length) - leads;
    m_secondsPerPixel = float(span) / std::max(available, 200.0f);
    PLATFORM_PARAMETER_ASSERT(m_secondsPerPixel > 0);
    for (size_t i = 0; i < m_intervals.size(); ++i) {
        Interval& interval = m_intervals[i];
        interval.beginX = i == 0 ? 100.0f : m_intervals[i - 1].endX;
        // originX is the x of startSeconds; the lead-in lies to its left.
        interval.originX = double(interval.beginX) + interval.leadIn;
        interval.endX = float(interval.originX +
                              std::ceil(double(interval.endSeconds - interval.startSeconds) / m_secondsPerPixel) +
                              interval.leadOut);
        // The times at the interval's outer edges, leads included. They reach beyond startSeconds
        // and endSeconds by the time the leads cover, and intervalAtSeconds() searches by them.
        interval.beginSeconds =
            int64_t((double(interval.beginX) - interval.originX) * m_secondsPerPixel + double(interval.startSeconds));
        interval.endLimitSeconds =
            int64_t((double(interval.endX) - interval.originX) * m_secondsPerPixel + double(interval.startSeconds));
    }
}

// Takes the first interval that ends after the time. Times before the first or after the last
// interval go to the nearest one, and a time in a cut gap goes to the interval after it.
const QXTimelineCell::Interval& QXTimelineCell::intervalAtSeconds(int64_t seconds) const {
    PLATFORM_PARAMETER_ASSERT(m_secondsPerPixel > 0);
    PLATFORM_PARAMETER_ASSERT(!m_intervals.empty());
    if (seconds < m_intervals.front().beginSeconds)
        return m_intervals.front();
    for (const auto& interval : m_intervals)
        if (interval.endLimitSeconds > seconds)
            return interval;
    return m_intervals.back();
}

// Intervals touch in x, so a shared edge belongs to the one on its right. Positions outside go to
// the first or last interval.
const QXTimelineCell::Interval& QXTimelineCell::intervalAtX(float x) const {
    PLATFORM_PARAMETER_ASSERT(m_secondsPerPixel > 0);
    PLATFORM_PARAMETER_ASSERT(!m_intervals.empty());
    if (x < m_intervals.front().beginX)
        return m_intervals.front();
    for (const auto& interval : m_intervals)
        if (interval.endX > x)
            return interval;
    return m_intervals.back();
}

// Linear within the interval: at 8640 seconds per pixel and an originX of 100, a moment 10 days
// after the start lies at 200. baseSecondsAtOrigin() is the inverse, cut to whole seconds.
float QXTimelineCell::originAtBaseSeconds(int64_t seconds) const {
    const Interval& interval = intervalAtSeconds(seconds);
    return float(double(seconds - interval.startSeconds) / m_secondsPerPixel + interval.originX);
}

int64_t QXTimelineCell::baseSecondsAtOrigin(float x) const {
    const Interval& interval = intervalAtX(x);
    return int64_t((double(x) - interval.originX) * m_secondsPerPixel + double(interval.startSeconds));
}

int64_t QXTimelineCell::startSecondsAtInterval(int64_t seconds) const {
    return intervalAtSeconds(seconds).startSeconds;
}

void QXTimelineCell::positionBranches() {
    setupScale();
    for (size_t i = 0; i < m_branches.size(); ++i) {
        auto& cell = m_branches[i];
        auto* branch = cell->branchNode();
        auto begin = branch ? branch->beginDate() : std::nullopt;
        Rect r{{begin ? originAtBaseSeconds(begin->baseSeconds()) : 0.0f, 20}, cell->frame().size};
        // Earlier cells, with 8 added to their right and top, push this one up until it is free:
        // above a cell at y 20 with height 30 it goes to 58. Each move goes upward, so the search
        // ends.
        for (size_t j = 0; j < i; ++j) {
            Rect other = m_branches[j]->frame();
            other.size.width += 8;
            other.size.height += 8;
            if (r.intersects(other)) {
                r.origin.y = other.origin.y + other.size.height;
                // Wraps to 0 at the loop's ++j, since the new place may meet a cell already
                // passed.
                j = size_t(-1);
            }
        }
        cell->setOrigin(r.origin);
    }
    for (size_t i = 0; i < m_bars.size(); ++i) {
        auto& bar = m_bars[i];
        auto* branch = bar->branchNode();
        auto begin = branch ? branch->beginDate() : std::nullopt;
        auto end = branch ? branch->endDate2() : std::nullopt;
        // Leaves room for the date lines of drawBarArrow(): a begin at 200 and an end at 350 give
        // x 202 and width 147, so the bar stops at 349. Short or endless durations get a width of
        // 100.
        const float x = std::floor(begin ? originAtBaseSeconds(begin->baseSeconds()) : 0.0f) + 2;
        float w = std::ceil(end ? originAtBaseSeconds(end->baseSeconds()) : x) - 1 - x;
        w = std::max(w, 100.0f);
        Rect r{x, -70, w, 24};
        for (size_t j = 0; j < i; ++j) {
            Rect other = m_bars[j]->frame();
            if (r.intersects(other)) {
                // The next row down: 24 for the bar's height and 4 between rows, so -70 is
                // followed by -98.
                r.origin.y = other.origin.y - 24 - 4;
                j = size_t(-1);
            }
        }
        bar->setFrame(r);
    }
}

// Cuts one stretch between neighbouring dates per pass, the widest one above 400 pixels and longer
// than a step. A cut removes time and so changes the scale, which is why the gaps are measured
// again before the next.
void QXTimelineCell::buildIntervals() {
    const float length = float(timelineLength());
    for (;;) {
        float total = 0;
        for (const auto& interval : m_intervals)
            total += interval.endX - interval.beginX;
        if (total < length)
            return;
        if (m_dates.size() < 2)
            break;
        size_t current = 0;
        std::optional<size_t> candidate;
        std::optional<size_t> candidatePair;
        float bestGap = 400;
        for (size_t k = 1; k < m_dates.size() && current < m_intervals.size(); ++k) {
            const int64_t previous = m_dates[k - 1].baseSeconds(), next = m_dates[k].baseSeconds();
            // The pair of dates straddles the end of this interval, where a cut has been made
            // already, so the walk goes on in the next interval.
            if (next >= m_intervals[current].endLimitSeconds) {
                ++current;
                continue;
            }
            const float gap = originAtBaseSeconds(next) - originAtBaseSeconds(previous);
            if (gap > bestGap && next - previous > m_stepSeconds) {
                bestGap = gap;
                candidate = current;
                candidatePair = k;
            }
        }
        if (!candidate)
            break;
        Interval& split = m_intervals[*candidate];
        // Read before endSeconds is overwritten, as the new interval takes over this end.
        const int64_t oldEnd = split.endSeconds;
        // Both parts last at least one step, even around a single date. With steps of a day and
        // dates on days 0, 1 and 100, cutting the wide gap leaves day 0 to 1 and day 100 to 101.
        split.endSeconds = std::max(m_dates[*candidatePair - 1].baseSeconds(), split.startSeconds + m_stepSeconds);
        Interval added;
        added.startSeconds = m_dates[*candidatePair].baseSeconds();
        added.endSeconds = std::max(oldEnd, added.startSeconds + m_stepSeconds);
        // The insertion may move the vector's storage, so `split` is not used after it.
        m_intervals.insert(m_intervals.begin() + std::ptrdiff_t(*candidate) + 1, added);
        setupScale();
    }
    setupScale();
}

// One ruler per interval, reusing those from the last layout. The outer ends reach 50 further: a
// single interval from 100 to 1100 gets a ruler from 50 to 1150.
void QXTimelineCell::positionRules() {
    const size_t count = m_intervals.size();
    for (size_t i = 0; i < count; ++i) {
        const Interval& interval = m_intervals[i];
        float x = interval.beginX - (i == 0 ? 50.0f : 0.0f);
        float width = interval.endX - x + (i + 1 == count ? 50.0f : 0.0f);
        if (i == m_rulers.size())
            m_rulers.push_back(std::make_shared<QXTimelineRulerCell>(context(), this, nullptr));
        m_rulers[i]->setFrame({x, -RulerHeight, width, RulerHeight});
        m_rulers[i]->invalidateTransform();
    }
    while (m_rulers.size() > count) {
        // Surplus rulers, left from a layout with more breaks, are invalidated before they are
        // released.
        m_rulers.back()->invalidate();
        m_rulers.pop_back();
    }
}

void QXTimelineCell::layout() {
    storedBounds() = Rect();
    layoutTimeline();
    Rect bounds = unionRectForCells(asCells(m_rulers))
                      .united(unionRectForCells(asCells(m_branches)))
                      .united(unionRectForCells(asCells(m_bars)));
    // A negative inset: grows the area by 20 on each side.
    bounds = bounds.insetBy(-20, -20);
    if (m_rootBranchCell) {
        // The title is centred over the timeline with its lower edge 40 above it. Without a title,
        // 40 is still added at the top.
        Rect box = m_rootBranchCell->frame();
        m_rootBranchCell->setOrigin({std::ceil((bounds.size.width - box.size.width) / 2 + bounds.origin.x),
                                     bounds.origin.y + bounds.size.height + 40});
        bounds = bounds.united(m_rootBranchCell->frame());
    } else {
        bounds.size.height += 40;
    }
    bounds.origin = {std::floor(bounds.origin.x), std::floor(bounds.origin.y)};
    bounds.size = {std::ceil(bounds.size.width), std::ceil(bounds.size.height)};
    storedBounds() = bounds;
    storedFrame().size = bounds.size;
    invalidateTransform();
}

// Bars take the greys 1, 0.85 and 0.7 in turn by their sorted position, the fourth starting again
// at 1. Cells are matched by node, so a branch cell asks for the shade of its bar and gets none
// without a bar.
std::optional<Color> QXTimelineCell::shadingColorForCell(const QXLayoutCell* cell) const {
    if (!cell || !cell->node())
        return std::nullopt;
    for (size_t i = 0; i < m_bars.size(); ++i)
        if (m_bars[i]->node() == cell->node())
            return Color::gray(1 - 0.15 * double(i % 3));
    return std::nullopt;
}

// --- Drawing

Color QXTimelineCell::pageColor() const {
    auto color = context() ? context()->documentPageColor() : std::nullopt;
    return color ? *color : Color::whiteColor();
}

bool QXTimelineCell::isActive() const {
    return context() && context()->hasKeyFocus();
}

// Paints from back to front. The test for a current graphics here serves the helpers too, which
// use it unchecked.
void QXTimelineCell::draw() {
    if (!platform::Graphics::current())
        return;
    drawBackground();
    drawGrid();
    drawTimelineBreaks();
    drawArrows();
}

void QXTimelineCell::drawBackground() {
    // The message appears when neither a title nor a branch is shown.
    if (m_rootBranchCell || !m_branches.empty() || !context())
        return;
    const std::string text = "Nothing to display in timeline";
    QXTextAttributes attributes;
    attributes.font = platform::Font::systemFont(24);
    attributes.foregroundColor = Color::blackColor();
    Rect b = bounds();
    Rect area{b.origin.x, b.maxY() - 32, b.size.width, 32};
    auto& measurer = context()->textMeasurer();
    auto size = measurer.layout(text, attributes, QXTextMeasurer::UnboundedWidth).usedSize();
    // The text is centred in a strip 32 high along the top of the bounds. draw() takes the
    // top-left corner with y up, so the margin is subtracted from the top.
    measurer.draw(text, attributes, QXTextMeasurer::UnboundedWidth,
                  {area.origin.x + std::floor((area.size.width - size.width) / 2),
                   area.maxY() - std::floor((area.size.height - size.height) / 2)});
}

void QXTimelineCell::drawGrid() {
    if (m_bars.empty() || m_rulers.empty())
        return;
    auto* graphics = platform::Graphics::current();
    Rect all = unionRectForCells(asCells(m_rulers)).united(unionRectForCells(asCells(m_bars)));
    // Runs from 10 below the lowest bar up to the rulers' lower edge: with that bar at -70 it
    // spans -80 to -32.
    Rect area{all.origin.x, all.origin.y - 10, all.size.width, all.size.height + 10 - RulerHeight};
    if (area.isEmpty())
        return;
    platform::Graphics::StateGuard guard(*graphics);
    graphics->setFillColor(Color::whiteColor());
    graphics->fillRect(area);
    BezierPath lines;
    for (double x = area.origin.x; x < area.maxX(); x += 30) {
        lines.moveTo({x, area.origin.y});
        lines.lineTo({x, area.maxY()});
    }
    // The spacing of 28 matches a bar row, so the lines at -44, -72 and so on fall midway in the
    // gaps of 4 between rows.
    for (double y = area.maxY() - 12; y >= area.origin.y; y -= 28) {
        lines.moveTo({area.origin.x, y});
        lines.lineTo({area.maxX(), y});
    }
    lines.setLineDash({8, 4}, 0);
    lines.setLineWidth(0.5);
    graphics->setStrokeColor(Color::gray(0.8));
    graphics->strokePath(lines);
}

// The sign for a cut in time, drawn about x = 0 and 32 high, the same as RulerHeight, so it spans
// the ruler once moved to its lower edge.
BezierPath QXTimelineCell::timebreakPath() {
    BezierPath path;
    path.moveTo({-4.8, 0});
    path.lineTo({9.6, 19.2});
    path.lineTo({3.2, 19.2});
    path.lineTo({12.8, 32});
    path.lineTo({3.2, 32});
    path.lineTo({-6.4, 12.8});
    path.lineTo({0, 12.8});
    path.closePath();
    path.setLineJoinStyle(BezierPath::LineJoin::Round);
    return path;
}

void QXTimelineCell::drawTimelineBreaks() {
    if (m_rulers.empty())
        return;
    auto* graphics = platform::Graphics::current();
    const double x0 = m_rulers.front()->frame().origin.x, x1 = m_rulers.back()->frame().maxX();
    const Color page = pageColor();
    const Color edge = page.blendedWithFraction(0.2, Color::blackColor());
    platform::Graphics::StateGuard guard(*graphics);
    graphics->setFillColor(edge);
    // Two lines of 1 along the ruler's top and bottom, then end pieces 4 wide.
    graphics->fillRect({x0, -1, x1 - x0, 1});
    graphics->fillRect({x0, -RulerHeight, x1 - x0, 1});
    graphics->fillRect({x0, -RulerHeight, 4, RulerHeight});
    graphics->fillRect({x1 - 4, -RulerHeight, 4, RulerHeight});
    const BezierPath glyph = timebreakPath();
    // Starts at 1 because a break lies where a ruler meets the one before it; a single ruler has
    // none.
    for (size_t i = 1; i < m_rulers.size(); ++i) {
        // Restores the origin after each sign; otherwise the translations would add up.
        platform::Graphics::StateGuard inner(*graphics);
        graphics->translate(m_rulers[i]->frame().origin.x, -RulerHeight);
        graphics->setFillColor(page.blendedWithFraction(0.4, Color::blackColor()));
        graphics->fillPath(glyph);
        graphics->setStrokeColor(edge);
        graphics->strokePath(glyph);
    }
}

// Selected items come second in each group so that their lines lie over the others, and branch
// arrows lie over bar lines.
void QXTimelineCell::drawArrows() {
    for (bool selected : {false, true})
        for (const auto& bar : m_bars)
            if (bar->isSelected() == selected)
                drawBarArrow(bar.get(), selected);
    for (bool selected : {false, true})
        for (const auto& cell : m_branches)
            if (cell->isSelected() == selected)
                drawCellArrow(cell.get(), selected);
}

void QXTimelineCell::drawCellArrow(QXTimelineBranchCell* cell, bool selected) {
    auto own = cell->style();
    if (!own)
        return;
    auto* graphics = platform::Graphics::current();
    const Point o = cell->frame().origin;
    const double x = o.x, y = o.y;
    const Color line = own->branchLineColor().value_or(Color::blackColor());
    platform::Graphics::StateGuard guard(*graphics);
    BezierPath stem;
    // The stem falls from the cell to the top corner of the diamond, whose centre (x + 0.5, -0.5)
    // sits on the ruler's top line.
    stem.moveTo({x + 0.5, y});
    stem.lineTo({x + 0.5, 3.5});
    stem.setLineWidth(own->branchLineWidth());
    stem.setLineJoinStyle(BezierPath::LineJoin::Round);
    graphics->setStrokeColor(line);
    graphics->strokePath(stem);
    BezierPath marker;
    marker.moveTo({x + 0.5, y});
    marker.lineTo({x + 0.5, y + 4});
    marker.lineTo({x + 6.5, y});
    marker.lineTo({x + 0.5, y - 6});
    marker.closePath();
    marker.setLineWidth(own->branchLineWidth());
    marker.setLineJoinStyle(BezierPath::LineJoin::Round);
    graphics->setFillColor(line);
    graphics->fillPath(marker);
    graphics->strokePath(marker);
    BezierPath diamond;
    diamond.moveTo({x + 0.5, 3.5});
    diamond.lineTo({x + 4.5, -0.5});
    diamond.lineTo({x + 0.5, -4.5});
    diamond.lineTo({x - 3.5, -0.5});
    diamond.closePath();
    diamond.setLineWidth(1);
    diamond.setLineJoinStyle(BezierPath::LineJoin::Round);
    Color fill = own->branchFrameFillColor().value_or(Color::whiteColor());
    // Selection replaces the frame fill: blue while the canvas has key focus, grey without it.
    if (selected)
        fill = isActive() ? Color::rgb(0.22, 0.46, 0.84) : Color::gray(0.83);
    graphics->setFillColor(fill);
    graphics->fillPath(diamond);
    graphics->strokePath(diamond);
}

void QXTimelineCell::drawBarArrow(QXTimelineBarCell* bar, bool selected) {
    auto* branch = bar->branchNode();
    auto begin = branch ? branch->beginDate() : std::nullopt;
    auto end = branch ? branch->endDate2() : std::nullopt;
    // Both lines need a date, so a bar lacking either gets none.
    if (!begin || !end)
        return;
    auto* graphics = platform::Graphics::current();
    const double width = selected ? 1.5 : 1;
    // Half the line width is added so that the stroke starts at the date: a line of width 1 for a
    // date at 200 covers 200 to 201, just left of the bar at 202.
    const double xa = originAtBaseSeconds(begin->baseSeconds()) + width / 2;
    const double xb = originAtBaseSeconds(end->baseSeconds()) + width / 2;
    // Lines of a selected bar cross the ruler up to the axis; others stop at its lower edge.
    const double top = selected ? 0 : -RulerHeight;
    const double y = bar->frame().origin.y;
    const bool active = isActive();
    platform::Graphics::StateGuard guard(*graphics);
    if (selected) {
        graphics->setFillColor((active ? Color::rgb(0.7, 0.84, 1.0) : Color::gray(0.83)).withAlpha(0.3));
        // Fills the ruler between its two edge lines, -31 to -1, before the date lines are stroked
        // over it.
        graphics->fillRect({xa, -31, xb - xa, 30});
    }
    BezierPath lines;
    lines.moveTo({xa, y});
    lines.lineTo({xa, top});
    lines.moveTo({xb, y});
    lines.lineTo({xb, top});
    lines.setLineWidth(width);
    lines.setLineJoinStyle(BezierPath::LineJoin::Round);
    lines.setLineCapStyle(BezierPath::LineCap::Round);
    graphics->setStrokeColor(selected && active ? Color::rgb(0.22, 0.46, 0.84)
                                                : pageColor().blendedWithFraction(0.5, Color::blackColor()));
    graphics->strokePath(lines);
}
