/*
 * Keeps the chosen root branch as a pointer and works out its index from the document's current
 * roots on each call, with the first root as the default.
 */
#include "window/QXSelectRootPanelController.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "window/QXWindowController.h"

#include <algorithm>

std::vector<std::shared_ptr<QXBranchNode>> QXSelectRootPanelController::rootBranches() const {
    auto* node = m_parentWindowController ? m_parentWindowController->documentNode() : nullptr;
    return node ? node->rootBranches() : std::vector<std::shared_ptr<QXBranchNode>>{};
}

std::shared_ptr<QXBranchNode> QXSelectRootPanelController::selectedRootBranch() const {
    if (m_selectedBranch)
        return m_selectedBranch;
    auto roots = rootBranches();
    return roots.empty() ? nullptr : roots.front();
}

// Gives 0 while nothing is chosen, even with no roots, and -1 when the chosen branch is not among
// the roots.
int32_t QXSelectRootPanelController::selectedRootBranchesIndex() const {
    if (!m_selectedBranch)
        return 0;
    auto roots = rootBranches();
    auto found = std::find(roots.begin(), roots.end(), m_selectedBranch);
    return found == roots.end() ? -1 : int32_t(found - roots.begin());
}

std::set<uint64_t> QXSelectRootPanelController::selectedRootBranchesIndexes() const {
    const int32_t index = selectedRootBranchesIndex();
    return index < 0 ? std::set<uint64_t>{} : std::set<uint64_t>{uint64_t(index)};
}

void QXSelectRootPanelController::setSelectedRootBranchesIndexes(const std::set<uint64_t>& indexes) {
    if (indexes.empty())
        return;
    auto roots = rootBranches();
    // The set is ordered, so the smallest index decides: with four roots, {2, 5} picks roots[2],
    // while {7} leaves the earlier choice in place.
    if (*indexes.begin() < roots.size())
        m_selectedBranch = roots[*indexes.begin()];
}
