/*
 * Runs a mode in which the user types one branch after another. m_brainStormBranch is the branch
 * waiting for its title: it is inserted, selected and opened for title editing, and
 * finishBrainStormBranch settles it before the next one is made or the mode ends. Return, Escape
 * and a changed selection drive the mode, and m_brainStormStep ties the waiting branch to its undo
 * step.
 */
#include "canvas/QXLayoutContext.h"
#include "canvas/QXTool.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/Event.h"
#include "platform/ui/ItemValidation.h"
#include "platform/ui/KeyCodes.h"
#include "window/QXWindowController.h"

#include <utility>

namespace {

// A branch the mode may take away again: nothing was typed into it and nothing hangs below it.
bool isUntouched(const QXBranchNode& branch) {
    // A title typed to equal the default counts as untitled.
    const bool untitled = branch.storedTitle().empty() || branch.storedTitle() == branch.defaultTitle();
    return untitled && branch.branches().empty() && !branch.picture() && !branch.comment() &&
           branch.referencesCount() == 0;
}

void removeFromParent(const std::shared_ptr<QXBranchNode>& branch) {
    if (QXBranchNode* parent = branch->parentBranch())
        parent->removeBranch(branch);
    else if (QXDocumentNode* document = branch->documentNode(); document && branch->parentNode() == document)
        document->removeRootBranch(branch);
}

} // namespace

void QXWindowController::toggleBrainStorm() {
    if (m_brainStorm)
        endBrainStorm();
    else
        beginBrainStorm();
}

void QXWindowController::beginBrainStorm() {
    if (m_brainStorm)
        endBrainStormAndApplyLastChange(true);
    QXToolManager::sharedManager().discardCurrentTool();
    auto* document = documentNode();
    if (!document)
        return;
    if (!selectedBranch()) {
        if (document->rootBranches().empty())
            return;
        setSelection(QXSelection::selectionWithNode(document->rootBranches().front()));
    }
    m_brainStorm = true;
    platform::setNeedsItemValidation();
    // The address of m_brainStormBranch serves as the observer's key, and
    // endBrainStormAndApplyLastChange must pass the same address to remove it.
    platform::NotificationCenter::defaultCenter().addObserver(
        &m_brainStormBranch, QXSelectionChangedNotification, this, [this](const auto&) {
            if (!m_brainStorm)
                return;
            QXBranchNode* selected = selectedBranch();
            // nextBrainStormAndApplyLastChange selects the branch it has just made, and this test
            // stops that from starting another round.
            if (selected == m_brainStormBranch.get())
                return;
            if (auto* tool = QXToolManager::sharedManager().currentTool(); tool && tool->name() == "QXBranchTitleTool")
                QXToolManager::sharedManager().discardCurrentTool();
            // A branch that was typed into stays when the user clicks elsewhere.
            const bool keep = m_brainStormBranch && !isUntouched(*m_brainStormBranch);
            if (selected)
                nextBrainStormAndApplyLastChange(keep);
            else
                endBrainStormAndApplyLastChange(keep);
        });
    nextBrainStorm();
}

void QXWindowController::nextBrainStormAndApplyLastChange(bool keep) {
    if (!m_brainStorm)
        return;
    QXBranchNode* selected = selectedBranch();
    std::shared_ptr<QXBranchNode> parent;
    // A click on another branch makes that branch the parent. After Return the waiting branch is
    // normally still selected, so its parent is used and the new branch becomes a sibling. A
    // waiting branch without a parent branch ends the mode.
    if (selected && selected != m_brainStormBranch.get())
        parent = std::static_pointer_cast<QXBranchNode>(selected->shared_from_this());
    else if (m_brainStormBranch && m_brainStormBranch->parentBranch())
        parent = std::static_pointer_cast<QXBranchNode>(m_brainStormBranch->parentBranch()->shared_from_this());
    if (!parent) {
        endBrainStormAndApplyLastChange(true);
        return;
    }
    finishBrainStormBranch(keep);
    QXDocumentNode* document = documentNode();
    platform::UndoManager* undo = document ? document->undoManager() : nullptr;
    // Closing the group before and after the insertion gives the new branch an undo step of its
    // own, which finishBrainStormBranch can discard or merge.
    if (undo)
        undo->endAutomaticGroup();
    m_brainStormBranch = std::make_shared<QXBranchNode>();
    auto* context = layoutContext();
    if (auto style = context ? context->styleForNode(parent.get()) : parent->style(); style && style->branchCollapsed())
        style->setBranchCollapsed(false);
    parent->insertBranchAtIndex(m_brainStormBranch, -1);
    if (undo) {
        undo->endAutomaticGroup();
        m_brainStormStep = undo->lastStep();
    }
    setSelection(QXSelection::selectionWithNode(m_brainStormBranch));
    std::weak_ptr<QXBranchNode> typed = m_brainStormBranch;
    // Title editing starts in a later pass of the run loop, and the checks skip a branch that was
    // replaced or a mode that ended in between.
    platform::RunLoop::main().performAfterDelay(
        this,
        [this, typed] {
            if (auto branch = typed.lock(); branch && m_brainStorm && branch == m_brainStormBranch)
                activateBranchTitleEditing(branch);
        },
        0);
}

void QXWindowController::endBrainStormAndApplyLastChange(bool keep) {
    if (!m_brainStorm)
        return;
    // Must come before the reset, as it works on the waiting branch.
    finishBrainStormBranch(keep);
    m_brainStormBranch.reset();
    platform::NotificationCenter::defaultCenter().removeObserver(&m_brainStormBranch);
    QXToolManager::sharedManager().discardCurrentTool();
    m_brainStorm = false;
    platform::setNeedsItemValidation();
}

void QXWindowController::finishBrainStormBranch(bool keep) {
    const uint64_t step = std::exchange(m_brainStormStep, 0);
    if (!m_brainStormBranch)
        return;
    platform::UndoManager* undo = documentNode() ? documentNode()->undoManager() : nullptr;
    // For a branch with content, the steps since its insertion are merged, whatever keep says. An
    // untouched branch stays if keep is set; otherwise its step is discarded, and it is removed by
    // hand only when that fails or there is no undo manager.
    if (!isUntouched(*m_brainStormBranch)) {
        if (undo)
            undo->mergeStepsFrom(step);
    } else if (!keep && !(undo && undo->discardLastStep(step))) {
        removeFromParent(m_brainStormBranch);
    }
}

void QXWindowController::activateBranchTitleEditing(const std::shared_ptr<QXBranchNode>& branch) {
    if (auto* context = layoutContext())
        QXToolManager::sharedManager().activateToolNamed("QXBranchTitleTool", branch, context, platform::Event());
}

void QXWindowController::currentToolDiscardedWithKeyCode(int keyCode) {
    if (!m_brainStorm)
        return;
    // Both keys act in a later pass of the run loop, when the tool reporting its discard here has
    // returned.
    if (keyCode == platform::keycode::Return)
        platform::RunLoop::main().performAfterDelay(this, [this] { nextBrainStormAndApplyLastChange(true); }, 0);
    else if (keyCode == platform::keycode::Escape)
        platform::RunLoop::main().performAfterDelay(this, [this] { endBrainStorm(); }, 0);
}
