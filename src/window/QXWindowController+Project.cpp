/*
 * Handles outline row moves, task links, the active flag and branch connections.
 * registerProjectActions ties action names to these methods, and activeOutlineView picks the
 * outline that belongs to the current layout. Row commands act on that outline's selected row or
 * fall back to the map selection. The linking commands run over the selected branches in order,
 * working on their tasks or joining the branches themselves.
 */
#include "canvas/QXLayoutContext.h"
#include "canvas/QXTool.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScrollView.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "views/QXConnectionTool.h"
#include "views/QXOutlineMapView.h"
#include "window/QXWindowController.h"

#include <algorithm>

namespace {

// Searches depth first. A scroll view is settled by its document view alone, so its other subviews
// are not searched. A null view yields an empty list and so null.
QXOutlineMapView* outlineIn(platform::View* view) {
    if (auto* outline = dynamic_cast<QXOutlineMapView*>(view))
        return outline;
    if (auto* scroll = dynamic_cast<platform::ScrollView*>(view))
        return dynamic_cast<QXOutlineMapView*>(scroll->documentView());
    for (const auto& subview : view ? view->subviews() : std::vector<std::shared_ptr<platform::View>>{})
        if (auto* outline = outlineIn(subview.get()))
            return outline;
    return nullptr;
}

// Null if the branch has no task or its task is of another type. The branch itself must not be
// null.
std::shared_ptr<QXTaskNode> taskOf(const std::shared_ptr<QXBranchNode>& branch) {
    return std::dynamic_pointer_cast<QXTaskNode>(branch->task());
}

} // namespace

void QXWindowController::registerProjectActions() {
    const std::pair<const char*, void (QXOutlineMapView::*)(int64_t)> outlineActions[] = {
        {"indentItem:", &QXOutlineMapView::incIdentationForRow},
        {"outdentItem:", &QXOutlineMapView::decIdentationForRow},
        {"moveItemUp:", &QXOutlineMapView::moveUpRow},
        {"moveItemDown:", &QXOutlineMapView::moveDownRow}};
    // The handler outlives this loop, so it keeps its own copy of the name and of the member
    // pointer.
    for (const auto& [action, command] : outlineActions)
        setActionHandler(action, [this, action = std::string(action), command = command](auto*) {
            // A selected row of -1 means none, in which case the command goes to the map
            // selection, as it does in layouts without an outline.
            if (auto* outline = activeOutlineView(); outline && outline->selectedRow() >= 0)
                (outline->*command)(outline->selectedRow());
            else
                moveMapSelection(action, true);
        });
    setActionHandler("linkSelectedTask:", [this](auto*) { linkSelectedTask(); });
    setActionHandler("unlinkSelectedTask:", [this](auto*) { unlinkSelectedTask(); });
    setActionHandler("activeTask:", [this](auto*) { activeTask(); });
    setActionHandler("makeBranchConnection:", [this](auto*) { makeBranchConnection(); });
}

QXOutlineMapView* QXWindowController::activeOutlineView() {
    switch (m_documentLayout) {
    case QXLayoutOutline:
        return outlineIn(outlineMapView().get());
    case QXLayoutTimeline:
        return outlineIn(timeOutlineMapView().get());
    case QXLayoutGantt:
        return outlineIn(ganttOutlineMapView().get());
    default:
        return nullptr;
    }
}

bool QXWindowController::canMoveOutlineSelection(const std::string& action) {
    auto* outline = activeOutlineView();
    // Without an outline the map answers. The flag is false here, where the handlers that carry
    // out the move pass true.
    if (!outline)
        return moveMapSelection(action, false);
    const int64_t row = outline->selectedRow();
    if (row < 0)
        return false;
    if (action == "moveItemUp:")
        return outline->shouldMoveUpRow(row);
    if (action == "moveItemDown:")
        return outline->shouldMoveDownRow(row);
    if (action == "indentItem:")
        return outline->shouldIncIdentationForRow(row);
    // An unknown action name ends here as false.
    return action == "outdentItem:" && outline->shouldDecIdentationForRow(row);
}

void QXWindowController::linkSelectedTask() {
    auto* context = layoutContext();
    if (m_documentLayout != QXLayoutGantt || !context || !context->selection())
        return;
    // Holds the last branch that had a task. Selecting A, B and C makes A the predecessor of B and
    // B that of C; if B has no task, A is linked to C directly.
    std::shared_ptr<QXTaskNode> previous;
    std::vector<std::string> refusals;
    for (const auto& branch : context->selection()->allBranches()) {
        auto task = taskOf(branch);
        if (previous && task) {
            platform::Error error;
            // A link the project refuses is left out and reported; the chain goes on from this task.
            if (!task->addPredecessorTask(previous, 1, &error)) {
                const std::string reason = error.failureReason.empty() ? error.description : error.failureReason;
                // Each reason is listed once, however many links were refused for it.
                if (std::find(refusals.begin(), refusals.end(), reason) == refusals.end())
                    refusals.push_back(reason);
            }
        }
        if (task)
            previous = task;
    }
    if (refusals.empty())
        return;
    std::string text;
    for (const auto& reason : refusals)
        text += (text.empty() ? "" : "\n") + reason;
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText("Some of the selected tasks could not be linked.");
    alert->setInformativeText(text);
    alert->addButtonWithTitle("OK");
    alert->runModal();
}

void QXWindowController::unlinkSelectedTask() {
    if (m_documentLayout != QXLayoutGantt)
        return;
    for (const auto& branch : selection()->allBranches()) {
        auto task = taskOf(branch);
        if (!task)
            continue;
        // This clears the relations held by the task itself; links in which it is the predecessor
        // are held by the following tasks, which is why the loop below goes through all tasks.
        task->removeAllTaskRelation();
        // Every link that names this task as its predecessor goes from its successor's side.
        auto* document = documentNode();
        if (!document)
            continue;
        for (const auto& node : document->allTasks()) {
            auto follower = std::dynamic_pointer_cast<QXTaskNode>(node);
            if (!follower)
                continue;
            // A copy, because removeTaskRelation changes the follower's list while this loop is
            // running over it.
            const auto relations = follower->relations();
            for (const auto& relation : relations)
                if (relation->predecessorTaskRef() &&
                    relation->predecessorTaskRef()->targetReferenceId() == task->uniqueId())
                    follower->removeTaskRelation(relation);
        }
    }
}

// Flips the flag of the selected branch's task; without a branch or task nothing happens.
void QXWindowController::activeTask() {
    if (QXBranchNode* branch = selectedBranch())
        if (auto task = taskOf(std::static_pointer_cast<QXBranchNode>(branch->shared_from_this())))
            task->setActive(!task->active());
}

void QXWindowController::makeBranchConnection() {
    if (m_brainStorm)
        endBrainStorm();
    auto& manager = QXToolManager::sharedManager();
    // Choosing the command again while the connection tool is current puts the tool away, so the
    // action works as a switch.
    if (manager.currentTool() && manager.currentTool()->name() == "QXConnectionTool") {
        manager.discardCurrentTool();
        return;
    }
    // Two or more selected branches are joined in selection order; for fewer the tool draws the connection.
    const auto branches = selection()->allBranches();
    if (branches.size() < 2) {
        manager.activateToolNamed("QXConnectionTool", layoutContext(), platform::Event());
        return;
    }
    // The current tool finishes its work before the connections are made.
    manager.finalizeCurrentTool();
    QXSelection::Nodes connections;
    // Joins neighbours only, so n branches give n - 1 connections: A, B, C become A to B and B to
    // C. The new connections then replace the branches as the selection.
    for (size_t i = 1; i < branches.size(); ++i)
        connections.push_back(QXConnectionTool::connect(*branches[i - 1], *branches[i]));
    setSelection(QXSelection::selectionWithArray(connections));
}
