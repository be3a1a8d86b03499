// A link line as assistive applications see it.
#include "gantt/QXGanttTaskRelationCell.h"

#include "gantt/QXGanttView.h"
#include "model/QXBranchNode.h"
#include "project/QXTaskNode.h"

namespace {

std::string taskTitle(QXTaskNode* task) {
    auto* branch = task ? dynamic_cast<QXBranchNode*>(task->parentNode()) : nullptr;
    return branch ? branch->title() : std::string();
}

} // namespace

bool QXGanttTaskRelationCell::isAccessibilityCellActive() {
    QXTaskNode* successor = successorTask();
    QXTaskNode* predecessor = predecessorTask();
    return successor && predecessor && !successor->hidden() && !predecessor->hidden();
}

// The role title and the two tasks' titles, in the way a boundary names its branch.
std::optional<std::string> QXGanttTaskRelationCell::accessibilityCellTitle() {
    return accessibilityRoleTitle() + ", " + taskTitle(predecessorTask()) + ", " + taskTitle(successorTask());
}

platform::View* QXGanttTaskRelationCell::accessibilityDocumentView() const {
    return QXGanttView::viewForContext(context());
}
