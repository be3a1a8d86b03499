/*
 * Keeps a chart of one document in step with its model and draws it. Attaching creates a layout
 * context and asks for a reload, which reads the style, sets the time range on the tier holder,
 * rebuilds the bar and link cells and fits the frame. The row list, the bar cells and the link
 * cells are caches, each built on first use from the one before, so a bar's index is its row.
 * Model messages lead to a deferred reload that gathers several changes into one pass, or to a
 * lighter refresh or repaint. Drawing waits for the first completed reload and keeps to the rows
 * near the dirty rect.
 */
#include "gantt/QXGanttView.h"

#include "canvas/QXLayoutContext.h"
#include "gantt/QXDragGanttTool.h"
#include "gantt/QXGanttHeaderView.h"
#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttTaskRelationCell.h"
#include "gantt/QXGanttTierHolderCell.h"
#include "gantt/QXGanttTimeHolder.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScrollView.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskHelper.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "utilities/QXFill.h"

#include <cmath>

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {

constexpr double ReloadDelay = 0.01;

// Holds plain pointers and owns neither side. An entry is made in attachToDocument and taken out
// in detachFromController.
std::unordered_map<const QXLayoutContext*, QXGanttView*>& chartsByContext() {
    static std::unordered_map<const QXLayoutContext*, QXGanttView*> charts;
    return charts;
}

platform::Color colorOr(const std::optional<platform::Color>& color, const platform::Color& fallback) {
    return color ? *color : fallback;
}

} // namespace

QXGanttView::QXGanttView(Rect frame) : View(frame) {
    registerCommands();
    QXDragGanttTool::registerTool();
}

// Pending reloads and notifications are registered under this pointer, so they are cancelled
// before the members go.
QXGanttView::~QXGanttView() {
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    detachFromController();
    // The header is shared and may outlive the chart, so its pointer back is cleared.
    if (m_headerView)
        m_headerView->setGanttView(nullptr);
}

// --- Attachment

QXGanttView* QXGanttView::viewForContext(const QXLayoutContext* context) {
    auto found = chartsByContext().find(context);
    return found == chartsByContext().end() ? nullptr : found->second;
}

// Attaching the same document again only asks for a reload. Another document needs a
// detachFromController first, because a chart keeps one context at a time.
void QXGanttView::attachToDocument(const std::shared_ptr<QXDocumentNode>& document) {
    PLATFORM_PARAMETER_ASSERT(document);
    auto layout = document->layoutForName(QXLayoutGanttName);
    PLATFORM_PARAMETER_ASSERT(layout);
    if (m_documentNode != document.get()) {
        if (m_context)
            platform::assertionFailure("Cannot switch layout contexts");
        m_context = QXLayoutContext::create(document, layout);
        chartsByContext()[m_context.get()] = this;
        // This pointer shares ownership with the view but points at its observer base. It needs a
        // view already owned by a shared pointer, so this can't run from a constructor.
        m_context->addObserver(std::shared_ptr<QXLayoutContextObserver>(
            std::static_pointer_cast<QXGanttView>(shared_from_this()), static_cast<QXLayoutContextObserver*>(this)));
        m_documentNode = document.get();
        document->addToObservers(std::shared_ptr<HSObserver>(std::static_pointer_cast<QXGanttView>(shared_from_this()),
                                                             static_cast<HSObserver*>(this)));
        // What was selected belonged to no node of the new document, so the handler starts from
        // nothing.
        if (m_selectionHandler)
            m_selectionHandler(nullptr);
    }
    reloadDataDeferred(true);
}

// Cells are invalidated before they are released, because others may still hold one: mouseDown
// keeps its cell while it tracks. The row maps are keyed by plain pointers and must be emptied
// together with the cells. The row list stays; callers reset it themselves.
void QXGanttView::dropCells() {
    if (m_relationCells)
        for (auto& cell : *m_relationCells)
            cell->invalidate();
    m_relationCells.reset();
    if (m_taskCells)
        for (auto& cell : *m_taskCells)
            cell->invalidate();
    m_taskCells.reset();
    m_rowOfCell.clear();
    m_rowOfTask.clear();
    m_relationRows.clear();
}

// Undoes attachToDocument and can be called repeatedly, as each part is tested first. Cells and
// tier holder go before the context they were made with.
void QXGanttView::detachFromController() {
    if (m_documentNode)
        m_documentNode->removeFromObservers(this);
    m_documentNode = nullptr;
    dropCells();
    if (m_tierHolder) {
        platform::NotificationCenter::defaultCenter().removeObserver(this, QXGanttTimeHolderDidChangeNotification,
                                                                     nullptr);
        m_tierHolder->invalidate();
        m_tierHolder.reset();
    }
    m_objectsCache.reset();
    // Moved out first, so m_context is already null while the context is being invalidated, and
    // the observer is removed before that call.
    if (auto context = std::move(m_context)) {
        chartsByContext().erase(context.get());
        context->removeObserver(this);
        context->invalidate();
    }
}

// Detaches only on the change from needed to not needed, and only outside a window. While the flag
// is set, viewWillMoveToWindow leaves the chart attached.
void QXGanttView::setNeededForPrinting(bool needed) {
    if (!needed && m_neededForPrinting && !window())
        detachFromController();
    m_neededForPrinting = needed;
}

void QXGanttView::notifiedOfLayoutContextWillInvalidate(QXLayoutContext* context) {
    if (context != m_context.get())
        return;
    dropCells();
    if (m_tierHolder) {
        m_tierHolder->invalidate();
        m_tierHolder.reset();
    }
    m_context.reset();
}

// --- Rows

const std::vector<std::shared_ptr<QXBranchNode>>& QXGanttView::objectsList() {
    // The list holds until a reload or a detach resets it. Its order defines the row numbers used
    // throughout the view.
    if (m_objectsCache)
        return *m_objectsCache;
    // Filled in before the tests below, so without a context or document the empty list is what
    // stays cached.
    m_objectsCache.emplace();
    if (!m_context || !m_documentNode)
        return *m_objectsCache;
    std::vector<std::shared_ptr<QXBranchNode>> roots;
    // A focused branch becomes the only root, at row 0, and the rest of the document has no rows.
    if (auto* focused = m_context->focusedBranch())
        roots.push_back(std::static_pointer_cast<QXBranchNode>(focused->shared_from_this()));
    else
        roots = m_documentNode->rootBranches();
    // Depth first, pre-order, without recursion; a collapsed branch keeps its row and hides its subtree.
    std::vector<const std::shared_ptr<QXBranchNode>*> stack;
    // Pushed in reverse, so the first root is popped first. Roots A, with children a1 and a2, and
    // B give A, a1, a2, B; with A collapsed they give A, B.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back(&*it);
    while (!stack.empty()) {
        // The stack holds pointers to the entries of the lists, not copies, so the tree must not
        // change during the walk.
        const std::shared_ptr<QXBranchNode>& branch = *stack.back();
        stack.pop_back();
        m_objectsCache->push_back(branch);
        auto style = m_context->styleForNode(branch.get());
        if (style && style->branchCollapsed())
            continue;
        const auto& children = branch->branches();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&*it);
    }
    return *m_objectsCache;
}

int64_t QXGanttView::numberOfRows() {
    return int64_t(objectsList().size());
}

QXBranchNode* QXGanttView::itemAtRow(int64_t row) {
    const auto& list = objectsList();
    return row >= 0 && row < int64_t(list.size()) ? list[size_t(row)].get() : nullptr;
}

// Searches the rows one by one and answers NotFound for an item that has no row, such as one under
// a collapsed branch.
int64_t QXGanttView::rowForItem(const QXNode* item) {
    const auto& list = objectsList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == item)
            return int64_t(i);
    return NotFound;
}

// Makes one cell for each row, in row order, even for a branch without a task, so that the index
// in this list is the row number.
const std::vector<std::shared_ptr<QXGanttTaskBarCell>>& QXGanttView::taskCells() {
    if (m_taskCells)
        return *m_taskCells;
    m_taskCells.emplace();
    auto* tiers = tierHolder();
    // Without a context the empty list is kept, until dropCells resets it.
    if (!m_context)
        return *m_taskCells;
    const auto& rows = objectsList();
    m_taskCells->reserve(rows.size());
    for (const auto& branch : rows) {
        auto cell = std::make_shared<QXGanttTaskBarCell>(m_context.get(), nullptr, branch);
        updatePropertiesForBarCell(*cell);
        cell->setDataSource(tiers);
        // The size before the push is the index the cell is about to get.
        m_rowOfCell.emplace(cell.get(), m_taskCells->size());
        if (cell->task())
            m_rowOfTask.emplace(cell->task(), m_taskCells->size());
        m_taskCells->push_back(cell);
    }
    return *m_taskCells;
}

const std::vector<std::shared_ptr<QXGanttTaskRelationCell>>& QXGanttView::relationCells() {
    static const std::vector<std::shared_ptr<QXGanttTaskRelationCell>> none;
    if (m_relationCells)
        return *m_relationCells;
    // Asking for the bars first also fills m_rowOfTask, which the loop below needs. The shared
    // empty list is returned without being cached, so a later call tries again once there are
    // bars.
    if (taskCells().empty())
        return none;
    m_relationCells.emplace();
    m_relationRows.clear();
    for (size_t row = 0; row < m_taskCells->size(); ++row) {
        QXTaskNode* task = (*m_taskCells)[row]->task();
        if (!task)
            continue;
        for (const auto& link : task->relations()) {
            // A link without a successor, or with a hidden one, gets no cell.
            if (!link->successorTask() || link->successorTask()->hidden())
                continue;
            auto relation = std::make_shared<QXGanttTaskRelationCell>(m_context.get(), nullptr, link, this);
            auto predecessor = link->predecessorTask();
            relation->setRelationColor(relationColorForSuccessorPredecessor(link->successorTask(), predecessor.get()));
            m_relationCells->push_back(relation);
            // A predecessor without a row draws no link; its span is the successor's row alone.
            auto from = predecessor ? m_rowOfTask.find(predecessor.get()) : m_rowOfTask.end();
            const auto other = int64_t(from != m_rowOfTask.end() ? from->second : row);
            // One entry for each link cell, at the same index, lower row first: a successor in row
            // 7 with its predecessor in row 2 gives (2, 7). drawRect uses the pair to skip links.
            m_relationRows.emplace_back(std::min(other, int64_t(row)), std::max(other, int64_t(row)));
        }
    }
    return *m_relationCells;
}

// Gives null outside the rows. The cell belongs to the cache, so a caller that lets a reload
// happen must hold it by a shared pointer.
QXGanttTaskBarCell* QXGanttView::cellAtRow(int64_t row) {
    const auto& cells = taskCells();
    return row >= 0 && row < int64_t(cells.size()) ? cells[size_t(row)].get() : nullptr;
}

// The map gives the quick answer, which counts only if the list still has this cell at that index;
// otherwise the list is searched.
int64_t QXGanttView::rowForCell(const QXGanttTaskBarCell* cell) {
    const auto& cells = taskCells();
    if (auto found = m_rowOfCell.find(cell);
        found != m_rowOfCell.end() && found->second < cells.size() && cells[found->second].get() == cell)
        return int64_t(found->second);
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].get() == cell)
            return int64_t(i);
    return NotFound;
}

// Works like rowForCell: the row from the map is checked against the list before it is used, and a
// search follows if they disagree.
QXGanttTaskBarCell* QXGanttView::cellForTask(const QXTaskNode* task) {
    const auto& cells = taskCells();
    if (auto found = m_rowOfTask.find(task);
        found != m_rowOfTask.end() && found->second < cells.size() && cells[found->second]->task() == task)
        return cells[found->second].get();
    for (const auto& cell : cells)
        if (cell->task() == task)
            return cell.get();
    return nullptr;
}

void QXGanttView::selectRow(int64_t row) {
    auto* cell = cellAtRow(row);
    // A row without a task, or outside the list, leaves the selection as it was.
    if (!cell || !cell->task())
        return;
    auto branch = cell->nodePtr();
    auto selection = QXSelection::selectionWithNode(branch);
    if (m_selectionHandler)
        m_selectionHandler(selection);
    else if (m_context)
        m_context->setSelection(selection);
}

std::shared_ptr<QXStyleNode> QXGanttView::style() const {
    return m_context && m_documentNode ? m_context->styleForNode(m_documentNode) : nullptr;
}

// Takes the earliest begin among the root branches, or the project's start date if no root has
// one. The requested time can only widen the range: with roots at day 5 and day 3, a request for
// day 1 gives day 1 and a request for day 9 leaves day 3.
std::optional<HSDateTime> QXGanttView::minTime() {
    if (!m_documentNode)
        return std::nullopt;
    std::optional<HSDateTime> result;
    for (const auto& root : m_documentNode->rootBranches())
        if (auto begin = root->beginDate(); begin && (!result || begin->compare(*result) < 0))
            result = begin;
    if (!result)
        if (auto project = m_documentNode->project())
            result = project->projectStartDate();
    // A requested time without any other date gives no result.
    if (result && m_requestedTime && m_requestedTime->compare(*result) < 0)
        result = m_requestedTime;
    return result;
}

// The mirror of minTime: the latest end of the roots, else the project's finish date, moved later
// by a requested time beyond it.
std::optional<HSDateTime> QXGanttView::maxTime() {
    if (!m_documentNode)
        return std::nullopt;
    std::optional<HSDateTime> result;
    for (const auto& root : m_documentNode->rootBranches())
        if (auto end = root->endDate(); end && (!result || end->compare(*result) > 0))
            result = end;
    if (!result)
        if (auto project = m_documentNode->project())
            result = project->projectFinishDate();
    if (result && m_requestedTime && m_requestedTime->compare(*result) > 0)
        result = m_requestedTime;
    return result;
}

// --- Time mapping

QXGanttTierHolderCell* QXGanttView::tierHolder() {
    // Made on first use and only with a context, so callers must expect null.
    if (m_tierHolder || !m_context)
        return m_tierHolder.get();
    m_tierHolder = std::make_shared<QXGanttTierHolderCell>(m_context.get());
    auto* holder = m_tierHolder->timeHolder();
    if (auto chart = style()) {
        // A stored pair the scale cannot show (units on different bases) leaves the default pair.
        auto* top = holder->unitWithId(chart->documentGanttTopUnitId());
        auto* bottom = holder->unitWithId(chart->documentGanttBottomUnitId());
        if (top && bottom && QXGanttTimeHolder::canPairUnits(*top, *bottom)) {
            holder->setTopUnitTopLabel(chart->documentGanttTopUnitId(), chart->documentGanttTopLabelId());
            holder->setBottomUnitBottomLabel(chart->documentGanttBottomUnitId(), chart->documentGanttBottomLabelId());
        }
    }
    // Registered after the stored units and labels are set, so restoring them does not come back
    // through timeHolderDidChange. The block holds a plain pointer to the view;
    // detachFromController and the destructor take it off again.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QXGanttTimeHolderDidChangeNotification, holder,
        [this](const platform::Notification&) { timeHolderDidChange(); });
    return m_tierHolder.get();
}

QXGanttTimeHolder* QXGanttView::timeHolder() {
    auto* tiers = tierHolder();
    return tiers ? tiers->timeHolder() : nullptr;
}

// Gives 0 when there is no tier holder, which a caller can't tell from a time at the left edge.
double QXGanttView::positionForTime(const HSDateTime& time) {
    auto* tiers = tierHolder();
    return tiers ? tiers->positionForTimeReferenceTime(time, std::nullopt) : 0;
}

std::optional<HSDateTime> QXGanttView::timeForX(double x) {
    auto* tiers = tierHolder();
    return tiers ? tiers->timeForX(x) : std::nullopt;
}

double QXGanttView::timeIntervalForPixels(double width) {
    auto* tiers = tierHolder();
    return tiers ? tiers->timeIntervalForPixels(width) : 0;
}

// Stores the scale in the document's style, from where tierHolder restores it. All four parts must
// be present, so an incomplete scale is not written.
void QXGanttView::timeHolderDidChange() {
    auto chart = style();
    auto* holder = m_tierHolder ? m_tierHolder->timeHolder() : nullptr;
    if (!chart || !holder || !holder->topTierLabel() || !holder->bottomTierLabel() || !holder->topUnit() ||
        !holder->bottomUnit())
        return;
    chart->setDocumentGanttTopLabelId(holder->topTierLabel()->uid());
    chart->setDocumentGanttBottomLabelId(holder->bottomTierLabel()->uid());
    chart->setDocumentGanttTopUnitId(holder->topUnit()->uid());
    chart->setDocumentGanttBottomUnitId(holder->bottomUnit()->uid());
}

// --- Reload

void QXGanttView::applyProperties() {
    auto chart = style();
    if (!chart)
        return;
    // Kept to find out below whether the height changed.
    const double oldHeader = m_headerHeight;
    m_showToday = chart->documentGanttShowToday();
    // The mask is built anew from the style, so one set through setGridStyleMask lasts only until
    // the next reload.
    m_gridStyle = 0;
    if (chart->documentGanttVerticalLines())
        m_gridStyle |= VerticalLines;
    if (chart->documentGanttHorizontalLines())
        m_gridStyle |= HorizontalLines;
    m_todayColor = colorOr(chart->documentGanttTodayColor(), platform::Color::rgb(1, 0, 0));
    m_gridColor = colorOr(chart->documentGanttGridColor(), platform::Color::gray(0.8));
    m_noWorkColor1 = colorOr(chart->documentGanttNoWorkColor1(), platform::Color::gray(0.5, 0.5));
    m_noWorkColor2 = colorOr(chart->documentGanttNoWorkColor2(), platform::Color::whiteColor());
    m_workColor1 = colorOr(chart->documentGanttWorkColor1(), platform::Color::whiteColor());
    m_workColor2 = colorOr(chart->documentGanttWorkColor2(), platform::Color::whiteColor());
    m_noWorkFillType = chart->documentGanttNoWorkFillType();
    m_headerHeight = chart->outlineHeaderHeight();
    m_rowHeight = chart->outlineRowHeight();
    m_baseFontSize = chart->outlineFontSize();
    // With a new header height the scroll view's content is put back to the chart's origin.
    if (m_headerHeight != oldHeader)
        if (auto* scroll = enclosingScrollView())
            scroll->contentView().setBoundsOrigin(bounds().origin);
}

// Copies the styles onto the cell, choosing the set by the kind of task. Without a task, a
// document style or a task style the cell keeps the values it has.
void QXGanttView::updatePropertiesForBarCell(QXGanttTaskBarCell& cell) {
    QXTaskNode* task = cell.task();
    auto chart = style();
    if (!task || !m_context || !chart)
        return;
    auto taskStyle = m_context->styleForNode(task);
    if (!taskStyle)
        return;
    const QXStyleNode& s = *taskStyle;
    // A milestone takes only border colour, border width and one fill; bar height and completion
    // are left alone. The test comes first, so a task that is also a summary is styled as a
    // milestone.
    if (task->isMilestone()) {
        cell.setBorderColor(s.taskMilestoneBorderColor());
        cell.setFillColor1(s.taskMilestoneFillColor());
        cell.setBorderWidth(s.taskMilestoneBorderWidth());
    } else if (task->isSummary()) {
        cell.setBorderColor(s.taskSummaryBorderColor());
        cell.setFillColor1(s.taskSummaryFillColor());
        cell.setBorderWidth(s.taskSummaryBorderWidth());
        cell.setFillColor2(s.taskSummaryFillColorAlt());
        cell.setBarHeight(s.taskSummaryBarHeight());
        cell.setFillMode(s.taskSummaryFillMode());
        cell.setFilltype(s.taskSummaryFillType());
        cell.setBorderType(s.taskSummaryBorderType());
        cell.setCompletionColor(s.taskSummaryCompletionColor());
        cell.setCompletionHeight(s.taskSummaryCompletionHeight());
        cell.setCompletionYPos(s.taskSummaryCompletionYPos());
        cell.setBorderCornerWidth(s.taskSummaryBorderCornerWidth());
        cell.setBorderCornerHeight(s.taskSummaryBorderCornerHeight());
    } else {
        cell.setBorderColor(s.taskStandardBorderColor());
        cell.setFillColor1(s.taskStandardFillColor());
        cell.setBorderWidth(s.taskStandardBorderWidth());
        cell.setFillColor2(s.taskStandardFillColorAlt());
        cell.setBarHeight(s.taskStandardBarHeight());
        cell.setFillMode(s.taskStandardFillMode());
        cell.setFilltype(s.taskStandardFillType());
        cell.setBorderType(s.taskStandardBorderType());
        cell.setCompletionColor(s.taskStandardCompletionColor());
        cell.setCompletionHeight(s.taskStandardCompletionHeight());
        cell.setCompletionYPos(s.taskStandardCompletionYPos());
        cell.setBorderCornerWidth(s.taskStandardBorderCornerWidth());
        cell.setBorderCornerHeight(s.taskStandardBorderCornerHeight());
    }
    // From here on the settings apply to all three kinds.
    cell.setResourceColor(s.taskResourceColor());
    cell.setTextColor(s.taskTextColor());
    // Font size and the switches for names and resources come from the document's style, not from
    // the task's.
    cell.setBaseFontSize(double(chart->outlineFontSize()));
    cell.setShowResources(chart->taskShowResources());
    cell.setShowTaskName(chart->taskShowTaskName());
    auto project = m_documentNode ? m_documentNode->project() : nullptr;
    cell.setShowCritical(project && project->showCriticalPath());
    cell.setCriticalColor(chart->documentGanttCriticalPathColor());
}

// A link takes the border colour of its predecessor's kind. If either end is inactive the alpha is
// halved, so 0.8 becomes 0.4. Without a predecessor, style or colour there is no answer.
std::optional<platform::Color> QXGanttView::relationColorForSuccessorPredecessor(QXTaskNode* successor,
                                                                                 QXTaskNode* predecessor) {
    if (!predecessor || !m_context)
        return std::nullopt;
    auto s = m_context->styleForNode(predecessor);
    if (!s)
        return std::nullopt;
    auto color = predecessor->isSummary()     ? s->taskSummaryBorderColor()
                 : predecessor->isMilestone() ? s->taskMilestoneBorderColor()
                                              : s->taskStandardBorderColor();
    if (!color)
        return std::nullopt;
    if (predecessor->active() && successor && successor->active())
        return color;
    return color->withAlpha(color->alphaComponent() * 0.5);
}

// The steps depend on their order: style, time range, tiers, cells, start margin, frame, then
// cursor rects. It works at once; reloadDataDeferred is the way to gather several changes.
void QXGanttView::reloadData() {
    applyProperties();
    auto min = minTime();
    // Without a start, or with one outside these years, the reload ends before any cache is
    // dropped, so the cells shown so far remain.
    if (!min || min->year() < 1984 || min->year() > 2049)
        return;
    ++m_reloadCount;
    auto* tiers = tierHolder();
    if (!tiers)
        return;
    tiers->setStartTime(min);
    tiers->setMinTime(min);
    tiers->setMaxTime(maxTime());
    // The row list goes together with the cells, so that both are rebuilt from the same state of
    // the model.
    m_objectsCache.reset();
    dropCells();
    // With part of the range missing nothing can be laid out. The cells are already dropped here,
    // so resetCursorRects just clears the old rects.
    if (!tiers->startTime() || !tiers->minTime() || !tiers->maxTime()) {
        resetCursorRects();
        setNeedsDisplay(true);
        return;
    }
    // The two tiers share the header: a header height of 50 gives 25 each.
    tiers->setTierHeight(m_headerHeight / 2);
    tiers->setTierWidth(int64_t(bounds().size.width + 100));
    // The old tiers go first, otherwise each reload would add two more.
    tiers->destroyTiers();
    tiers->addTier("tier1");
    tiers->addTier("tier2");
    // Brings the tiers to the current scale before the margin below is turned from pixels into a
    // time.
    tiers->updateFromTimeHolder();
    taskCells();
    relationCells();
    // One bottom-tier cell of margin before the earliest date.
    if (auto start = tiers->startTime()->timeByDecreasingWithTimeinterval(
            tiers->timeIntervalForPixels(double(tiers->minTimeSpanWidth()))))
        tiers->setStartTime(start);
    // Needed a second time because the start has just moved.
    tiers->updateFromTimeHolder();
    tiers->updateTiers();
    // Comes after the tiers are final, since the width is measured from the position of the latest
    // time.
    adjustFrame();
    // Set before the next call, as resetCursorRects adds nothing until it is true.
    m_reloaded = true;
    resetCursorRects();
    if (auto* scroll = enclosingScrollView())
        scroll->tile();
    setNeedsDisplay(true);
}

// With false the reload runs before the call returns. With true it runs from the run loop, and
// further requests are absorbed by the one already waiting.
void QXGanttView::reloadDataDeferred(bool deferred) {
    if (!deferred) {
        if (m_context)
            reloadData();
        return;
    }
    if (m_requestToDispatch)
        return;
    m_requestToDispatch = true;
    // Weak, so a waiting reload neither keeps the chart alive nor touches one that is gone.
    std::weak_ptr<View> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(
        this,
        [weak] {
            if (auto self = std::static_pointer_cast<QXGanttView>(weak.lock()))
                self->reloadDataWait();
        },
        ReloadDelay);
}

// Ends the wait: other requests of this view are cancelled, then the reload runs if there is still
// a context.
void QXGanttView::reloadDataWait() {
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    if (m_context)
        reloadData();
    // Cleared after the reload, so a change message raised by the reload itself does not schedule
    // another one.
    m_requestToDispatch = false;
}

// The light way for changes that move no row and no bar: the cells are kept, brought up to date
// and repainted, and time range, tiers and frame stay as they are.
void QXGanttView::refreshData() {
    if (m_taskCells)
        for (auto& cell : *m_taskCells) {
            cell->constructCell(true);
            updatePropertiesForBarCell(*cell);
        }
    // Link colours come from the predecessor's style, so they are worked out again along with the
    // bars.
    if (m_relationCells)
        for (auto& cell : *m_relationCells)
            cell->setRelationColor(
                relationColorForSuccessorPredecessor(cell->successorTask(), cell->predecessorTask()));
    // Needed because the rect and tool tip of a deadline may have changed.
    resetCursorRects();
    setNeedsDisplay(true);
}

void QXGanttView::setGridStyleMask(uint64_t mask) {
    if (mask == m_gridStyle)
        return;
    m_gridStyle = mask;
    setNeedsDisplay(true);
}

// --- Model messages

void QXGanttView::notifiedOfStyleNodeDidChangeProperty(QXStyleNode*, const std::string& property) {
    // Collapsing changes which rows exist, and the others change how cells are built or styled.
    // Other style properties are ignored here.
    if (property == "branch.collapsed" || property == "master" || property == "outline.font.size" ||
        property.starts_with("document.gantt.") || property.starts_with("task."))
        reloadDataDeferred(true);
}

void QXGanttView::notifiedOfTaskNodeDidChangeProperty(QXTaskNode*, const std::string& property) {
    // A deadline lies outside the time range worked out by minTime and maxTime, so a refresh is
    // enough; the other properties get a full reload.
    if (property == "deadline")
        refreshData();
    else
        reloadDataDeferred(true);
}

void QXGanttView::notifiedOfTaskRelationNodeDidChangeProperty(QXTaskRelationNode*, const std::string& property) {
    if (property == "linkType")
        reloadDataDeferred(true);
}

void QXGanttView::notifiedOfBranchNodeDidChangeProperty(QXBranchNode*, const std::string& property) {
    if (property == "branches" || property == "title")
        reloadDataDeferred(true);
}

void QXGanttView::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& property) {
    if (property == "rootBranches") {
        reloadDataDeferred(true);
    } else if (property == "focus") {
        // The focus decides which branches have rows, so this reload does not wait. A second one
        // follows from the run loop.
        reloadData();
        reloadDataDeferred(true);
    }
}

void QXGanttView::notifiedOfProjectNodeDidChangeProperty(QXProjectNode*, const std::string& property) {
    // The critical path only changes colours on the bars. The project's other properties are
    // treated like a calendar change.
    if (property == "showCriticalPath")
        refreshData();
    else
        calendarDidChange();
}

// The working-time answers follow the calendars.
void QXGanttView::calendarDidChange() {
    // The tier holder caches its answers about working time, and drawPageBackground would shade
    // the old free days until they are cleared.
    if (m_tierHolder)
        m_tierHolder->clearCache();
    setNeedsDisplay(true);
    if (m_headerView)
        m_headerView->setNeedsDisplay(true);
}

void QXGanttView::notifiedOfCalendarNodeDidChangeProperty(QXCalendarNode*, const std::string&) {
    calendarDidChange();
}

void QXGanttView::notifiedOfWeekDayNodeDidChangeProperty(QXWeekDayNode*, const std::string&) {
    calendarDidChange();
}

void QXGanttView::notifiedOfWorkingTimeNodeDidChangeProperty(QXWorkingTimeNode*, const std::string&) {
    calendarDidChange();
}

void QXGanttView::notifiedOfLayoutContextDidChangeFilter(QXLayoutContext*, QXFilterNode*) {
    reloadDataDeferred(true);
}

// --- Geometry

Rect QXGanttView::rectOfRow(int64_t row) const {
    // Rows are counted from y 0: with a height of 20, row 3 starts at 60. The rect spans the full
    // width, and the row number is not checked.
    return {bounds().origin.x, double(row) * m_rowHeight, bounds().size.width, m_rowHeight};
}

// Gives the first and last row touched, both included: with rows 20 high, a rect from y 30 to 65
// gives rows 1 to 3. An empty rect gives {0, -1}, and one below the rows gives a first beyond the
// last, so a loop over the pair does nothing.
std::pair<int64_t, int64_t> QXGanttView::rowsInRect(const Rect& rect) const {
    if (m_rowHeight <= 0 || rect.isEmpty())
        return {0, -1};
    // Counts the cells that exist and builds none, so before a reload the range is empty.
    const auto rows = int64_t(m_taskCells ? m_taskCells->size() : 0);
    const auto first = std::max<int64_t>(0, int64_t(std::floor(rect.minY() / m_rowHeight)));
    const auto last = std::min<int64_t>(rows - 1, int64_t(std::floor(rect.maxY() / m_rowHeight)));
    return {first, last};
}

int64_t QXGanttView::rowAtPoint(Point point) const {
    // Tested before the division, because the cast cuts towards zero and would put y -5 into row
    // 0.
    if (point.y <= 0 || m_rowHeight <= 0)
        return -1;
    // Has no upper limit, so a point below the last row gives a number that callers must compare
    // with numberOfRows.
    return int64_t(point.y / m_rowHeight);
}

Rect QXGanttView::convertBoundsForRow(const Rect& rect, int64_t row) const {
    const Rect r = rectOfRow(row);
    return rect.offsetBy(r.origin.x, r.origin.y);
}

// The width reaches to the latest time and further if a cell needs more room; the height is that
// of all rows.
Rect QXGanttView::canvasBounds() {
    double width = 0;
    if (auto* tiers = tierHolder(); tiers && tiers->maxTime())
        width = tiers->positionForTime(*tiers->maxTime());
    const double height = double(numberOfRows()) * m_rowHeight;
    for (const auto& cell : taskCells()) {
        // Each cell is measured against the width reached so far, so the result can only grow.
        const double w = cell->cellSizeForBounds({0, 0, width, height}).width;
        if (w > width)
            width = w;
    }
    return Rect{0, 0, width, height}.integral();
}

void QXGanttView::adjustFrame() {
    platform::Size visible;
    if (auto* clip = dynamic_cast<platform::ClipView*>(superview()))
        visible = clip->frame().size;
    const Rect canvas = canvasBounds();
    // At least as large as the clip view, so the chart fills it: a canvas of 500 by 300 in a clip
    // of 800 by 200 gives 800 by 300.
    setFrameSize({std::max(canvas.width(), visible.width), std::max(canvas.height(), visible.height)});
    // headerView() makes the header if there is none, which is why m_headerView can be used
    // without a test on the next line.
    headerView()->setFrameSize({frame().size.width, m_headerHeight});
    if (auto* clip = dynamic_cast<platform::ClipView*>(m_headerView->superview()))
        clip->setFrameSize({clip->frame().size.width, m_headerHeight});
    setNeedsDisplay(true);
}

QXGanttHeaderView* QXGanttView::headerView() {
    if (!m_headerView) {
        m_headerView = std::make_shared<QXGanttHeaderView>(Rect{0, 0, frame().size.width, m_headerHeight});
        m_headerView->setGanttView(this);
    }
    return m_headerView.get();
}

// The old header loses its pointer to the chart before it is replaced. Null is allowed;
// headerView() then makes a new header when next asked.
void QXGanttView::setHeaderView(std::shared_ptr<QXGanttHeaderView> header) {
    if (m_headerView)
        m_headerView->setGanttView(nullptr);
    m_headerView = std::move(header);
    if (m_headerView)
        m_headerView->setGanttView(this);
}

void QXGanttView::observeClipView(bool observe) {
    // The old clip view is always given up first, so the chart follows one clip view at a time and
    // no notification arrives twice.
    if (m_observedClip) {
        platform::NotificationCenter::defaultCenter().removeObserver(this, platform::ViewBoundsDidChangeNotification,
                                                                     m_observedClip);
        m_observedClip = nullptr;
    }
    auto* clip = observe ? dynamic_cast<platform::ClipView*>(superview()) : nullptr;
    if (!clip)
        return;
    // The notification observed below is sent only by a clip view that has this switched on.
    clip->setPostsBoundsChangedNotifications(true);
    m_observedClip = clip;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::ViewBoundsDidChangeNotification, clip,
        [this](const platform::Notification&) { followClipViewBounds(); });
}

// The time scale scrolls sideways with the chart and never vertically.
void QXGanttView::followClipViewBounds() {
    auto* clip = dynamic_cast<platform::ClipView*>(superview());
    if (!clip)
        return;
    // Cursor and tool tip rects cover what is shown and some way around it.
    if (m_reloaded && !m_cursorRectsCover.contains(visibleRect()))
        resetCursorRects();
    if (!m_headerView)
        return;
    if (auto* headerClip = dynamic_cast<platform::ClipView*>(m_headerView->superview())) {
        const Rect b = headerClip->bounds();
        // Only x is taken over; the header's own y and size stay. Equal positions are skipped, so
        // the bounds are not set without need.
        if (b.origin.x != clip->bounds().origin.x)
            headerClip->setBounds({clip->bounds().origin.x, b.origin.y, b.size.width, b.size.height});
    }
    m_headerView->setNeedsDisplay(true);
    setNeedsDisplay(true);
}

// Without a superview this only stops following the old clip view; a reload would have nothing to
// fit the frame to.
void QXGanttView::viewDidMoveToSuperview() {
    observeClipView(superview() != nullptr);
    if (superview())
        reloadDataDeferred(true);
}

void QXGanttView::viewWillMoveToWindow(platform::Window* window) {
    unregisterDraggedTypes();
    // Leaving the window detaches the chart only when it is also out of the view tree and not kept
    // for printing.
    if (!window && !m_neededForPrinting && !superview())
        detachFromController();
}

void QXGanttView::viewDidMoveToWindow() {
    reloadDataDeferred(true);
}

// --- Drawing

void QXGanttView::drawRect(const Rect& dirtyRect) {
    // Before the first completed reload there are no tiers to place anything by.
    if (!m_reloaded)
        return;
    // A dirty rect more than 256 away from the visible part is not drawn.
    if (visibleRect().insetBy(-256, -256).intersection(dirtyRect).isEmpty())
        return;
    drawPageBackground(dirtyRect);
    const auto& cells = taskCells();
    const int64_t rows = numberOfRows();
    // Rows and cells are matched by index, so lists of different length are not drawn.
    if (rows != int64_t(cells.size()) || rows == 0)
        return;
    // Only the rows the rect reaches, with one row of margin for what a bar draws beyond its row.
    auto [first, last] = rowsInRect(dirtyRect.insetBy(0, -m_rowHeight));
    for (int64_t row = first; row <= last; ++row)
        cells[size_t(row)]->drawWithFrameInView(rectOfRow(row), this);
    // Drawn after the bars, so the links lie on top of them.
    const auto& relations = relationCells();
    // A link is drawn when its span of rows overlaps the drawn ones: a link from row 2 to row 7
    // passes through rows 4 and 5 even though both its ends lie outside. A link without a recorded
    // span is drawn as well.
    for (size_t i = 0; i < relations.size(); ++i)
        if (i >= m_relationRows.size() || (m_relationRows[i].second >= first && m_relationRows[i].first <= last))
            relations[i]->drawWithFrameInView(bounds(), this); // the links lie in the view's own coordinates
}

void QXGanttView::drawPageBackground(const Rect& rect) {
    auto* tiers = tierHolder();
    if (!tiers)
        return;
    tiers->setGridColor(m_gridColor);
    const std::string unit = tiers->timeSpan();
    if (!tiers->startTime() || unit.empty())
        return;
    const HSDateTime now = HSDateTime::systemDate();
    auto left = tiers->timeForX(rect.minX());
    if (!left)
        return;
    // Rounded down to the start of its unit, so a unit that begins left of the rect is still
    // shaded and gets its line.
    HSDateTime t = QXTaskHelper::floorSpan(*left, unit);
    const double height = double(numberOfRows()) * m_rowHeight;
    const double width = frame().size.width;

    // The working background covers all rows within the rect; free time and lines are painted over
    // it.
    fillTypeFillModeColor1Color2(BezierPath::withRect(Rect{frame().origin, {width, height}}.intersection(rect)),
                                 m_workFillType, 0, m_workColor1, m_workColor2);
    std::optional<BezierPath> noWork;
    BezierPath grid;
    while (true) {
        // Positions are rounded to whole points and the lines shifted by 0.5, which puts a line
        // one point wide exactly on a pixel column.
        const double x1 = std::lrint(tiers->positionForTime(t));
        auto next = QXTaskHelper::addTimeSpan(t, unit);
        if (!next)
            break;
        const double x2 = std::lrint(tiers->positionForTime(*next));
        // The walk ends a little beyond the rect, at the chart's width, or when no next unit can
        // be worked out, so its cost follows the part being drawn.
        if (x2 > rect.maxX() + 200)
            break;
        if (x2 > width)
            break;
        // A unit is shaded only when it holds no working time at all.
        if (!tiers->hasWorkingTimeSpan(t, HSTimeSpanTask::timeSpanTaskWithDate1Date2(t, *next))) {
            if (!noWork)
                noWork.emplace();
            // With x1 100 and x2 120 the shading runs from 100.5 to 121, so it reaches just past
            // the next grid line and leaves no gap before a following free unit.
            noWork->appendRect({x1 + 0.5, -1, x2 - x1 + 0.5, height});
        }
        if (m_gridStyle & VerticalLines) {
            // A unit that begins before the chart's left edge has its line held at 0.5.
            grid.moveTo({std::max(x1, 0.0) + 0.5, -0.5});
            grid.lineTo({std::max(x1, 0.0) + 0.5, height});
        }
        t = *next;
    }
    if (m_gridStyle & HorizontalLines) {
        // The lines of the rows the rect reaches.
        double y = -0.5;
        // Starts one row above the rect: with rows 20 high and a rect from y 100, floor(5 - 1) *
        // 20 is 80, so the first line is at 79.5.
        if (m_rowHeight > 0 && rect.minY() > m_rowHeight)
            y += std::floor(rect.minY() / m_rowHeight - 1) * m_rowHeight;
        for (; y <= height && y <= rect.maxY() + m_rowHeight; y += m_rowHeight) {
            grid.moveTo({0.5, y});
            grid.lineTo({width + 0.5, y});
            // A row height of zero would never move y on, so the loop stops after one line.
            if (m_rowHeight <= 0)
                break;
        }
    } else {
        // Without row lines a single line still closes the chart below the last row.
        grid.moveTo({0, height - 0.5});
        grid.lineTo({bounds().size.width, height - 0.5});
    }
    std::optional<BezierPath> today;
    if (m_showToday) {
        const double x = std::lrint(tiers->positionForTime(now));
        // If today lies left of the chart no line is drawn.
        if (x >= 1) {
            today.emplace();
            today->moveTo({x + 0.5, -0.5});
            today->lineTo({x + 0.5, height});
        }
    }
    platform::Graphics::StateGuard guard;
    // The order decides what stays visible: free time over the working background, the grid over
    // both, and today's line last.
    if (noWork)
        fillTypeFillModeColor1Color2(*noWork, m_noWorkFillType, 19, m_noWorkColor2, m_noWorkColor1);
    m_gridColor.setStroke();
    grid.stroke();
    if (today) {
        m_todayColor.setStroke();
        today->stroke();
    }
}
