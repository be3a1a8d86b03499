/*
 * Shows a document's branches as outline rows and keeps them in step with the layout context and
 * the controller. Attaching creates the context, registers the view as observer and as its own
 * data source and delegate; detaching undoes this. Model changes arrive as notifications and end
 * in a full reload, the redraw of one row, or an update posted to the run loop, while the user's
 * selecting and collapsing is written back to the controller and the style nodes. Several flags
 * steer this traffic: m_updatingCollapse mutes selection reports while the view changes its own
 * rows, and the pending flags merge repeated requests.
 */
#include "views/QXOutlineMapView.h"

#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"
#include "project/QXTaskNode.h"
#include "utilities/HSInfoTag.h"
#include "utilities/HSOutlineTextCell.h"
#include "views/QXPrintingView.h"
#include "views/QXWindowControlling.h"

#include <algorithm>

using platform::OutlineItem;
using platform::Rect;

QXOutlineMapView::QXOutlineMapView(Rect frame) : platform::OutlineView(frame) {
    setAllowsMultipleSelection(true);
    setAllowsEmptySelection(true);
    // The action's name is the key under which the handler on the next line is registered, so the
    // two strings must stay equal.
    setDoubleAction("doubleAction:");
    setActionHandler("doubleAction:", [this](platform::UserInterfaceItem*) { doubleAction(); });
    setActionHandler("toggleTextNoteInOutline:",
                     [this](platform::UserInterfaceItem*) { setShowTextNotes(!isTextNotesShown()); });
}

QXOutlineMapView::~QXOutlineMapView() {
    // Posted blocks hold a plain pointer to this view, so they are cancelled before anything else
    // is taken apart.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    stopCompletionTimer();
    detachDatePicker();
    observeEditedText(false);
    if (m_documentNode)
        m_documentNode->removeFromObservers(this);
    // The context is moved into a local first: m_context is already empty while invalidate runs,
    // and the local keeps the object alive until that call has returned.
    if (auto context = std::move(m_context)) {
        context->removeObserver(this);
        context->invalidate();
    }
}

// ---- Attachment

void QXOutlineMapView::attachToController(QXWindowControlling& controller) {
    // Calling this again with the same controller and a live context only restores the column
    // widths and refreshes the rows; the observers are not registered twice. The controller must
    // have a document node.
    auto* node = controller.documentNode();
    PLATFORM_PARAMETER_ASSERT(node);
    const int layout = controller.documentLayout();
    // Only 3, 7 and 4 select a layout name, for example 7 gives "gantt"; with another value the
    // name from before stays in use.
    if (layout == 3 || layout == 7 || layout == 4)
        m_layoutName = layout == 3 ? "outline" : layout == 7 ? "gantt" : "timeline";
    auto layoutNode = node->layoutForName(m_layoutName);
    PLATFORM_PARAMETER_ASSERT(layoutNode);
    if (m_context && m_controller == &controller) {
        restoreWidthForOfAllColumns();
    } else {
        // Going to another controller requires detachFromController first, which lets go of the
        // old context and its observers.
        if (m_context)
            platform::assertionFailure("Cannot switch layout contexts");
        m_controller = &controller;
        auto document = std::static_pointer_cast<QXDocumentNode>(node->shared_from_this());
        m_context = QXLayoutContext::create(document, layoutNode);
        // The view must already be owned by a shared pointer here, so attaching cannot happen in
        // the constructor. The pointers given to the observer lists share that ownership but point
        // at the matching base class part of the view.
        auto self = std::static_pointer_cast<QXOutlineMapView>(shared_from_this());
        m_context->addObserver(
            std::shared_ptr<QXLayoutContextObserver>(self, static_cast<QXLayoutContextObserver*>(this)));
        m_documentNode = node;
        node->addToObservers(std::shared_ptr<HSObserver>(self, static_cast<HSObserver*>(this)));
        m_context->setSelection(QXSelection::selectionWithNode(document));
        setOutlineDataSource(this);
        setOutlineDelegate(this);
        setDelegate(this);
        observeEditedText(true);
        postLoadColumns();
    }
    reloadData();
    // Selected nodes are translated into row numbers, so this has to follow the reload.
    updateSelection();
    postUpdateCollapse();
}

void QXOutlineMapView::detachFromController() {
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    // The flags are reset together with the cancelled blocks. One left at true would claim that a
    // block is still on its way, and no further one would be posted.
    m_postedLoadColumns = m_postUpdateCollapse = m_reloadPending = false;
    if (m_documentNode)
        m_documentNode->removeFromObservers(this);
    m_documentNode = nullptr;
    if (auto context = std::move(m_context)) {
        context->removeObserver(this);
        context->invalidate();
    }
    m_controller = nullptr;
    stopCompletionTimer();
    detachDatePicker();
    observeEditedText(false);
    removeHoverRects();
    if (m_infoTag)
        m_infoTag->hide();
    // The base class is called directly, past the reload lock and the check for posted columns. As
    // m_documentNode is null by now, the data source reports no rows and the table empties.
    platform::OutlineView::reloadData();
}

// Returns -1 without a controller. Layout 9 is replaced by the layout of the printing view when
// there is one, and is returned unchanged otherwise.
int QXOutlineMapView::documentLayout() const {
    if (!m_controller)
        return -1;
    int layout = m_controller->documentLayout();
    if (layout == 9)
        if (auto* printing = m_controller->printingView())
            return printing->documentLayout();
    return layout;
}

void QXOutlineMapView::setNeededForPrinting(bool needed) {
    // Only the change from needed to not needed detaches, and only when the view is in no window;
    // a view on screen stays attached.
    bool was = m_neededForPrinting;
    m_neededForPrinting = needed;
    if (was && !needed && !window())
        detachFromController();
}

// Acts only when the view leaves a window while it is needed for printing: the widths are saved
// before the columns are fitted, and viewDidMoveToWindow restores them once the view is in a
// window again.
void QXOutlineMapView::viewWillMoveToWindow(platform::Window* newWindow) {
    if (!window())
        return;
    if (newWindow == window())
        return;
    if (m_neededForPrinting) {
        saveWidthForOfAllColumns();
        sizeToFitWidthOfAllColumns();
    }
}

void QXOutlineMapView::viewDidMoveToWindow() {
    if (window() && m_widthStorage)
        restoreWidthForOfAllColumns();
}

// ---- Rows

void QXOutlineMapView::setRootBranch(std::shared_ptr<QXBranchNode> branch) {
    if (branch == m_rootBranch)
        return;
    // With a root branch set, that branch is the single top row. Null brings back the focused
    // branch or, without one, the document's root branches.
    m_rootBranch = std::move(branch);
    reloadData();
    postUpdateCollapse();
}

// For a null parent the top level is chosen in fixed order: the root branch, then the focused
// branch, then the document's roots. numberOfChildrenOfItem and child repeat this order; all three
// must agree, or updateCollapse walks other branches than the table shows.
std::vector<std::shared_ptr<QXBranchNode>> QXOutlineMapView::childrenOf(QXBranchNode* parent) const {
    if (parent)
        return parent->branches();
    if (!m_documentNode)
        return {};
    if (m_rootBranch)
        return {m_rootBranch};
    if (m_context)
        if (auto* focused = m_context->focusedBranch(); focused && focused->isBranch())
            return {std::static_pointer_cast<QXBranchNode>(focused->shared_from_this())};
    return m_documentNode->rootBranches();
}

// A null item stands for the invisible top of the outline.
int64_t QXOutlineMapView::numberOfChildrenOfItem(platform::OutlineView&, OutlineItem item) {
    auto* branch = static_cast<QXBranchNode*>(item);
    if (branch)
        return int64_t(branch->branches().size());
    if (!m_documentNode)
        return 0;
    if (m_rootBranch)
        return 1;
    if (m_context && m_context->focusedBranch() && m_context->focusedBranch()->isBranch())
        return 1;
    return int64_t(m_documentNode->rootBranches().size());
}

OutlineItem QXOutlineMapView::child(platform::OutlineView&, int64_t index, OutlineItem item) {
    auto* branch = static_cast<QXBranchNode*>(item);
    if (branch)
        return index >= 0 && size_t(index) < branch->branches().size() ? branch->branches()[size_t(index)].get()
                                                                       : nullptr;
    // The index is ignored in these two cases because numberOfChildrenOfItem reports exactly one
    // top row for them.
    if (m_rootBranch)
        return m_rootBranch.get();
    if (m_context && m_context->focusedBranch() && m_context->focusedBranch()->isBranch())
        return m_context->focusedBranch();
    const auto& roots = m_documentNode->rootBranches();
    return index >= 0 && size_t(index) < roots.size() ? roots[size_t(index)].get() : nullptr;
}

bool QXOutlineMapView::isItemExpandable(platform::OutlineView&, OutlineItem item) {
    auto* branch = static_cast<QXBranchNode*>(item);
    return !branch || !branch->branches().empty();
}

// ---- Reloading

void QXOutlineMapView::unlockReload() {
    // The count stops at zero, so an unlock without a lock has no effect. Unlocking does not
    // reload by itself; the deferred block from reloadData does.
    if (m_lockReload > 0)
        --m_lockReload;
}

void QXOutlineMapView::reloadData() {
    if (isReloadLocked()) {
        // One deferred reload for any number of requests made under the lock.
        if (!m_reloadPending) {
            m_reloadPending = true;
            platform::RunLoop::main().performAfterDelay(
                this,
                [this] {
                    // Cleared before the call, so that a lock still held at this point posts a new
                    // block and the reload is tried again on a later turn.
                    m_reloadPending = false;
                    reloadData();
                },
                0);
        }
        return;
    }
    // No rows are reloaded while a column load is posted; tile keeps to the same rule.
    if (m_postedLoadColumns)
        return;
    platform::OutlineView::reloadData();
    resizeIconsColumn();
    resizeIndicatorsColumn();
    // The rows may now show other branches, so the hover rectangles are rebuilt at the next
    // resetCursorRects.
    m_hoverRectsStale = true;
}

void QXOutlineMapView::reloadItem(QXBranchNode* branch) {
    // Under the lock a change to a single row becomes part of the one deferred full reload.
    if (isReloadLocked()) {
        reloadData();
        return;
    }
    // Values are read when rows are drawn; a branch's row only needs redrawing, unless its height changes.
    int64_t row = rowForBranch(branch);
    // A negative row means that the branch is not shown at the moment, for example inside a
    // collapsed parent.
    if (row < 0)
        return;
    if (!branch->textnotes().empty())
        noteHeightOfRowsWithIndexesChanged();
    setNeedsDisplayInRect(rectOfRow(row));
}

void QXOutlineMapView::tile() {
    if (m_postedLoadColumns)
        return;
    platform::OutlineView::tile();
    // Tiling can move or resize cells without changing the visible rectangle, so the hover
    // rectangles need this mark to be rebuilt.
    m_hoverRectsStale = true;
}

// ---- Text notes

bool QXOutlineMapView::isTextNotesShown() const {
    // Gantt mode hides text notes whatever the stored option says; an option that was never set
    // counts as off.
    if (isGanttMode() || !m_documentNode)
        return false;
    auto& options = m_documentNode->userInterfaceOptions();
    auto it = options.find(QXOutlineShowTextNotes);
    return it != options.end() && it->second.boolValue();
}

void QXOutlineMapView::setShowTextNotes(bool show) {
    if (!m_documentNode)
        return;
    // The choice is kept in the document's options, not in the view. It is stored in Gantt mode
    // too and takes effect when that mode is left.
    m_documentNode->userInterfaceOptions()[QXOutlineShowTextNotes] = show;
    reloadData();
}

void QXOutlineMapView::expandTextNote(bool expand, const std::string& uid) {
    // Expanded notes are remembered by uid in a set, so expanding one twice or collapsing one that
    // is not expanded changes nothing.
    if (expand)
        m_expandedTextNote.insert(uid);
    else
        m_expandedTextNote.erase(uid);
    reloadData();
}

void QXOutlineMapView::collapsAllTextNotes() {
    m_expandedTextNote.clear();
    reloadData();
}

std::optional<double> QXOutlineMapView::heightOfRowByItem(platform::OutlineView&, OutlineItem item) {
    auto* branch = static_cast<QXBranchNode*>(item);
    // Rows grow to fit their wrapped titles (and shown notes); the Gantt task table keeps the chart's row pitch.
    if (isGanttMode() || !branch || !m_titleCell)
        return rowHeight();
    auto* column = tableColumnWithIdentifier(QXOutlineColumnTitle);
    if (!column)
        return rowHeight();
    // Measuring uses a copy, which leaves the column's own title cell untouched. It receives its
    // value and goes through willDisplayCell as well, so that the settings made there count in the
    // height.
    auto cell = std::static_pointer_cast<HSOutlineTextCell>(m_titleCell->copy());
    cell->setObjectValue(valueForColumn(QXOutlineColumnTitle, branch));
    willDisplayCell(*this, *cell, *column, branch);
    // The huge height leaves only the column's width as a limit for wrapping. With a row height of
    // 20, a measured 52 gives 52 and a measured 14 still gives 20.
    return std::max(rowHeight(), cell->cellSizeForBounds({0, 0, column->width(), 1e7}).height);
}

// ---- Selection

void QXOutlineMapView::outlineViewSelectionDidChange(platform::OutlineView&) {
    // While m_updatingCollapse is set, the view is changing its own rows, and reporting that would
    // overwrite the model's selection.
    if (!m_controller || m_updatingCollapse)
        return;
    QXSelection::Nodes nodes;
    for (int64_t row : selectedRowIndexes())
        if (auto* branch = branchAtRow(row))
            nodes.push_back(branch->shared_from_this());
    // An empty selection is passed on as null, not as a selection without nodes.
    m_controller->setSelection(nodes.empty() ? nullptr : QXSelection::selectionWithArray(nodes));
}

void QXOutlineMapView::updateSelection() {
    if (!m_context || !m_context->selection())
        return;
    // Nodes that are no branches or have no row at present are left out; they remain selected in
    // the context.
    std::set<int64_t> rows;
    for (const auto& node : m_context->selection()->nodes())
        if (node && node->isBranch())
            if (int64_t row = rowForBranch(static_cast<QXBranchNode*>(node.get())); row >= 0)
                rows.insert(row);
    // Stopping here when nothing differs also keeps the table from scrolling.
    if (rows == selectedRowIndexes())
        return;
    // The model's selection is shown, not sent back.
    m_updatingCollapse = true;
    setSelectionQuietly(rows);
    m_updatingCollapse = false;
    // The set is sorted, so for rows 2, 5 and 9 the table scrolls to row 9.
    if (!rows.empty())
        scrollRowToVisible(*rows.rbegin());
}

void QXOutlineMapView::notifiedOfLayoutContextDidChangeSelection(QXLayoutContext*, const QXSelection&) {
    updateSelection();
}

void QXOutlineMapView::notifiedOfLayoutContextDidChangeFilter(QXLayoutContext*, QXFilterNode*) {
    // The filter can change which rows exist, so the rows come first and the selection is then
    // mapped to their new numbers.
    reloadData();
    updateSelection();
    postUpdateCollapse();
}

void QXOutlineMapView::notifiedOfLayoutContextWillInvalidate(QXLayoutContext* context) {
    // Lets go of a context that is invalidated from elsewhere. During the view's own detaching
    // m_context is already empty, so nothing matches.
    if (context == m_context.get())
        m_context.reset();
}

// ---- Collapse synchronisation

void QXOutlineMapView::postUpdateCollapse() {
    // However many changes arrive before the run loop's next turn, updateCollapse is posted once.
    if (m_postUpdateCollapse)
        return;
    m_postUpdateCollapse = true;
    platform::RunLoop::main().performAfterDelay(
        this, [this] { updateCollapse(); }, 0);
}

void QXOutlineMapView::updateCollapse() {
    // Reset at the start, so a change that arrives during the update can post another one.
    m_postUpdateCollapse = false;
    if (!m_context)
        return;
    // Every shown branch with subbranches whose style is not collapsed is expanded: one pass, one rebuild.
    std::vector<OutlineItem> expanded;
    // Walks the tree with an explicit stack. A collapsed branch ends the walk at that place: if A
    // is open and holds the collapsed B and the open C, which has children, the list gets A and C
    // but nothing from below B.
    std::vector<QXBranchNode*> stack;
    for (const auto& top : childrenOf(nullptr))
        stack.push_back(top.get());
    while (!stack.empty()) {
        QXBranchNode* branch = stack.back();
        stack.pop_back();
        if (branch->branches().empty())
            continue;
        auto style = m_context->styleForNode(branch);
        // A branch without a style counts as expanded.
        if (style && style->branchCollapsed())
            continue;
        expanded.push_back(branch);
        for (const auto& child : branch->branches())
            stack.push_back(child.get());
    }
    // Expanding and collapsing renumbers the rows and may change the table's selection. The flag
    // keeps that from the controller, and updateSelection afterwards restores the rows from the
    // context.
    m_updatingCollapse = true;
    auto selection = selectedItems();
    setExpandedItems(expanded);
    m_updatingCollapse = false;
    updateSelection();
    postLoadColumns();
}

bool QXOutlineMapView::shouldCollapseItem(platform::OutlineView&, OutlineItem item) {
    auto* branch = static_cast<QXBranchNode*>(item);
    // Branches at level 0 refuse to collapse.
    return branch && branch->level() > 0;
}

void QXOutlineMapView::outlineViewItemDidExpand(platform::OutlineView&, OutlineItem item) {
    auto* branch = static_cast<QXBranchNode*>(item);
    // The style is written only when it differs. Its change comes back as "branch.collapsed" and
    // posts updateCollapse, so writing an equal value again could keep that circle going.
    if (auto style = m_context && branch ? m_context->styleForNode(branch) : nullptr; style && style->branchCollapsed())
        style->setBranchCollapsed(false);
    resizeIconsColumn();
    resizeIndicatorsColumn();
}

// The counterpart of outlineViewItemDidExpand, with the same test against needless writes.
void QXOutlineMapView::outlineViewItemDidCollapse(platform::OutlineView&, OutlineItem item) {
    auto* branch = static_cast<QXBranchNode*>(item);
    if (auto style = m_context && branch ? m_context->styleForNode(branch) : nullptr;
        style && !style->branchCollapsed())
        style->setBranchCollapsed(true);
    resizeIconsColumn();
    resizeIndicatorsColumn();
}

// ---- Drawing: level colours behind the rows, grid lines only over rows

std::shared_ptr<QXStyleNode> QXOutlineMapView::levelStyleForBranch(QXBranchNode* branch) {
    if (!m_context || !branch)
        return nullptr;
    QXNode* node = branch;
    // In Gantt mode a summary task's row takes its colour from the document's style instead of the
    // branch's own.
    if (isGanttMode())
        if (auto task = taskOf(branch); task && task->isSummary())
            node = m_documentNode;
    return m_context->styleForNode(node);
}

void QXOutlineMapView::drawBackgroundInClipRect(const Rect& clipRect) {
    platform::OutlineView::drawBackgroundInClipRect(clipRect);
    if (!m_context)
        return;
    // Starts at the first row the clip touches and stops at the first one that begins below it, so
    // long outlines cost only their visible rows. A negative first row skips the loop.
    for (int64_t row = rowsInRect(clipRect).first; row >= 0 && row < numberOfRows(); ++row) {
        const Rect rect = rectOfRow(row);
        if (rect.minY() > clipRect.maxY())
            break;
        if (auto style = levelStyleForBranch(branchAtRow(row)))
            if (auto color = style->outlineLevelColor()) {
                color->setFill();
                platform::BezierPath::fillRect(rect.intersection(clipRect));
            }
    }
}

void QXOutlineMapView::drawRect(const Rect& dirtyRect) {
    platform::OutlineView::drawRect(dirtyRect);
    if (!m_context || numberOfRows() == 0)
        return;
    auto [first, count] = rowsInRect(dirtyRect);
    // The area from the first to the last row, cut to the dirty part, bounds the column lines, so
    // they end with the last row and leave the empty space below blank.
    Rect rows = rectOfRow(0).united(rectOfRow(numberOfRows() - 1)).intersection(dirtyRect);
    platform::systemColor::rowSeparator().setFill();
    for (int64_t row = first; row < first + count; ++row) {
        Rect r = rectOfRow(row);
        // The line takes the lowest point of the row's own rectangle, so it does not reach into
        // the next row.
        platform::BezierPath::fillRect({r.minX(), r.maxY() - 1, r.width(), 1});
    }
    double x = 0;
    for (const auto& column : tableColumns()) {
        // Adds up the right edges of the columns: widths of 100 and 60 with a spacing of 3 give
        // 103 and 166, and the lines are drawn at 102 and 165.
        x += column->width() + intercellSpacing().width;
        if (x >= rows.minX() && x <= rows.maxX())
            platform::BezierPath::fillRect({x - 1, rows.minY(), 1, rows.height()});
    }
}

// ---- Observation

void QXOutlineMapView::notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) {
    // Such a change can add or remove a hover target without moving a cell, so the rectangles are
    // rebuilt at once instead of waiting for a scroll or tile.
    if (property == "comment" || property == "icons" || property == "references" || property == "picture") {
        if (autoHideEmptyColumns())
            postLoadColumns();
        resetHoverRects();
    }
    if (property == "beginDate")
        sizeToFitWidthOfColumn(tableColumnWithIdentifier(QXOutlineColumnStart));
    if (property == "endDate")
        sizeToFitWidthOfColumn(tableColumnWithIdentifier(QXOutlineColumnEnd));
    if (property == "icons")
        sizeToFitWidthOfColumn(tableColumnWithIdentifier(QXOutlineColumnIcons));
    if (property == "branches") {
        // The full reload covers this branch's row as well, hence the return before reloadItem.
        reloadData();
        postUpdateCollapse();
        return;
    }
    reloadItem(node);
}

void QXOutlineMapView::notifiedOfTaskNodeDidChangeProperty(QXTaskNode* node, const std::string& property) {
    if (property == "active" || property == "taskRelations" || property == "deadline" || property == "endDate")
        resizeIndicatorsColumn();
    if (property == "resourceAssignments" || property == "constraintDate" || property == "taskSuccessors") {
        if (autoHideEmptyColumns())
            postLoadColumns();
        resetHoverRects();
    }
    // A task has no row of its own; the row to redraw is that of its parent branch. If the parent
    // is something else or null, nothing is redrawn.
    if (auto* branch = dynamic_cast<QXBranchNode*>(node->parentNode()))
        reloadItem(branch);
}

void QXOutlineMapView::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& property) {
    if (property == "rootBranches") {
        reloadData();
        postUpdateCollapse();
    } else if (property == "timeScaleType") {
        // Editing ends before the time format is replaced, so no open editor keeps a date written
        // in the old format.
        discardEditing();
        setupTimeFormat();
        postLoadColumns();
    } else if (property == "focus") {
        reloadData();
        updateSelection();
        // A new focus changes the top row, so the expanded state is applied in the same step
        // instead of being posted.
        updateCollapse();
    }
}

void QXOutlineMapView::notifiedOfStyleNodeDidChangeProperty(QXStyleNode*, const std::string& property) {
    if (property == "branch.collapsed")
        postUpdateCollapse();
    // A test for the beginning of the name, so each property starting with "document.numbering"
    // counts. The tests are independent: such a change both reloads the rows and posts a column
    // load.
    if (property.rfind("document.numbering", 0) == 0)
        reloadData();
    if (property == "branch.collapsed" || property.rfind("document.numbering", 0) == 0 || property == "master" ||
        property == "outline.font.size")
        postLoadColumns();
}

void QXOutlineMapView::notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode* node, const std::string&) {
    // Only references of type 1 cause a reload, whichever of their properties changed.
    if (node->type() == 1)
        reloadData();
}

void QXOutlineMapView::notifiedOfCommentNodeDidChangeProperty(QXCommentNode*, const std::string& property) {
    // The text matters to the rows only while notes are shown, which is never the case in Gantt
    // mode. A full reload is used because a longer or shorter text can change the row's height.
    if (property == "text" && isTextNotesShown())
        reloadData();
}
