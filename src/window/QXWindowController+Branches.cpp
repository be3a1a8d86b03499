#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UserInterfaceItem.h"
#include "platform/ui/Window.h"
#include "views/QXMindMapView.h"
#include "views/QXScalingScrollView.h"
#include "views/QXViewsTools.h"
#include "window/QXWindowController.h"

#include <cmath>

namespace {

bool isMapViewKind(QXWindowController::ViewKind kind) {
    using Kind = QXWindowController::ViewKind;
    return kind == Kind::MindMap || kind == Kind::TopDown || kind == Kind::TopDownRight || kind == Kind::LeftRight ||
           kind == Kind::RightLeft || kind == Kind::Timeline;
}

std::shared_ptr<platform::View> makeMapView(QXWindowController& controller, QXWindowController::ViewKind kind) {
    auto scroll = std::make_shared<QXScalingScrollView>(platform::Rect{0, 0, 100, 100});
    scroll->setAutoresizingMask(platform::View::WidthSizable | platform::View::HeightSizable);
    auto map = std::make_shared<QXMindMapView>(&controller);
    map->setLayoutName(QXWindowController::layoutNameForViewKind(kind));
    scroll->setDocumentView(map);
    map->attachToController();
    return scroll;
}

} // namespace

void QXWindowController::registerMapViewMakers() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QXRegisterViewTools();
    for (auto kind : {ViewKind::MindMap, ViewKind::TopDown, ViewKind::TopDownRight, ViewKind::LeftRight,
                      ViewKind::RightLeft, ViewKind::Timeline})
        setViewMaker(kind, makeMapView);
    QXToolManager::setActiveContextProvider([]() -> QXLayoutContext* {
        auto* window = platform::Application::shared().mainWindow();
        auto* controller = window ? dynamic_cast<QXWindowController*>(window->windowController()) : nullptr;
        return controller ? controller->layoutContext() : nullptr;
    });
    (void)isMapViewKind;
}

void QXWindowController::registerBranchActions() {
    setActionHandler("addBranch:", [this](platform::UserInterfaceItem* sender) { addBranch(sender ? sender->tag() : 0); });
    setActionHandler("addSubbranch:", [this](auto*) { addSubbranch(); });
    setActionHandler("addPrebranch:", [this](auto*) { addPrebranch(); });
    setActionHandler("addRootBranch:", [this](auto*) { addRootBranch(std::nullopt); });
    setActionHandler("removeSelectedNodes:", [this](auto*) { removeSelectedNodes(); });
    setActionHandler("addComment:", [this](auto*) { addComment(); });
}

std::shared_ptr<QXLayoutContextObserver> QXWindowController::layoutContextObserver() {
    auto self = std::static_pointer_cast<QXWindowController>(shared_from_this());
    return std::shared_ptr<QXLayoutContextObserver>(self, static_cast<QXLayoutContextObserver*>(self.get()));
}

void QXWindowController::commitEditingTool() {
    QXTool* tool = QXToolManager::sharedManager().currentTool();
    if (tool && tool->isEditing() && tool->context() && tool->context()->documentNode() == documentNode())
        tool->commitEditing();
}

namespace {

// The last selected branch, else the last root branch; null when the document has none.
std::shared_ptr<QXBranchNode> lastSelectedOrRootBranch(QXWindowController& controller) {
    auto branches = controller.selection()->allBranches();
    if (!branches.empty())
        return branches.back();
    auto* node = controller.documentNode();
    return node && !node->rootBranches().empty() ? node->rootBranches().back() : nullptr;
}

void expand(QXLayoutContext* context, QXBranchNode* branch) {
    if (auto style = context ? context->styleForNode(branch) : branch->style(); style && style->branchCollapsed())
        style->setBranchCollapsed(false);
}

} // namespace

void QXWindowController::addRootBranch(std::optional<platform::Point> canvasPoint) {
    QXToolManager::sharedManager().finalizeCurrentTool();
    auto* node = documentNode();
    if (!node)
        return;
    QXLayoutContext* context = layoutContext();
    platform::Point point;
    if (canvasPoint) {
        point = *canvasPoint;
    } else if (auto* map = context ? dynamic_cast<QXMindMapView*>(context->view()) : nullptr) {
        const platform::Rect visible = map->visibleRect();
        point = context->convertPointToCell({visible.midX(), visible.midY()}, nullptr);
        // Out of the root branches, onto the nearer edge of their bounds.
        platform::Rect roots;
        for (const auto& root : node->rootBranches())
            if (auto* cell = context->branchCellForNode(root.get()))
                roots = roots.united(context->convertRectToCell(
                    context->convertRectFromCell(cell->bounds(), cell), nullptr));
        roots = roots.insetBy(-20, -20);
        if (!roots.isEmpty() && roots.contains(point)) {
            const double left = point.x - roots.minX(), right = roots.maxX() - point.x;
            const double bottom = point.y - roots.minY(), top = roots.maxY() - point.y;
            const double nearest = std::min({left, right, bottom, top});
            if (nearest == left)
                point.x = roots.minX();
            else if (nearest == right)
                point.x = roots.maxX();
            else if (nearest == bottom)
                point.y = roots.minY();
            else
                point.y = roots.maxY();
        }
    }
    auto branch = std::make_shared<QXBranchNode>();
    node->addRootBranch(branch);
    if (auto style = context ? context->styleForNode(branch.get()) : branch->style())
        style->setBranchParentOffset({std::floor(point.x), std::floor(point.y)});
    setSelection(QXSelection::selectionWithNode(branch));
}

void QXWindowController::addBranch(int64_t tag) {
    QXToolManager::sharedManager().finalizeCurrentTool();
    auto* node = documentNode();
    if (!node)
        return;
    if (node->rootBranches().empty() || tag == 1) {
        addRootBranch(std::nullopt);
        return;
    }
    auto selected = lastSelectedOrRootBranch(*this);
    auto branch = std::make_shared<QXBranchNode>();
    if (QXBranchNode* parent = selected->parentBranch()) {
        const auto& siblings = parent->branches();
        const auto index = int64_t(std::find(siblings.begin(), siblings.end(), selected) - siblings.begin());
        parent->insertBranchAtIndex(branch, index + 1);
    } else {
        expand(layoutContext(), selected.get());
        selected->insertBranchAtIndex(branch, -1);
    }
    setSelection(QXSelection::selectionWithNode(branch));
}

void QXWindowController::addSubbranch() {
    QXToolManager::sharedManager().finalizeCurrentTool();
    auto selected = lastSelectedOrRootBranch(*this);
    if (!selected) {
        platform::Application::shared().beep();
        return;
    }
    auto branch = std::make_shared<QXBranchNode>();
    selected->insertBranchAtIndex(branch, -1);
    expand(layoutContext(), selected.get());
    std::weak_ptr<QXBranchNode> weak = branch;
    platform::RunLoop::main().performAfterDelay(
        this,
        [this, weak] {
            if (auto added = weak.lock(); added && added->parentBranch())
                setSelection(QXSelection::selectionWithNode(added));
        },
        0);
}

void QXWindowController::addPrebranch() {
    QXToolManager::sharedManager().finalizeCurrentTool();
    auto selected = lastSelectedOrRootBranch(*this);
    QXBranchNode* parent = selected ? selected->parentBranch() : nullptr;
    if (!parent) {
        platform::Application::shared().beep();
        return;
    }
    const auto& siblings = parent->branches();
    const auto index = int64_t(std::find(siblings.begin(), siblings.end(), selected) - siblings.begin());
    auto branch = std::make_shared<QXBranchNode>();
    parent->removeBranch(selected);
    parent->insertBranchAtIndex(branch, index);
    branch->insertBranchAtIndex(selected, -1);
    expand(layoutContext(), branch.get());
    setSelection(QXSelection::selectionWithNode(branch));
}

void QXWindowController::removeSelectedNodes() {
    QXToolManager::sharedManager().finalizeCurrentTool();
    auto* node = documentNode();
    if (!node)
        return;
    auto current = selection();
    for (const auto& picture : current->allPictures())
        if (auto* branch = dynamic_cast<QXBranchNode*>(picture->parentNode()); branch && branch->picture() == picture)
            branch->removePicture();
    for (const auto& floating : current->allFloatingPictures())
        node->removeFloatingNode(floating);
    for (const auto& floating : current->allFloatingComments())
        node->removeFloatingNode(floating);
    for (const auto& branch : current->allBranches()) {
        if (QXBranchNode* parent = branch->parentBranch())
            parent->removeBranch(branch);
        else if (branch->parentNode() == node)
            node->removeRootBranch(branch);
    }
    setSelection(nullptr);
}

void QXWindowController::addComment() {
    auto branches = selection()->allBranches();
    QXLayoutContext* context = layoutContext();
    if (branches.empty() || !context)
        return;
    QXToolManager::sharedManager().finalizeCurrentTool();
    const auto& branch = branches.back();
    auto comment = branch->comment() ? branch->comment() : branch->addComment();
    QXTool* tool = QXToolManager::sharedManager().activateToolNamed("QXYellowNoteTool", comment, context, platform::Event());
    if (auto* text = tool ? tool->textView() : nullptr) {
        text->selectAll();
        if (auto* window = text->window())
            window->makeFirstResponder(text);
    }
}

void QXWindowController::currentToolDiscardedWithKeyCode(int /*keyCode*/) {
    // Brainstorming goes on with the next branch after Return and ends after Escape; without a brainstorm
    // session the key means nothing here.
}
