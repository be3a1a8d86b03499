/*
 * Decides which branches of a document are shown: by filter, by focused branch and by depth of
 * collapse. Setting a filter walks the branch tree once and records hidden and matched branches,
 * which later queries only look up, then refreshes highlights and layout between two observer
 * notices. Branches added afterwards are in neither set until performFilter() runs again.
 */
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXFilterNode.h"

#include <algorithm>

void QXLayoutContext::setFilter(const std::shared_ptr<QXFilterNode>& filter) {
    // Compares pointers, so a filter edited in place does not get past this; performFilter() has
    // to be called for it.
    if (filter == m_filter)
        return;
    auto old = m_filter;
    sendToObservers([&](QXLayoutContextObserver& o) { o.notifiedOfLayoutContextWillChangeFilter(this, old.get()); });
    m_filter = filter;
    performFilter();
    // Runs before the second notice, so observers hear of the change after the layout request.
    performLayoutIfNeeded();
    sendToObservers([&](QXLayoutContextObserver& o) { o.notifiedOfLayoutContextDidChangeFilter(this, filter.get()); });
}

void QXLayoutContext::performFilter() {
    setHighlights(nullptr);
    m_filterHiddenNodes.clear();
    m_filterMatchedNodes.clear();
    m_filterMatchedSet.clear();
    // Set before the early return, because removing a filter must bring hidden branches back too.
    m_needsReloadBranches = true;
    if (!m_filter || m_filter->isEmpty() || !m_documentNode)
        return;
    const auto& roots = m_documentNode->rootBranches();
    if (!performFilterForNodes(roots)) {
        // With no match at all every branch was hidden. The last root is shown again so that the
        // map is not empty; its subbranches stay hidden.
        if (!roots.empty())
            m_filterHiddenNodes.erase(roots.back().get());
        return;
    }
    if (!m_filterHiddenNodes.empty() && !m_timelineLayout)
        setHighlights(QXSelection::selectionWithArray({m_filterMatchedNodes.begin(), m_filterMatchedNodes.end()}));
}

// Returns whether a branch here or below matches. If only C matches among A's children B and C, B
// is hidden, C is matched, and A is neither: it stays visible to lead to C. Needs a filter to be
// set.
bool QXLayoutContext::performFilterForNodes(const std::vector<std::shared_ptr<QXBranchNode>>& branches) {
    bool any = false;
    for (const auto& branch : branches) {
        // Runs before the branch's own test, so subbranches are sorted even under a match, and
        // they precede their parent in the matched list.
        bool below = performFilterForNodes(branch->branches());
        if (m_filter->matchesNode(branch.get())) {
            m_filterMatchedNodes.push_back(branch);
            m_filterMatchedSet.insert(branch.get());
            any = true;
        } else if (below) {
            any = true;
        } else {
            m_filterHiddenNodes.insert(branch.get());
        }
    }
    return any;
}

bool QXLayoutContext::isBranchHidden(const QXBranchNode* branch) const {
    return m_filter && !m_filterHiddenNodes.empty() && m_filterHiddenNodes.contains(branch);
}

bool QXLayoutContext::isBranchMatched(const QXBranchNode* branch) const {
    return !m_filter || m_filter->isEmpty() || m_filterMatchedSet.contains(branch);
}

QXBranchNode* QXLayoutContext::focusedBranch() const {
    auto* node = m_documentNode ? m_documentNode->focusedBranch() : nullptr;
    // The document hands out a plain node, so its kind is checked before the cast.
    return node && node->isBranch() ? static_cast<QXBranchNode*>(node) : nullptr;
}

void QXLayoutContext::setFocusedBranch(QXNode* branch) {
    if (m_documentNode && m_documentNode->focusedBranch() != branch)
        m_documentNode->setFocusedBranch(branch);
}

// The focused branch itself is in focus too, so that keyboard navigation can reach it.
bool QXLayoutContext::inFocus(const QXNode* node) const {
    if (!node || !node->isBranch())
        return true;
    auto* focused = focusedBranch();
    if (!focused || node == focused)
        return true;
    return static_cast<const QXBranchNode*>(node)->isSubbranchOf(focused);
}

QXSelection::Ptr QXLayoutContext::focusSelection() {
    if (auto* focused = focusedBranch())
        return QXSelection::selectionWithNode(focused->shared_from_this());
    // Takes the first branch the filter leaves visible, or an empty selection if there is none.
    if (m_documentNode)
        for (const auto& branch : m_documentNode->allBranches())
            if (!isBranchHidden(branch.get()))
                return QXSelection::selectionWithNode(branch);
    return QXSelection::selection();
}

void QXLayoutContext::setFocusModeWithScale(int32_t scale) {
    m_focusMode = true;
    // A scale below 1 means the one used last, or 200 when none is kept. Asking for 30 stores 50,
    // and a later 0 gives 50 again.
    if (scale < 1)
        scale = m_focusModeScale ? m_focusModeScale : 200;
    m_focusModeScale = std::clamp(scale, 50, 400);
    auto branches = m_selection->allBranches();
    QXSelection::Ptr selection;
    if (!branches.empty())
        selection = QXSelection::selectionWithNode(branches.back());
    else
        selection = focusSelection();
    setSelection(selection);
}

void QXLayoutContext::setDetailLevel(int64_t level) {
    if (auto* focused = focusedBranch()) {
        setDetailLevelForBranch(level, focused);
        return;
    }
    if (!m_documentNode)
        return;
    auto roots = m_documentNode->rootBranches();
    for (const auto& root : roots)
        setDetailLevelForBranch(level, root.get());
}

void QXLayoutContext::setDetailLevelForBranch(int64_t level, QXBranchNode* branch) {
    // Below 1 means expand everything here, but collapse in collapseBranch(), so such a level must
    // not be passed on.
    if (level < 1)
        branch->setCollapsedRecursive(false, true);
    else
        collapseBranch(branch, level);
}

void QXLayoutContext::collapseBranch(QXBranchNode* branch, int64_t level) {
    if (level < 1) {
        branch->setCollapsedRecursive(true, false);
        return;
    }
    // Level 1 opens this branch and closes its children; level 2 opens the children and closes
    // theirs. The recursion stops there, leaving deeper branches as they were.
    branch->setCollapsedRecursive(false, false);
    for (const auto& child : branch->branches())
        collapseBranch(child.get(), level - 1);
}
