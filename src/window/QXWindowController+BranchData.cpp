/*
 * Reads and writes the show or hide setting of branch data, by property name, at two levels: an
 * entry on a branch, where -1 means unset, and a document-wide entry kept in the document's style.
 * Showing all, toggling, reading and setting act on the selected branches, or on the document when
 * no branch is selected. Reads fall back from branch to document, while a write goes to one level
 * only.
 */
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "window/QXWindowController.h"

namespace {

// The branch's own setting, else the document's.
int64_t effectiveShowInfo(QXBranchNode& branch, QXDocumentNode& document, const std::string& property) {
    const int64_t own = branch.showInfoForProperty(property);
    if (own != -1)
        return own;
    auto style = document.style();
    return style ? style->documentShowInfoForProperty(property) : 0;
}

} // namespace

void QXWindowController::showAllBranchData(bool show) {
    auto* document = documentNode();
    if (!document)
        return;
    auto current = selection();
    auto branches = current->allBranches();
    if (!current->isDocument() && !branches.empty()) {
        for (const auto& branch : branches)
            branch->setAllShowInfo(show);
        return;
    }
    document->setShowAllBranchData(show);
}

void QXWindowController::resetBranchData() {
    if (auto* document = documentNode())
        document->resetShowBranchData();
}

void QXWindowController::toggleBranchDataProperty(const std::string& property) {
    auto* document = documentNode();
    if (!document || property.empty())
        return;
    auto branches = selection()->allBranches();
    if (branches.empty()) {
        if (auto style = document->style())
            style->setDocumentShowInfoForProperty(style->documentShowInfoForProperty(property) == 0 ? 1 : 0, property);
        return;
    }
    // Each branch flips its own effective value, so a mixed selection stays mixed: with the
    // document at 1, an unset branch (-1) becomes 0 while one holding 0 becomes 1. The result is
    // stored on the branch, which then stops following the document for this property.
    for (const auto& branch : branches)
        branch->setShowInfoForProperty(effectiveShowInfo(*branch, *document, property) == 0 ? 1 : 0, property);
}

bool QXWindowController::branchDataProperty(const std::string& property) {
    auto* document = documentNode();
    if (!document)
        return false;
    auto branches = selection()->allBranches();
    if (branches.empty()) {
        auto style = document->style();
        return style && style->documentShowInfoForProperty(property) != 0;
    }
    // Only the first selected branch is asked, so a mixed selection reports that branch's state.
    return effectiveShowInfo(*branches.front(), *document, property) != 0;
}

void QXWindowController::setBranchDataProperty(bool show, const std::string& property) {
    auto* document = documentNode();
    if (!document)
        return;
    auto branches = selection()->allBranches();
    if (branches.empty()) {
        if (auto style = document->style())
            style->setDocumentShowInfoForProperty(show ? 1 : 0, property);
        return;
    }
    for (const auto& branch : branches)
        branch->setShowInfoForProperty(show ? 1 : 0, property);
}
