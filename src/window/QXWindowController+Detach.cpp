/*
 * Loosens selected pictures, branches and floating nodes from what they hang on. A picture or
 * branch stays in the same document, as a floating picture or a further root branch, while a
 * separate operation moves the selected branches into a new document window by cut and paste.
 * Where a node needs a new offset, it is worked out from cell bounds in canvas coordinates, which
 * come from the layout context and count as zero without one.
 */
#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "document/QXDocument.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/ui/Application.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Window.h"
#include "window/QXWindowController.h"

#include <cmath>

namespace {

// The bounds of a branch's cell on the canvas; a zero rectangle without a cell.
platform::Rect canvasBoundsOf(QXLayoutContext* context, QXBranchNode* branch) {
    QXBranchCell* cell = context && branch ? context->branchCellForNode(branch) : nullptr;
    if (!cell)
        return {};
    return context->convertRectToCell(context->convertRectFromCell(cell->bounds(), cell), nullptr);
}

} // namespace

void QXWindowController::detachPicture() {
    QXBranchNode* branch = selectedBranch();
    auto* document = documentNode();
    if (!branch || !branch->picture() || !document) {
        platform::Application::shared().beep();
        return;
    }
    // Taken before removePicture, because the branch is asked for its picture while it still has
    // it. The branch then becomes the floating target, a tie that detachFloatingNode can cut
    // later.
    auto picture = branch->picture();
    branch->removePicture();
    picture->setFloatingTargetNode(branch);
    document->addPicture(picture);
    setSelection(QXSelection::selectionWithNode(picture));
}

// Turns the selected branch into a root branch of the same document. A branch without a parent
// gets the beep, as there is nothing to detach it from.
void QXWindowController::detachBranch() {
    QXBranchNode* selected = selectedBranch();
    auto* document = documentNode();
    QXBranchNode* parent = selected ? selected->parentBranch() : nullptr;
    if (!parent || !document) {
        platform::Application::shared().beep();
        return;
    }
    // This shared pointer keeps the branch alive between leaving its parent and joining the
    // document.
    auto branch = std::static_pointer_cast<QXBranchNode>(selected->shared_from_this());
    parent->removeBranch(branch);
    // The branch keeps its icons: they are the user's content.
    auto previous = document->rootBranches().empty() ? nullptr : document->rootBranches().back();
    document->addRootBranch(branch);
    auto* context = layoutContext();
    auto style = context ? context->styleForNode(branch.get()) : branch->style();
    if (style)
        style->setBranchCollapsed(false);
    // The bounds read below must reflect the new root branch and its expanded state, so pending
    // layout runs first.
    if (context)
        context->performLayoutIfNeeded();
    const platform::Rect before = canvasBoundsOf(context, previous.get());
    const platform::Rect detached = canvasBoundsOf(context, branch.get());
    // Centres the branch on the middle of the previously last root branch and leaves a gap of 100
    // above it. With a middle of 200.3, a top of 50 and a detached height of 40, the offset is
    // {201, -70}. With both rectangles zero it is {0, -100}.
    const double x = std::ceil(before.midX());
    const double y = std::ceil(before.minY() - 100 - detached.height() / 2);
    if (auto cellStyle = context ? context->styleForNode(branch.get()) : branch->style())
        cellStyle->setBranchParentOffset({x, y});
    setSelection(QXSelection::selectionWithNode(branch));
}

void QXWindowController::detachBranchAsDocument() {
    auto* context = layoutContext();
    if (!context || !context->selection() || context->selection()->allBranches().empty())
        return;
    auto* source = documentNode();
    platform::Error error;
    auto document = QXDocument::withType(QXPlexmoraDocumentType, &error);
    if (!document || !source)
        return;
    // Scale and layout come from the source window. The new document already exists here, so a
    // failure to create it returns before anything is cut.
    const int32_t scale = source->timeScaleType();
    const int layout = m_documentLayout;
    cut();
    auto node = document->documentNode();
    // Undo stays off in the new document until the paste is done, so filling it is not recorded as
    // a user's step.
    node->disableUndo();
    platform::DocumentController::sharedDocumentController().addDocument(document);
    document->makeWindowControllers();
    document->showWindows();
    node->setTimeScaleTypeWithoutCreatingPMEngine(scale);
    QXWindowController* controller = nullptr;
    for (const auto& each : document->windowControllers())
        if ((controller = dynamic_cast<QXWindowController*>(each.get())))
            break;
    if (controller) {
        controller->setDocumentLayout(layout);
        controller->setSelection(nullptr);
        controller->paste(0);
        if (controller->isWindowLoaded())
            controller->window()->setTitle(controller->windowTitleForDocumentDisplayName(document->displayName()));
    }
    node->enableUndo();
}

void QXWindowController::detachFloatingNode() {
    auto* context = layoutContext();
    auto current = selection();
    auto nodes = current->allFloatingPictures();
    auto comments = current->allFloatingComments();
    nodes.insert(nodes.end(), comments.begin(), comments.end());
    for (const auto& node : nodes) {
        auto* reference = dynamic_cast<QXReferenceNode*>(node.get());
        QXNode* target = reference ? reference->floatingTargetNode() : nullptr;
        if (!target)
            continue;
        // The stored offset is relative to the target's centre, so adding the centre makes it a
        // canvas position: {30, -10} from a centre of {200, 100} becomes {230, 90}. A target that
        // is not a branch gives a zero rectangle, which leaves the offset as it was.
        const platform::Rect bounds = canvasBoundsOf(context, dynamic_cast<QXBranchNode*>(target));
        const platform::Point centre{bounds.midX(), bounds.midY()};
        if (auto style = context ? context->styleForNode(node.get()) : node->style()) {
            const platform::Point offset = style->floatingTargetOffset();
            style->setFloatingTargetOffset({offset.x + centre.x, offset.y + centre.y});
        }
        reference->setFloatingTargetNode(nullptr);
    }
}
