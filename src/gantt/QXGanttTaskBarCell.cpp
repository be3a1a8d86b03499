/*
 * Lays out and draws one task's bar in a chart row, with its completion strip, critical outline,
 * name, resources and deadline mark. constructCell turns the branch's dates into frames through
 * the data source; the frame getters call it, and its result is kept for later calls. Frames are
 * in cell coordinates, with x on the time axis and y from the row's top. Paths are made from the
 * frames when first needed. drawWithFrameInView paints from both, and trackMouse settles the
 * selection before it hands a drag to the editing tool.
 */
#include "gantt/QXGanttTaskBarCell.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "gantt/QXGanttCellDataSource.h"
#include "gantt/QXGanttText.h"
#include "gantt/QXGanttView.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Event.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskHelper.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXWeekDayNode.h"
#include "project/QXWorkingTimeNode.h"
#include "utilities/CSV.h"
#include "utilities/QXFill.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {

// Serves as the side of the squares beside the bar, of a milestone and of the deadline mark, and
// as the least width of a bar, so changing it changes them all.
constexpr double RelationSquare = 14;
constexpr double TaskBarSecondsPerDay = 86400;

// The first rectangle is taken as it is, so the default one at the origin cannot widen the result.
Rect unionOf(std::initializer_list<Rect> rects) {
    Rect all;
    bool first = true;
    for (const auto& r : rects) {
        all = first ? r : all.united(r);
        first = false;
    }
    return all;
}

BezierPath polygon(std::initializer_list<Point> points, bool close = true) {
    BezierPath path;
    bool first = true;
    for (const auto& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    if (close)
        path.closePath();
    return path;
}

// A missing colour counts as black. An inactive task gets half the opacity, so alpha 0.8 becomes
// 0.4.
platform::Color halved(const std::optional<platform::Color>& color, bool active) {
    const platform::Color c = color.value_or(platform::Color::blackColor());
    return active ? c : c.withAlpha(c.alphaComponent() * 0.5);
}

// The resource names of the branch, in assignment order.
std::vector<std::string> resourceNames(QXBranchNode& branch) {
    std::vector<std::string> names;
    auto* document = branch.documentNode();
    for (const auto& reference : branch.taskResourceReferences()) {
        auto target = reference->targetValueWithDocumentNode(document);
        auto* node = std::get_if<std::shared_ptr<QXNode>>(&target);
        // References that do not lead to a resource are left out, but a resource without a name
        // still adds an empty entry.
        auto* resource = node ? dynamic_cast<QXTaskResourceNode*>(node->get()) : nullptr;
        if (resource)
            names.push_back(resource->name().value_or(std::string()));
    }
    return names;
}

} // namespace

QXGanttTaskBarCell::QXGanttTaskBarCell(QXLayoutContext* context, QXLayoutCell* parent, std::shared_ptr<QXNode> branch)
    : QXLayoutCell(context, parent, std::move(branch)) {
    setupDefaults();
}

// With the data source gone, a later rebuild stops at its first check and leaves the frames empty.
void QXGanttTaskBarCell::invalidate() {
    m_dataSource = nullptr;
    QXLayoutCell::invalidate();
}

void QXGanttTaskBarCell::setupDefaults() {
    m_fillColor2 = platform::Color::gray(0.5);
    m_fillColor1 = platform::Color::whiteColor();
    m_filltype = -1;
    m_borderColor = platform::Color::gray(1.0 / 3.0);
    m_completionColor = platform::Color::blackColor();
    m_criticalColor = platform::Color::rgb(1, 0, 0);
    // Starting 2 down and 4 high, the completion strip lies in the middle of the default bar
    // height of 8.
    m_completionHeight = 4;
    m_completionYPos = 2;
    m_borderWidth = 1;
    m_borderType = 1;
    m_borderCornerWidth = 4;
    m_borderCornerHeight = 4;
    m_taskType = 1;
    m_showPercent = m_showCritical = m_showResources = m_showTaskName = m_showDeadline = true;
    m_barHeight = 8;
    m_baseFontSize = 11;
    m_taskFrame = {};
}

QXTaskNode* QXGanttTaskBarCell::task() const {
    auto* branch = dynamic_cast<QXBranchNode*>(node());
    return branch ? dynamic_cast<QXTaskNode*>(branch->storedTask().get()) : nullptr;
}

// Text sizes depend on the font, so the frames are marked stale and computed again at the next
// request.
void QXGanttTaskBarCell::setBaseFontSize(double size) {
    if (size == m_baseFontSize)
        return;
    m_baseFontSize = size;
    m_constructed = false;
}

// Computes all frames in one pass. When the branch, the data source or a date is missing it
// returns early with empty frames and m_constructed still false, so the next call tries again.
void QXGanttTaskBarCell::constructCell(bool force) {
    if (!force && m_constructed)
        return;
    // The paths were made for the old bar frame, so they go with it and are built anew on demand.
    m_borderPath.reset();
    m_fillPath.reset();
    m_constructed = false;
    m_taskFrame = m_criticalFrame = m_relationFrameR = m_relationFrameL = m_percentFrame = {};
    m_resourcesFrame = m_taskNameFrame = m_deadlineFrame = {};
    auto* branch = dynamic_cast<QXBranchNode*>(node());
    QXTaskNode* taskNode = task();
    if (!branch || !m_dataSource)
        return;
    auto* document = m_dataSource->documentNode();
    auto project = document ? document->project() : nullptr;
    auto start = branch->beginDate();
    auto finish = branch->endDate();
    if (!start || !finish)
        return;
    m_milestone = taskNode && taskNode->isMilestone();

    // In scales of a day or longer a task working a whole day covers the whole day column.
    const double span = double(QXTaskHelper::asSeconds(m_dataSource->timeSpan()));
    // A bottom tier of \"1D\" is 86400 seconds and passes; in finer scales the bar keeps its exact
    // times.
    if (span >= TaskBarSecondsPerDay && project) {
        if (auto day = project->day(*start, false); day && day->startWorkingTime()) {
            const HSDateTime midnight = QXTaskHelper::floorSpan(*start, "1D");
            // With work starting at 8:00, a task beginning at 8:00 is moved to midnight, the left
            // edge of its day column, while one beginning at 9:30 stays where it is.
            if (start->baseSeconds() == midnight.baseSeconds() + secondsOfDay(*day->startWorkingTime())) {
                // Compared before the start moves: a task of no length must move as a whole, or it
                // would stretch from midnight to the start of work.
                const bool same = start->baseSeconds() == finish->baseSeconds();
                start = midnight;
                if (same)
                    finish = midnight;
            }
        }
        if (auto day = project->day(*finish, false); day && day->endWorkingTime()) {
            const HSDateTime midnight = QXTaskHelper::floorSpan(*finish, "1D");
            // With work ending at 17:00, a finish on Tuesday at 17:00 becomes Wednesday 0:00, the
            // right edge of Tuesday's column. Adding a day keeps the time of day, hence the
            // rounding down afterwards.
            if (finish->baseSeconds() == midnight.baseSeconds() + secondsOfDay(*day->endWorkingTime()))
                if (auto next = QXTaskHelper::addTimeSpan(*finish, "1D"))
                    finish = QXTaskHelper::floorSpan(*next, "1D");
        }
    }

    const double x0 = std::nearbyint(m_dataSource->positionForTime(*start));
    if (m_milestone) {
        // Centres the milestone on its date: x0 = 100 gives a square from 93 to 107.
        m_taskFrame = {x0 - 7, 2, RelationSquare, RelationSquare};
    } else {
        const double x1 = std::nearbyint(m_dataSource->positionForTime(*finish));
        // Short tasks stay wide enough to see and grab: positions 100 and 104 give max(4, 14) + 1
        // = 15 points, while 100 and 150 give 51. The height does not go below 4.
        m_taskFrame = {x0, 2, std::max(x1 - x0, RelationSquare) + 1, std::max(m_barHeight, 4.0)};
    }
    const Rect& bar = m_taskFrame;
    // The bar begins at y 2, so the outline 2 points around it begins at the row's top.
    m_criticalFrame = bar.insetBy(-2, -2);
    m_relationFrameR = {bar.maxX(), bar.minY(), RelationSquare, RelationSquare};
    m_relationFrameL = {bar.minX() - RelationSquare, bar.minY(), RelationSquare, RelationSquare};
    m_percentFrame = {bar.minX(), bar.minY() + m_completionYPos, bar.width(), m_completionHeight};

    const auto attributes = QXGanttLabelAttributes(m_baseFontSize, platform::Color::blackColor());
    m_title = m_showTaskName ? branch->title() : std::string();
    const platform::Size nameSize = m_showTaskName ? QXGanttLabelSize(m_title, attributes) : platform::Size{};
    // The name begins after the square right of the bar, and the resources 6 points after the
    // name: for a bar ending at 200 and a name 60 wide, at 214 and 280. A hidden name has width 0,
    // which moves the resources to 220.
    m_taskNameFrame = {m_relationFrameR.maxX(), bar.minY(), nameSize.width, nameSize.height};
    m_resources = m_showResources ? stringCSVFromList(resourceNames(*branch)) : std::string();
    const platform::Size resourceSize = m_showResources ? QXGanttLabelSize(m_resources, attributes) : platform::Size{};
    m_resourcesFrame = {bar.maxX() + RelationSquare + m_taskNameFrame.width() + 6, bar.minY(), resourceSize.width,
                        resourceSize.height};

    if (m_showDeadline && taskNode && taskNode->deadline() && project) {
        const HSDateTime& deadline = *taskNode->deadline();
        auto day = project->day(deadline, false);
        // Zero stands for a day without an end of work; the deadline then keeps its own time.
        const int64_t endOfWork = day && day->endWorkingTime() ? secondsOfDay(*day->endWorkingTime()) : 0;
        // A deadline falls due at the end of its day's work whatever its time of day (on a day without working
        // hours, at its time), as the outline's attention mark takes it: a task is late when its bar ends right of
        // the mark.
        HSDateTime t = deadline;
        if (endOfWork != 0) {
            const HSDateTime date = QXTaskHelper::floorSpan(deadline, "1D");
            // Should the addition fail, the mark falls back to the day's midnight.
            t = date.timeByIncreasingOnSeconds(endOfWork).value_or(date);
        }
        // With work until 17:00, a deadline on Tuesday at 10:00 has become Tuesday 17:00 by now;
        // in a day scale it moves on to Wednesday 0:00, the same x as a bar finishing on Tuesday
        // at 17:00. In an hour scale it stays at 17:00.
        if (span >= TaskBarSecondsPerDay) {
            // As a bar's finish: the end of a day's work, and a day off, end at the start of the next day.
            if (!(day && day->isWorkingDay()) || secondsOfDay(t) == endOfWork)
                if (auto next = QXTaskHelper::addTimeSpan(QXTaskHelper::floorSpan(t, "1D"), "1D"))
                    t = *next;
        }
        const double p = std::nearbyint(m_dataSource->positionForTime(t));
        m_deadlineFrame = {p - 7, bar.minY(), RelationSquare, RelationSquare};
    }
    m_constructed = true;
}

// The bar is not listed, because the squares on its two sides already span it horizontally.
// Uniting with the given bounds keeps the size from falling below them.
platform::Size QXGanttTaskBarCell::cellSizeForBounds(const Rect& bounds) {
    constructCell();
    return unionOf({m_relationFrameL, m_relationFrameR, m_taskNameFrame, m_resourcesFrame, bounds}).size;
}

Rect QXGanttTaskBarCell::drawingRectForBounds(const Rect& bounds) {
    constructCell();
    return unionOf({m_relationFrameL, m_relationFrameR, m_taskNameFrame, m_resourcesFrame})
        .offsetBy(bounds.origin.x, bounds.origin.y);
}

Rect QXGanttTaskBarCell::taskFrame() {
    constructCell();
    return m_taskFrame;
}

Rect QXGanttTaskBarCell::percentFrame() {
    constructCell();
    return m_percentFrame;
}

Rect QXGanttTaskBarCell::deadlineFrame() {
    constructCell();
    return m_deadlineFrame;
}

Rect QXGanttTaskBarCell::criticalFrame() {
    constructCell();
    return m_criticalFrame;
}

Rect QXGanttTaskBarCell::taskNameFrame() {
    constructCell();
    return m_taskNameFrame;
}

Rect QXGanttTaskBarCell::resourcesFrame() {
    constructCell();
    return m_resourcesFrame;
}

// Measures along the completion strip, which is as wide as the bar: 50 percent of a bar 51 wide is
// 25.5 points.
double QXGanttTaskBarCell::pixelsForPercent(double percent) {
    return percentFrame().width() * percent * 0.01;
}

Rect QXGanttTaskBarCell::completeFrame() {
    Rect frame = percentFrame();
    auto* branch = dynamic_cast<QXBranchNode*>(node());
    frame.size.width = pixelsForPercent(branch ? double(branch->complete()) : 0);
    return frame;
}

// A grip 5 points wide around the end of the completed part, reaching 4 points left of it and 1
// right: if that end is at 140, the grip runs from 136 to 141. At 0 percent it therefore lies
// mostly left of the bar, where it can still be grabbed.
Rect QXGanttTaskBarCell::completeDragFrame() {
    const Rect bar = taskFrame();
    return {completeFrame().maxX() - 4, bar.minY() - 1, 5, bar.height() + 2};
}

// The grip covers the bar's last point and 4 points beyond it: a bar ending at 151 has its grip
// from 150 to 155. The maximum keeps it from starting left of a bar narrower than one point.
Rect QXGanttTaskBarCell::durationDragFrame() {
    const Rect bar = taskFrame();
    return {std::max(bar.maxX() - 1, bar.minX()), bar.minY() - 1, 5, bar.height() + 2};
}

// Names, resources and the deadline mark do not count as hits; the bar's rectangle does, including
// the corners its shape leaves out.
bool QXGanttTaskBarCell::hitTest(Point point) {
    return taskFrame().contains(point);
}

// Computes the outline from its arguments alone, without touching the cell. A Shape without a fill
// means that the border path is also the area to fill. The border type matters for summaries; the
// corner sizes matter for standard bars and for the rounded default at the end.
QXGanttTaskBarCell::Shape QXGanttTaskBarCell::shapeForBar(const Rect& bar, Kind kind, int64_t borderType,
                                                          double cornerWidth, double cornerHeight) {
    const double x = bar.minX(), y = bar.minY(), w = bar.width(), h = bar.height();
    if (kind == Kind::Milestone) {
        Shape shape{polygon({{x, y + h / 2}, {x + w / 2, y}, {x + w, y + h / 2}, {x + w / 2, y + h}}), std::nullopt};
        shape.border.setLineJoinStyle(BezierPath::LineJoin::Miter);
        // The inner diamond has its corners 3 points inside the border's, which leaves a gap
        // between outline and fill.
        shape.fill = polygon({{x + 3, y + h / 2}, {x + w / 2, y + 3}, {x + w - 3, y + h / 2}, {x + w / 2, y + h - 3}});
        return shape;
    }
    if (kind == Kind::Standard) {
        if (cornerWidth > 0 || cornerHeight > 0) {
            // Corners are cut straight and limited to half the side, so that opposite cuts cannot
            // cross. A bar 8 high with corners of 4 has no straight part left at its ends: both
            // cuts meet at y + 4 in a point.
            const double cw = std::min(w / 2, cornerWidth), ch = std::min(h / 2, cornerHeight);
            return {polygon({{x + cw, y},
                             {x + w - cw, y},
                             {x + w, y + ch},
                             {x + w, y + h - ch},
                             {x + w - cw, y + h},
                             {x + cw, y + h},
                             {x, y + h - ch},
                             {x, y + ch}}),
                    std::nullopt};
        }
        return {BezierPath::withRect(bar), std::nullopt};
    }
    switch (borderType) {
    // These three share one shape, a bar whose ends point down: at height 8 its middle ends at y +
    // 5 and its tips at y + 11.
    case 1:
    case 2:
    case 3:
        return {
            polygon(
                {{x, y}, {x + w, y}, {x + w, y + h + 3}, {x + w - 7, y + h - 3}, {x + 7, y + h - 3}, {x, y + h + 3}}),
            std::nullopt};
    case 4: {
        // A thin bar between two upright end lines: at height 8 the bar is 2 thick and the lines
        // are 14 long, from 3 above to 3 below.
        BezierPath path = BezierPath::withRect({x, y + 3, w, h - 6});
        path.moveTo({x, y - 3});
        path.lineTo({x, y + h + 3});
        path.moveTo({x + w, y - 3});
        path.lineTo({x + w, y + h + 3});
        return {path, std::nullopt};
    }
    case 5: {
        const double b = y + h - 10;
        // The fill is the rectangle alone, since the end marks appended to the border are open
        // lines and should not be filled.
        Shape shape{BezierPath::withRect({x, y, w, h - 10}), BezierPath::withRect({x, y, w, h - 10})};
        shape.border.appendPath(polygon({{x, b}, {x + 4, b + 5}, {x, b + 10}, {x + 6, b + 10}}, false));
        shape.border.appendPath(polygon({{x + w, b}, {x + w - 4, b + 5}, {x + w, b + 10}, {x + w - 6, b + 10}}, false));
        return shape;
    }
    case 6: {
        // The legs at both ends are 4 wide and reach to b + 6, which is 2 points below the bar's
        // frame.
        const double b = y + h - 4;
        return {polygon({{x, y},
                         {x + w, y},
                         {x + w, b + 6},
                         {x + w - 4, b + 6},
                         {x + w - 4, b},
                         {x + 4, b},
                         {x + 4, b + 6},
                         {x, b + 6}}),
                std::nullopt};
    }
    case 7: {
        // The hooked ends take up the lowest 8 points, so their tips stop exactly at the frame's
        // bottom, y + h.
        const double b = y + h - 8;
        return {polygon({{x, y},
                         {x + w, y},
                         {x + w, b + 8},
                         {x + w - 7, b + 4},
                         {x + w - 3, b + 4},
                         {x + w - 3, b},
                         {x + 3, b},
                         {x + 3, b + 4},
                         {x + 7, b + 4},
                         {x, b + 8}}),
                std::nullopt};
    }
    case 8:
        // A full bar with a small triangle under each end, 6 wide and 6 deep.
        return {polygon({{x, y},
                         {x + w, y},
                         {x + w, y + h},
                         {x + w - 3, y + h + 6},
                         {x + w - 6, y + h},
                         {x + 6, y + h},
                         {x + 3, y + h + 6},
                         {x, y + h}}),
                std::nullopt};
    case 9: {
        // The middle part leaves 7 points at each end for a cap that points 4 below the bar. The
        // caps belong to the border, so they are outlined but not filled.
        Shape shape{BezierPath::withRect({x + 7, y, w - 14, h}), BezierPath::withRect({x + 7, y, w - 14, h})};
        shape.border.appendPath(polygon({{x, y}, {x + 7, y}, {x + 7, y + h}, {x + 3, y + h + 4}, {x, y + h}}));
        shape.border.appendPath(
            polygon({{x + w, y}, {x + w - 7, y}, {x + w - 7, y + h}, {x + w - 3, y + h + 4}, {x + w, y + h}}));
        return shape;
    }
    default:
        // Any other type falls back to a rounded rectangle.
        return {BezierPath::withRoundedRect(bar, cornerWidth, cornerHeight), std::nullopt};
    }
}

void QXGanttTaskBarCell::buildPaths() {
    QXTaskNode* taskNode = task();
    // Milestone is tested first, so a summary that is also a milestone is drawn as a diamond.
    const Kind kind = m_milestone                         ? Kind::Milestone
                      : taskNode && taskNode->isSummary() ? Kind::Summary
                                                          : Kind::Standard;
    Shape shape = shapeForBar(m_taskFrame, kind, m_borderType, m_borderCornerWidth, m_borderCornerHeight);
    m_borderPath = shape.border;
    // Remembered for drawing, where a fill that follows the border has to be shifted together with
    // it.
    m_fillPathIsBorder = !shape.fill;
    m_fillPath = shape.fill ? *shape.fill : shape.border;
}

// An empty bar frame, as left by a branch without dates, yields an empty path.
BezierPath QXGanttTaskBarCell::borderPath() {
    constructCell();
    if (!m_borderPath && !m_taskFrame.isEmpty())
        buildPaths();
    return m_borderPath.value_or(BezierPath());
}

BezierPath QXGanttTaskBarCell::fillPath() {
    constructCell();
    if (!m_fillPath && !m_taskFrame.isEmpty())
        buildPaths();
    return m_fillPath.value_or(BezierPath());
}

// Paints from back to front: fill, border, completion, texts, critical outline and deadline mark.
// Cells without a task or with a hidden one paint nothing.
void QXGanttTaskBarCell::drawWithFrameInView(const Rect& frame, platform::View* view) {
    constructCell();
    QXTaskNode* taskNode = task();
    if (!taskNode || taskNode->hidden())
        return;
    auto* gantt = dynamic_cast<QXGanttView*>(view);
    // Skips a cell whose bar and texts lie more than 128 points outside the visible part. A
    // printed chart is drawn in full wherever it is scrolled, and without a view there is nothing
    // to compare with.
    if (view && !(gantt && gantt->neededForPrinting()) &&
        !drawingRectForBounds(frame)
             .united(m_taskFrame.offsetBy(frame.origin.x, frame.origin.y))
             .intersects(view->visibleRect().insetBy(-128, -128)))
        return;
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    platform::Graphics::StateGuard guard(*graphics);
    // From here on the frames can be used as they are, in cell coordinates; the guard takes the
    // shift back at the end.
    graphics->translate(frame.origin.x, frame.origin.y);
    if (m_taskFrame.isEmpty())
        return;
    if (!m_borderPath || !m_fillPath)
        buildPaths();
    // One-point lines fall on whole pixels.
    const auto offset = platform::AffineTransform::translation(0.5, 0.5);
    BezierPath border = m_borderPath->transformed(offset);
    // A fill made from the border moves with it, and so does the milestone's inner diamond; the
    // separate rectangles of summary types 5 and 9 keep their place.
    BezierPath fill = m_fillPathIsBorder || m_milestone ? m_fillPath->transformed(offset) : *m_fillPath;
    border.setLineWidth(m_borderWidth);
    const bool active = taskNode->active();
    const platform::Color fill1 = halved(m_fillColor1, active), fill2 = halved(m_fillColor2, active);
    fillTypeFillModeColor1Color2(fill, m_filltype, m_fillMode, fill1, fill2);
    halved(m_borderColor, active).setStroke();
    border.stroke();
    auto* branch = dynamic_cast<QXBranchNode*>(node());
    // A milestone has no length to show progress on, and at 0 percent there is nothing to paint.
    if (!m_milestone && m_showPercent && branch && branch->complete() > 0) {
        platform::Graphics::StateGuard completion(*graphics);
        halved(m_completionColor, active).setFill();
        // The strip is a plain rectangle, so it is clipped to the bar's outline to keep it inside
        // cut corners. The inner guard lifts the clip again before the texts, which lie outside
        // the bar, are drawn.
        border.addClip();
        graphics->setCompositingOperation(platform::CompositingOperation::SourceOver);
        BezierPath::fillRect(completeFrame());
    }
    if (m_showTaskName && !m_title.empty())
        QXGanttDrawLabel(m_title,
                         QXGanttLabelAttributes(m_baseFontSize, m_textColor.value_or(platform::Color::blackColor())),
                         m_taskNameFrame);
    if (m_showResources && !m_resources.empty())
        QXGanttDrawLabel(
            m_resources,
            QXGanttLabelAttributes(m_baseFontSize, m_resourceColor.value_or(platform::Color::blackColor())),
            m_resourcesFrame);
    // Uses its colour at full strength, as the texts do, even for an inactive task.
    if (m_showCritical && taskNode->isCritical()) {
        m_criticalColor.value_or(platform::Color::rgb(1, 0, 0)).setStroke();
        BezierPath::strokeRect(m_criticalFrame.offsetBy(0.5, 0.5));
    }
    if (m_showDeadline && !m_deadlineFrame.isEmpty())
        if (auto image = platform::Image::named("gantt_deadline"))
            image->drawInRect(m_deadlineFrame, {}, platform::CompositingOperation::SourceOver, 1.0, true);
}

// Handles a press on the bar. With Shift it toggles this node in the selection and starts no drag;
// otherwise it selects the node if needed and starts the drag tool unless the button is released
// first.
bool QXGanttTaskBarCell::trackMouse(const platform::Event& event) {
    auto* layoutContext = context();
    if (!layoutContext)
        return false;
    const auto& current = layoutContext->selection();
    if (event.modifierFlags() & platform::ShiftKeyMask) {
        layoutContext->setSelection(current ? QXSelection::selectionByTriggeringNode(current, nodePtr())
                                            : QXSelection::selectionWithNode(nodePtr()));
        return true;
    }
    // Looks ahead to the next release or drag to tell a click from a drag.
    std::optional<platform::Event> next = peekMouseUpOrDrag(event);
    // A node that is already selected leaves the selection alone, so pressing one of several
    // selected tasks does not drop the others.
    if (!isSelected())
        layoutContext->setSelection(QXSelection::selectionWithNode(nodePtr()));
    if (next && next->type() == platform::EventType::LeftMouseUp)
        return true;
    // The tool gets the original press and not the drag that followed, because the place of the
    // press decides what is edited.
    QXToolManager::sharedManager().activateToolNamed("QXDragGanttTool", shared_from_this(), layoutContext, event);
    return true;
}
