// A task bar as assistive applications see it.
#include "gantt/QXGanttTaskBarCell.h"

#include "gantt/QXGanttView.h"
#include "model/QXBranchNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "project/QXTaskNode.h"

namespace {
const char* const AccessibilityTable = "Accessibility";
}

// A cell without a task counts as active; a hidden task makes it inactive.
bool QXGanttTaskBarCell::isAccessibilityCellActive() {
    QXTaskNode* taskNode = task();
    return !(taskNode && taskNode->hidden());
}

// Without a branch the title is an empty string, not a missing value.
std::optional<std::string> QXGanttTaskBarCell::accessibilityCellTitle() {
    auto* branch = dynamic_cast<QXBranchNode*>(node());
    return branch ? branch->title() : std::string();
}

// The critical prefix needs both a critical task and the cell's setting to show it. Summary is
// tested before milestone, so a task that is both is announced as a summary.
std::string QXGanttTaskBarCell::accessibilityRoleTitle() {
    QXTaskNode* taskNode = task();
    std::string prefix;
    if (taskNode && taskNode->isCritical() && showCritical())
        prefix = platform::Bundle::main().localizedString("Critical", "", AccessibilityTable);
    const char* kind = "Task";
    if (taskNode && taskNode->isSummary())
        kind = "Summary Task";
    else if (taskNode && taskNode->isMilestone())
        kind = "Milestone";
    return prefix + " " + platform::localizedString(kind, AccessibilityTable);
}

platform::View* QXGanttTaskBarCell::accessibilityDocumentView() const {
    return QXGanttView::viewForContext(context());
}

// The bar's frame is relative to its cell, so it is moved to its row in the chart and from there
// to the screen. A cell that is in no row gives an empty rectangle.
platform::Rect QXGanttTaskBarCell::accessibilityScreenFrame() {
    QXGanttView* view = QXGanttView::viewForContext(context());
    if (!view)
        platform::assertionFailure("unexpected document view");
    const int64_t row = view->rowForCell(this);
    if (row < 0)
        return {};
    return view->convertRectToScreen(view->convertBoundsForRow(taskFrame(), row));
}
