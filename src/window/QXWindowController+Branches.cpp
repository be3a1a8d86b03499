/*
 * Builds the map views, ties action names to handlers, and carries out the edits that add, move
 * and remove branches, pictures, comments and connections. An insertion ends the current tool,
 * changes the node tree, lays the map out, pushes floating objects off the new cell and then
 * selects the new node. That order matters, because the later steps need the cell that the layout
 * makes. Removals work from lists taken from the selection before the tree changes, since taking
 * out one node can detach others. Moving a branch uses one set of conditions both to answer
 * whether it is possible and to do it.
 */
#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutGroupCell.h"
#include "canvas/QXToolManager.h"
#include "document/QXDocument.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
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

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

bool isMapViewKind(QXWindowController::ViewKind kind) {
    using Kind = QXWindowController::ViewKind;
    return kind == Kind::MindMap || kind == Kind::TopDown || kind == Kind::TopDownRight || kind == Kind::LeftRight ||
           kind == Kind::RightLeft || kind == Kind::Timeline;
}

std::shared_ptr<platform::View> makeMapView(QXWindowController& controller, QXWindowController::ViewKind kind) {
    // The starting frame is only a placeholder: the width and height masks let the scroll view
    // follow the size of its container.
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
    // The flag is static, so the makers, the view tools and the context provider are set up once
    // per process and a later call from any controller returns at once.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QXRegisterViewTools();
    installMediaLibraryDrops();
    for (auto kind : {ViewKind::MindMap, ViewKind::TopDown, ViewKind::TopDownRight, ViewKind::LeftRight,
                      ViewKind::RightLeft, ViewKind::Timeline})
        setViewMaker(kind, makeMapView);
    // The provider looks up the main window at each call and holds no context itself, so it
    // follows the user from window to window. It gives null when there is no main window or when
    // that window's controller is of another class.
    QXToolManager::setActiveContextProvider([]() -> QXLayoutContext* {
        auto* window = platform::Application::shared().mainWindow();
        auto* controller = window ? dynamic_cast<QXWindowController*>(window->windowController()) : nullptr;
        return controller ? controller->layoutContext() : nullptr;
    });
    (void)isMapViewKind;
}

// The handlers capture this without owning it, so none may be called once the controller is gone.
void QXWindowController::registerBranchActions() {
    // Without a sender the tag is 0, which adds next to or below the selected branch; a tag of 1
    // forces a new root branch.
    setActionHandler("addBranch:", [this](platform::UserInterfaceItem* sender) { addBranch(sender ? sender->tag() : 0); });
    setActionHandler("addSubbranch:", [this](auto*) { addSubbranch(); });
    setActionHandler("addPrebranch:", [this](auto*) { addPrebranch(); });
    setActionHandler("addRootBranch:", [this](auto*) { addRootBranch(std::nullopt); });
    setActionHandler("removeSelectedNodes:", [this](auto*) { removeSelectedNodes(); });
    setActionHandler("removeBranch:", [this](auto*) { removeBranch(); });
    setActionHandler("removeBranchSection:", [this](auto*) { removeBranchSection(); });
    setActionHandler("removePicture:", [this](auto*) { removePicture(); });
    // A missing sender counts as -1 here, which clears all icons, because 0 would name the first
    // icon in the list.
    setActionHandler("removeIcon:", [this](platform::UserInterfaceItem* sender) { removeIcon(sender ? sender->tag() : -1); });
    setActionHandler("removeComment:", [this](auto*) { removeComment(); });
    setActionHandler("removeBranchPictures:", [this](auto*) { removeBranchPictures(); });
    setActionHandler("removeFloating:", [this](auto*) { removeFloating(); });
    setActionHandler("delete:", [this](auto*) { deleteSelection(); });
}

std::shared_ptr<QXLayoutContext> QXWindowController::takeLaidOutContext(const std::string& layoutName) {
    auto* document = qxDocument();
    return document ? document->takeLaidOutContext(layoutName) : nullptr;
}

std::shared_ptr<QXLayoutContextObserver> QXWindowController::layoutContextObserver() {
    auto self = std::static_pointer_cast<QXWindowController>(shared_from_this());
    // This constructor shares ownership of the whole controller while pointing at its observer
    // base, so whoever holds the result keeps the controller alive.
    return std::shared_ptr<QXLayoutContextObserver>(self, static_cast<QXLayoutContextObserver*>(self.get()));
}

void QXWindowController::commitEditingTool() {
    QXTool* tool = QXToolManager::sharedManager().currentTool();
    // The tool manager is shared between windows, so the tool's context is compared with this
    // window's document; an edit under way in another document is left open.
    if (tool && tool->isEditing() && tool->context() && tool->context()->documentNode() == documentNode())
        tool->commitEditing();
}

void QXWindowController::commitEditing(platform::EditingCommit commit) {
    // The commit kind goes to the base class alone; the editing tool and the note editor are
    // handled in the same way whatever its value.
    platform::WindowController::commitEditing(commit);
    commitEditingTool();
    if (m_textNoteEditor)
        m_textNoteEditor->documentWillSave();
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

// Lays the map out at once after an insertion: a new main branch takes its side of the centre while it is still
// empty, whatever the keys typed before the next frame, so the same keys always build the same map.
void settle(QXLayoutContext* context) {
    if (context)
        context->performLayoutIfNeeded();
}

// A cell's rectangle on the canvas: the space of the floating layer, in which a floating object's offset moves it.
platform::Rect canvasRectOf(QXLayoutCell* cell) {
    return cell->convertRectToCell(cell->bounds(), nullptr);
}

// The union of the branch cells that meet the rectangle (canvas space); empty for none. Only the branch groups whose
// frames meet it are searched, so the cost follows the branches near it, not the map's size.
platform::Rect branchesMeeting(QXLayoutContext& context, const platform::Rect& rect) {
    platform::Rect met;
    std::vector<QXLayoutCell*> pending;
    if (auto* layer = context.branchLayer())
        pending.push_back(layer);
    // Depth-first walk with its own stack. A cell that misses the rectangle is dropped with
    // everything below it, which is right only while the bounds of a group enclose its subcells.
    while (!pending.empty()) {
        QXLayoutCell* cell = pending.back();
        pending.pop_back();
        if (!canvasRectOf(cell).intersects(rect))
            continue;
        // The branch's own cell is tested apart from its group, because the group also spans the
        // subbranches and may meet the rectangle where the branch itself does not.
        if (auto* group = dynamic_cast<QXBranchGroupCell*>(cell))
            if (auto* branch = group->branchCell(); branch && branch->isVisible())
                if (const platform::Rect frame = canvasRectOf(branch); frame.intersects(rect))
                    met = met.united(frame);
        if (auto* group = dynamic_cast<QXLayoutGroupCell*>(cell))
            for (const auto& subcell : group->cells())
                pending.push_back(subcell.get());
    }
    return met;
}

constexpr double FloatingGap = 8;

// How far a floating object's rectangle moves along y, upwards (direction 1) or downwards (-1), to stand clear of
// every branch by the gap; nothing when a few steps past the branches in the way find no room.
std::optional<double> clearShift(QXLayoutContext& context, const platform::Rect& rect, int direction) {
    // The shift is a total, measured from the original rectangle at every step and not added up.
    // With the rectangle at y 10 to 30 and a branch at 20 to 50, going up gives 50 + 8 - 10 = 48,
    // so it ends at 58 to 78; going down gives 20 - 8 - 30 = -18, so it ends at -8 to 12. The next
    // step tests the new place, where another branch may be in the way.
    double shift = 0;
    for (int step = 0; step < 16; ++step) {
        const platform::Rect met =
            branchesMeeting(context, rect.offsetBy(0, shift).insetBy(-FloatingGap, -FloatingGap));
        if (met.isEmpty())
            return shift;
        shift = direction > 0 ? met.maxY() + FloatingGap - rect.minY() : met.minY() - FloatingGap - rect.maxY();
    }
    return std::nullopt;
}

// A new branch never lands on a floating picture or comment: one it would cover moves out of its way, up or down,
// whichever is nearer, to where it meets no branch. The move belongs to the insertion's undo step.
void moveFloatingsAside(QXLayoutContext* context, QXBranchNode* branch) {
    // Needs the branch's cell, so callers lay the map out first; without a context, a cell or a
    // floating layer nothing moves.
    auto* cell = context ? context->branchCellForNode(branch) : nullptr;
    auto* layer = context ? context->floatingLayer() : nullptr;
    if (!cell || !layer)
        return;
    const platform::Rect covered = canvasRectOf(cell).insetBy(-FloatingGap, -FloatingGap);
    bool moved = false;
    // The loop runs over a copy of the cell list, so a change to the layer while styles are
    // written cannot upset it.
    for (const auto& floating : std::vector(layer->cells())) {
        if (!floating->isVisible())
            continue;
        const platform::Rect rect = canvasRectOf(floating.get());
        // The style is looked up only for an object that meets the covered area; for the others it
        // stays null and they are skipped.
        auto style = rect.intersects(covered) ? context->styleForNode(floating->node()) : nullptr;
        if (!style)
            continue;
        // Up is positive and down negative, so the sign of down is turned before the lengths are
        // compared: 48 up against -18 down picks -18, and a tie goes down. With room on one side
        // only, that side is taken.
        const auto up = clearShift(*context, rect, 1), down = clearShift(*context, rect, -1);
        // Without room among the branches, at least off the new one.
        const double shift = up && down ? (*up < -*down ? *up : *down)
                             : up       ? *up
                             : down     ? *down
                             : covered.maxY() - rect.minY() < rect.maxY() - covered.minY()
                                 ? covered.maxY() - rect.minY()
                                 : covered.minY() - rect.maxY();
        // The shift is added to the offset already stored, so the object keeps its x position and
        // moves along y alone.
        platform::Point offset = style->floatingTargetOffset();
        offset.y += shift;
        style->setFloatingTargetOffset(offset);
        moved = true;
    }
    if (moved)
        settle(context);
}

void expand(QXLayoutContext* context, QXBranchNode* branch) {
    // The flag is written only when it is set, so a branch that is already open gets no change to
    // its style.
    if (auto style = context ? context->styleForNode(branch) : branch->style(); style && style->branchCollapsed())
        style->setBranchCollapsed(false);
}

} // namespace

// Each axis is decided by itself, so a point close to the middle of an edge still goes to a
// corner. Between 0 and 100, a value of 30 gives 30 < 70 and the low edge, while 80 gives 80 < 20,
// which fails, and the high edge. The comparison is rounded to float, but the edge is returned at
// full precision.
platform::Point QXWindowController::nearestCorner(const platform::Rect& rect, platform::Point point) {
    auto nearer = [](double value, double low, double high) {
        const auto v = float(value), l = float(low), h = float(high);
        return v - l < h - v ? low : high;
    };
    return {nearer(point.x, rect.minX(), rect.maxX()), nearer(point.y, rect.minY(), rect.maxY())};
}

void QXWindowController::addRootBranch(std::optional<platform::Point> canvasPoint) {
    QXToolManager::sharedManager().finalizeCurrentTool();
    auto* node = documentNode();
    if (!node)
        return;
    QXLayoutContext* context = layoutContext();
    platform::Point point;
    // A point passed in is used as it is; only the centre of the visible part, taken when no point
    // is given, is moved off the existing roots.
    if (canvasPoint) {
        point = *canvasPoint;
    } else if (auto* map = context ? dynamic_cast<QXMindMapView*>(context->view()) : nullptr) {
        const platform::Rect visible = map->visibleRect();
        point = context->convertPointToCell({visible.midX(), visible.midY()}, nullptr);
        // Out of the root branches, onto the nearest corner of their bounds (edges compared in single precision,
        // a tie going to the larger coordinate).
        platform::Rect roots;
        // Only the cells of the roots count, not the branches below them, and a root that has no
        // cell yet is left out.
        for (const auto& root : node->rootBranches())
            if (auto* cell = context->branchCellForNode(root.get()))
                roots = roots.united(context->convertRectToCell(
                    context->convertRectFromCell(cell->bounds(), cell), nullptr));
        // Growing the union by 20 on every side puts the corner that may be chosen 20 units out
        // from the roots along both axes.
        roots = roots.insetBy(-20, -20);
        if (!roots.isEmpty() && roots.contains(point))
            point = nearestCorner(roots, point);
    }
    auto branch = std::make_shared<QXBranchNode>();
    node->addRootBranch(branch);
    // The position is floored to whole units, also below zero: (120.7, -3.2) becomes (120, -4).
    if (auto style = context ? context->styleForNode(branch.get()) : branch->style())
        style->setBranchParentOffset({std::floor(point.x), std::floor(point.y)});
    // The layout has to come first, because moveFloatingsAside looks up the cell of the new branch
    // and does nothing without one.
    settle(context);
    moveFloatingsAside(context, branch.get());
    setSelection(QXSelection::selectionWithNode(branch));
}

void QXWindowController::addBranch(int64_t tag) {
    QXToolManager::sharedManager().finalizeCurrentTool();
    auto* node = documentNode();
    if (!node)
        return;
    // This test also protects the code below: once there is a root branch,
    // lastSelectedOrRootBranch has something to return and selected is not null.
    if (node->rootBranches().empty() || tag == 1) {
        addRootBranch(std::nullopt);
        return;
    }
    auto selected = lastSelectedOrRootBranch(*this);
    auto branch = std::make_shared<QXBranchNode>();
    // A branch with a parent gets the new one as its next sibling: selected at index 2, the new
    // one goes in at 3. A root has no parent to hold a sibling, so the new branch becomes its
    // child, and the root is opened first so that the child shows.
    if (QXBranchNode* parent = selected->parentBranch()) {
        const auto& siblings = parent->branches();
        const auto index = int64_t(std::find(siblings.begin(), siblings.end(), selected) - siblings.begin());
        parent->insertBranchAtIndex(branch, index + 1);
    } else {
        expand(layoutContext(), selected.get());
        selected->insertBranchAtIndex(branch, -1);
    }
    settle(layoutContext());
    moveFloatingsAside(layoutContext(), branch.get());
    setSelection(QXSelection::selectionWithNode(branch));
}

void QXWindowController::addSubbranch() {
    QXToolManager::sharedManager().finalizeCurrentTool();
    auto selected = lastSelectedOrRootBranch(*this);
    // Null means that there is no selected branch and no root to fall back on. Where addBranch
    // would then make a root, this only beeps.
    if (!selected) {
        platform::Application::shared().beep();
        return;
    }
    auto branch = std::make_shared<QXBranchNode>();
    selected->insertBranchAtIndex(branch, -1);
    expand(layoutContext(), selected.get());
    // Selected at once, its cell laid out: the keys typed next name it, however soon they come.
    settle(layoutContext());
    moveFloatingsAside(layoutContext(), branch.get());
    setSelection(QXSelection::selectionWithNode(branch));
}

// Puts a new branch in the place of the selected one and hangs the selected one below it: A, B, C
// with B selected becomes A, new, C with B under new. A root has no parent to insert into, so it
// beeps.
void QXWindowController::addPrebranch() {
    QXToolManager::sharedManager().finalizeCurrentTool();
    auto selected = lastSelectedOrRootBranch(*this);
    QXBranchNode* parent = selected ? selected->parentBranch() : nullptr;
    if (!parent) {
        platform::Application::shared().beep();
        return;
    }
    const auto& siblings = parent->branches();
    // The list is the parent's own, not a copy, so the index must be read before the branch is
    // taken out of it.
    const auto index = int64_t(std::find(siblings.begin(), siblings.end(), selected) - siblings.begin());
    auto branch = std::make_shared<QXBranchNode>();
    // The shared pointer in selected keeps the branch and what hangs below it alive between its
    // removal here and its insertion under the new branch.
    parent->removeBranch(selected);
    parent->insertBranchAtIndex(branch, index);
    branch->insertBranchAtIndex(selected, -1);
    expand(layoutContext(), branch.get());
    settle(layoutContext());
    moveFloatingsAside(layoutContext(), branch.get());
    setSelection(QXSelection::selectionWithNode(branch));
}

// With perform false this only answers whether the move is possible; with true it also makes it.
// Both use the same conditions, so the answer cannot differ from what the command does. It needs
// exactly one selected branch, which must have a parent, and one of the five listed layouts; the
// timeline is not among them.
bool QXWindowController::moveMapSelection(const std::string& action, bool perform) {
    const bool map = m_documentLayout == QXLayoutMindMap || m_documentLayout == QXLayoutTopDown ||
                     m_documentLayout == QXLayoutLeftRight || m_documentLayout == QXLayoutTopDownRight ||
                     m_documentLayout == QXLayoutRightLeft;
    auto* context = map ? layoutContext() : nullptr;
    const auto branches = context ? selection()->allBranches() : std::vector<std::shared_ptr<QXBranchNode>>{};
    if (branches.size() != 1 || !branches.front()->parentBranch())
        return false;
    auto branch = branches.front();
    auto parent = std::static_pointer_cast<QXBranchNode>(branch->parentBranch()->shared_from_this());
    // This is a copy on purpose: the changes below still look up the previous sibling by its old
    // index after the branch has left the parent's list.
    const auto siblings = parent->branches();
    const auto n = int64_t(siblings.size());
    const auto i = int64_t(std::find(siblings.begin(), siblings.end(), branch) - siblings.begin());
    auto side = [&](QXBranchNode* node) {
        auto* group = context->branchGroupCellForNode(node);
        return group ? group->layoutType() : 0;
    };
    // Neighbours in the list may stand on different sides of the centre, and trading places with
    // one of those would not be a step up or down on the canvas. An index off either end, -1 for
    // the first branch or n for the last, is refused as well.
    auto besideOnItsSide = [&](int64_t k) {
        return k >= 0 && k < n && side(siblings[size_t(k)].get()) == side(branch.get());
    };
    std::function<void()> change;
    // The side of the centre a main branch shows on after the change, stored: a branch taken out and put back would
    // otherwise be dealt one anew.
    int32_t keptSide = 0;
    if ((action == "moveItemUp:" || action == "moveItemDown:") &&
        besideOnItsSide(action == "moveItemUp:" ? i - 1 : i + 1)) {
        // The target index counts in the list without the branch. In A, B, C with B at 1, moving
        // down leaves A, C and index 2 puts B last, while moving up uses index 0 and puts it
        // first.
        change = [&] {
            keptSide = side(branch.get());
            parent->removeBranch(branch);
            parent->insertBranchAtIndex(branch, action == "moveItemUp:" ? i - 1 : i + 1);
        };
    } else if (action == "indentItem:" && besideOnItsSide(i - 1)) {
        // The branch becomes a child of the sibling before it, which is opened so that the moved
        // branch does not vanish into a collapsed one. No side is kept here, since the branch now
        // goes with its new parent.
        change = [&] {
            auto previous = siblings[size_t(i - 1)];
            parent->removeBranch(branch);
            expand(context, previous.get());
            previous->insertBranchAtIndex(branch, -1);
        };
    } else if (action == "outdentItem:" && parent->parentBranch()) {
        // The branch lands right after its old parent, at k + 1, and takes over the side that
        // parent shows on. Both values are read before the tree changes.
        change = [&] {
            auto* grand = parent->parentBranch();
            const auto& uncles = grand->branches();
            const auto k = int64_t(std::find(uncles.begin(), uncles.end(), parent) - uncles.begin());
            keptSide = side(parent.get());
            parent->removeBranch(branch);
            grand->insertBranchAtIndex(branch, k + 1);
        };
    }
    // The closure refers to local variables, so it has to run before this method returns and must
    // not be stored.
    if (!change || !perform)
        return bool(change);
    QXToolManager::sharedManager().finalizeCurrentTool();
    change();
    settle(context);
    // Only a main branch of the mind map keeps a stored side.
    if (auto* group = keptSide ? context->branchGroupCellForNode(branch.get()) : nullptr) {
        // The side is set on the group cell found after the first layout, when the branch is in
        // its new place, and a second layout then applies it.
        group->setLayoutType(keptSide);
        settle(context);
    }
    setSelection(QXSelection::selectionWithNode(branch));
    return true;
}

void QXWindowController::removeBranch() {
    auto branches = selection()->allBranches();
    if (branches.empty())
        return;
    // The node to select afterwards is noted now, while the branch still has its parent, and is
    // held by a strong pointer through the removals.
    QXBranchNode* top = selectedBranch();
    std::shared_ptr<QXNode> parent = top && top->parentNode() ? top->parentNode()->shared_from_this() : nullptr;
    QXToolManager::sharedManager().finalizeCurrentTool();
    auto* node = documentNode();
    if (!node)
        return;
    // Roots go in a pass of their own. Selected branches that hung below them then have no
    // document any more, and the second pass leaves them alone.
    for (const auto& branch : branches)
        if (branch->level() == 0 && branch->parentNode() == node)
            node->removeRootBranch(branch);
    for (const auto& branch : branches) {
        // Gone with an ancestor removed before it.
        if (branch->level() == 0 || !branch->documentNode())
            continue;
        if (QXBranchNode* owner = branch->parentBranch())
            owner->removeBranch(branch);
    }
    // If the parent was itself among the removed branches it has no document, and the selection is
    // not changed here.
    if (parent && parent->documentNode())
        setSelection(QXSelection::selectionWithNode(parent));
}

// Dissolves one level: the children take the place of the branch, which is then removed. With A,
// B, C under the parent and x, y under B, the index is 1, so x goes to 1 and y to 2, giving A, x,
// y, B, C; taking out B leaves A, x, y, C. A root or a branch without children beeps.
void QXWindowController::removeBranchSection() {
    QXBranchNode* branch = selectedBranch();
    QXBranchNode* parent = branch ? branch->parentBranch() : nullptr;
    const int64_t index = parent ? branch->siblingIndex() : -1;
    if (!branch || branch->branches().empty() || !parent || index < 0) {
        platform::Application::shared().beep();
        return;
    }
    auto section = std::static_pointer_cast<QXBranchNode>(branch->shared_from_this());
    // A copy, because the loop empties the branch's own list as it goes.
    const auto children = branch->branches();
    int64_t at = index;
    for (const auto& child : children) {
        branch->removeBranch(child);
        parent->insertBranchAtIndex(child, at++);
    }
    // removeBranch works on the selection, so the emptied branch has to be selected before the
    // call.
    setSelection(QXSelection::selectionWithNode(section));
    removeBranch();
}

void QXWindowController::removePicture() {
    QXBranchNode* branch = selectedBranch();
    if (!branch || !branch->picture()) {
        platform::Application::shared().beep();
        return;
    }
    branch->removePicture();
    setSelection(QXSelection::selectionWithNode(branch->shared_from_this()));
}

void QXWindowController::removeIcon(int64_t tag) {
    QXBranchNode* branch = selectedBranch();
    if (!branch)
        return;
    if (tag == -1) {
        branch->setIcons({});
    } else {
        // A tag outside the icon list names no icon.
        if (tag < 0 || tag >= int64_t(branch->icons().size())) {
            platform::Application::shared().beep();
            return;
        }
        // The name is copied, because removeIcon changes the list that it comes from.
        const std::string name = branch->icons()[size_t(tag)];
        branch->removeIcon(name);
    }
    setSelection(QXSelection::selectionWithNode(branch->shared_from_this()));
}

void QXWindowController::removeComment() {
    // The last selected node must itself be a branch; a selected comment does not lead to the
    // branch that holds it.
    auto* branch = dynamic_cast<QXBranchNode*>(selection()->lastNode().get());
    if (!branch || !branch->comment()) {
        platform::Application::shared().beep();
        return;
    }
    branch->removeComment();
}

void QXWindowController::removeBranchPictures() {
    // The owners are gathered before any picture goes and are kept alive by shared pointers. A
    // picture counts only if its parent is a branch that names it as its own picture.
    std::vector<std::shared_ptr<QXBranchNode>> owners;
    for (const auto& picture : selection()->allPictures())
        if (auto* branch = dynamic_cast<QXBranchNode*>(picture->parentNode()); branch && branch->picture() == picture)
            owners.push_back(std::static_pointer_cast<QXBranchNode>(branch->shared_from_this()));
    for (const auto& branch : owners)
        branch->removePicture();
}

void QXWindowController::removeFloating() {
    auto* node = documentNode();
    if (!node)
        return;
    auto current = selection();
    // The three lists are taken as copies before the first removal, so no removal can change what
    // is still to be done.
    const auto pictures = current->allFloatingPictures();
    const auto comments = current->allFloatingComments();
    const auto connections = current->allBranchConnections();
    for (const auto& picture : pictures)
        node->removeFloatingNode(picture);
    for (const auto& comment : comments)
        node->removeFloatingNode(comment);
    // A connection is kept as a reference by the branch that is its parent, not by the document,
    // so it has to be removed there.
    for (const auto& connection : connections)
        if (auto* owner = dynamic_cast<QXBranchNode*>(connection->parentNode()))
            owner->removeReference(std::static_pointer_cast<QXReferenceNode>(connection));
}

// Pictures and connections are reached through the branches that own them, so they go while those
// branches are still in place, and the branches go last.
void QXWindowController::removeSelectedNodes() {
    removeBranchPictures();
    removeFloating();
    removeBranch();
}

void QXWindowController::deleteSelection() {
    removeSelectedNodes();
    // Drops the parent that removeBranch may have left selected.
    setSelection(nullptr);
}
