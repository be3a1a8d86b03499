/*
 * Carries out the outline's structural edits: indenting, outdenting, moving, deleting and dropping
 * branches, along with the mouse and key handling that triggers them. Rows are turned into
 * branches first, and a command gives up when no branch comes back. Tree changes run between
 * lockReload and unlockReload, and a branch is held by a shared pointer while it is out of the
 * tree. The selection is set through the window controller, either at once or from the main run
 * loop. Drags travel as plain text, which is resolved back into branches against the open
 * documents both when a drop is validated and when it is accepted.
 */
#include "views/QXOutlineMapView.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "views/QXOutlinePopUpCell.h"
#include "views/QXWindowControlling.h"
#include "utilities/QXQuickViewController.h"

#include <algorithm>
#include <cctype>
#include <map>

using platform::Event;
using platform::PropertyValue;

namespace {

// The children list a branch sits in: its parent branch's subbranches, or the document's root branches.
const std::vector<std::shared_ptr<QXBranchNode>>* siblingsOf(QXBranchNode* branch) {
    // The parent branch is tried first because a nested branch belongs to a document as well; the
    // root list is right only when the document itself is the direct parent. A branch in neither
    // place gets null, which callers must test.
    if (auto* parent = branch->parentBranch())
        return &parent->branches();
    if (auto* document = branch->documentNode(); document && branch->parentNode() == document)
        return &document->rootBranches();
    return nullptr;
}

// Compares by identity, not by title or content. The result is -1 when the branch is not in the
// list, so callers test for that or use a comparison such as "> 0" that rules it out too.
int64_t indexIn(const std::vector<std::shared_ptr<QXBranchNode>>& list, const QXBranchNode* branch) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& b) { return b.get() == branch; });
    return it == list.end() ? -1 : it - list.begin();
}

// The caller must hold its own shared pointer, since the parent's list may have been the last
// owner. A branch with neither parent nor document is left as it is.
void removeFromParent(const std::shared_ptr<QXBranchNode>& branch) {
    if (auto* parent = branch->parentBranch())
        parent->removeBranch(branch);
    else if (auto* document = branch->documentNode())
        document->removeRootBranch(branch);
}

// Inserts into a parent branch, or the document's top level when the parent is null; -1 appends.
void insertInto(QXDocumentNode* document, QXBranchNode* parent, const std::shared_ptr<QXBranchNode>& branch,
                int64_t index) {
    if (parent)
        parent->insertBranchAtIndex(branch, index);
    else
        document->insertRootBranchAtIndex(branch, index);
}

// Whether the text starts with a character of the private range the platform gives arrow and function keys
// (U+F700 to U+F8FF).
bool isFunctionKeyCharacter(const std::string& text) {
    // Characters in this range take three bytes in UTF-8: U+F700 is EF 9C 80 and U+F8FF is EF A3
    // BF. So the first byte must be EF and the second must lie between 9C and A3; the third does
    // not matter.
    if (text.size() < 3)
        return false;
    const auto b0 = static_cast<unsigned char>(text[0]), b1 = static_cast<unsigned char>(text[1]);
    return b0 == 0xEF && b1 >= 0x9C && b1 <= 0xA3;
}

// The tree hands out raw pointers, and this gives a share in the ownership so that a branch
// survives being taken out of its list. Null stays null.
std::shared_ptr<QXBranchNode> shared(QXBranchNode* branch) {
    return branch ? std::static_pointer_cast<QXBranchNode>(branch->shared_from_this()) : nullptr;
}

} // namespace

// Sets the selection from the main run loop instead of inside the current command. Only a weak
// pointer is kept, so a branch that is deleted before the call runs is skipped and not kept alive
// by the request.
void QXOutlineMapView::selectBranchLater(QXBranchNode* branch) {
    auto weak = std::weak_ptr<QXNode>(shared(branch));
    platform::RunLoop::main().performAfterDelay(
        this,
        [this, weak] {
            if (auto node = weak.lock(); node && m_controller)
                m_controller->setSelection(QXSelection::selectionWithNode(node));
        },
        0);
}

// ---- Structure commands

bool QXOutlineMapView::shouldIncIdentationForRow(int64_t row) {
    // A branch can be indented only under the sibling just before it, so the first one in a list
    // cannot. The test "> 0" also turns down an index of -1.
    auto* branch = branchAtRow(row);
    auto* list = branch ? siblingsOf(branch) : nullptr;
    return list && indexIn(*list, branch) > 0;
}

void QXOutlineMapView::incIdentationForRow(int64_t row) {
    if (!shouldIncIdentationForRow(row))
        return;
    // This shared pointer keeps the branch alive between its removal from the old list and its
    // insertion into the new one.
    auto branch = shared(branchAtRow(row));
    lockReload();
    auto* list = siblingsOf(branch.get());
    // The previous sibling is copied out as a shared pointer before the removal, because the list
    // that holds it is about to change. The check at the top guarantees that the index is at least
    // 1 here.
    auto previous = (*list)[size_t(indexIn(*list, branch.get()) - 1)];
    removeFromParent(branch);
    previous->insertBranchAtIndex(branch, -1);
    unlockReload();
    selectBranchLater(branch.get());
}

bool QXOutlineMapView::shouldDecIdentationForRow(int64_t row) {
    auto* branch = branchAtRow(row);
    return branch && branch->parentBranch();
}

// Moves a branch out one level, to the place right after its old parent. With P at index 2 and
// children a, b, c, outdenting b puts it at index 3 in P's list, leaves a under P and makes c a
// child of b, so the rows keep their order from top to bottom.
void QXOutlineMapView::decIdentationForRow(int64_t row) {
    auto* item = branchAtRow(row);
    if (!item)
        return;
    // A top-level branch has no level to move out to, so the user hears a beep and nothing
    // changes.
    if (!item->parentBranch()) {
        platform::Application::shared().beep();
        return;
    }
    auto branch = shared(item);
    auto parent = shared(branch->parentBranch());
    lockReload();
    auto* grand = parent->parentBranch();
    const auto& grandList = grand ? grand->branches() : m_documentNode->rootBranches();
    // Both positions are read while the branch is still attached: k is the parent's place in its
    // own list, and j is the branch's place among its siblings. After the removal, j is the index
    // of the first sibling that followed it.
    int64_t k = indexIn(grandList, parent.get());
    int64_t j = indexIn(parent->branches(), branch.get());
    parent->removeBranch(branch);
    insertInto(m_documentNode, grand, branch, k + 1);
    // The branch takes its former following siblings as children.
    while (int64_t(parent->branches().size()) > j) {
        auto follower = parent->branches()[size_t(j)];
        parent->removeBranch(follower);
        branch->insertBranchAtIndex(follower, -1);
    }
    unlockReload();
    selectBranchLater(branch.get());
}

bool QXOutlineMapView::shouldMoveUpRow(int64_t row) {
    auto* branch = branchAtRow(row);
    auto* list = branch ? siblingsOf(branch) : nullptr;
    return list && indexIn(*list, branch) > 0;
}

bool QXOutlineMapView::shouldMoveDownRow(int64_t row) {
    auto* branch = branchAtRow(row);
    auto* list = branch ? siblingsOf(branch) : nullptr;
    // The index is checked against -1 first; without that, a branch not found would give 0 on the
    // right-hand side and pass for any list that is not empty.
    return list && indexIn(*list, branch) >= 0 && indexIn(*list, branch) + 1 < int64_t(list->size());
}

// Shifts a branch within its own list. The insertion index counts in the list after the removal:
// in A, B, C, moving B by 1 leaves A, C and inserts at 2, giving A, C, B, while moving it by -1
// inserts at 0.
void QXOutlineMapView::moveBranch(QXBranchNode* item, int64_t by) {
    auto branch = shared(item);
    auto* list = siblingsOf(item);
    if (!list)
        return;
    int64_t index = indexIn(*list, item);
    // A step past either end is dropped before anything is locked or removed.
    if (index + by < 0 || index + by >= int64_t(list->size()))
        return;
    lockReload();
    // The parent has to be read before the removal, while the branch is still attached; null then
    // means the document's top level.
    auto* parent = item->parentBranch();
    removeFromParent(branch);
    insertInto(m_documentNode, parent, branch, index + by);
    unlockReload();
    if (m_controller)
        m_controller->setSelection(QXSelection::selectionWithNode(branch));
}

void QXOutlineMapView::moveUpRow(int64_t row) {
    if (shouldMoveUpRow(row))
        moveBranch(branchAtRow(row), -1);
}

void QXOutlineMapView::moveDownRow(int64_t row) {
    if (shouldMoveDownRow(row))
        moveBranch(branchAtRow(row), 1);
}

void QXOutlineMapView::removeSelectedBranches() {
    if (!m_controller)
        return;
    auto selection = m_controller->selection();
    auto branches = selection ? selection->allBranches() : std::vector<std::shared_ptr<QXBranchNode>>{};
    if (branches.empty())
        return;
    // The node to select afterwards is chosen before anything is removed: the parent of the
    // topmost branch, or the document if that branch is at the top level. Holding it as a shared
    // pointer keeps it valid through the loop.
    auto top = selection->topmostBranchNode();
    std::shared_ptr<QXNode> after;
    if (top && top->parentBranch())
        after = top->parentBranch()->shared_from_this();
    else if (m_documentNode)
        after = m_documentNode->shared_from_this();
    lockReload();
    // The current tool is dropped before the branches go, so that it does not carry on with one
    // that is being deleted.
    QXToolManager::sharedManager().discardCurrentTool();
    // The selection can hold a branch together with its own descendants. Each one is checked again
    // at its turn, and one that no longer has a document or a list is passed over.
    for (const auto& branch : branches)
        if (branch->documentNode() && siblingsOf(branch.get()))
            removeFromParent(branch);
    unlockReload();
    m_controller->setSelection(QXSelection::selectionWithNode(after));
}

// ---- Mouse and keys

void QXOutlineMapView::doubleAction() {
    // The clicked column decides the action: some columns open a panel through a controller
    // command, the picture column opens a quick view, and the rest start an edit if
    // shouldEditColumn agrees. A click outside the rows or columns is ignored.
    int64_t row = clickedRow(), column = clickedColumn();
    auto* branch = branchAtRow(row);
    if (!branch || column < 0 || column >= numberOfColumns() || !m_controller)
        return;
    const std::string& id = tableColumns()[size_t(column)]->identifier();
    if (id == QXOutlineColumnIcons)
        m_controller->performCommand("showIcons:");
    else if (id == QXOutlineColumnIndicators)
        m_controller->performCommand("showTaskInfo:");
    else if (id == QXOutlineColumnPredecessors)
        m_controller->performCommand("showPredecessorsInfo:");
    else if (id == QXOutlineColumnResources)
        m_controller->performCommand("showTaskResourcesList:");
    else if (id == QXOutlineColumnPicture)
        showPictureQuickView(*branch, frameOfCellAtColumnRow(column, row));
    else if (shouldEditColumn(id, branch))
        editColumnRow(column, row, nullptr, true);
}

// Needs a picture with an image, even when a file is shown. A picture whose target is a file with
// a string path is shown from that path; any other target falls back to the image itself.
void QXOutlineMapView::showPictureQuickView(QXBranchNode& branch, const platform::Rect& rect) {
    auto picture = branch.picture();
    auto image = picture ? picture->image() : std::nullopt;
    if (!image)
        return;
    auto target = picture->targetValue();
    auto& quickView = QXQuickViewController::sharedController();
    if (picture->targetLocation() == QXTargetFile && std::holds_alternative<std::string>(target))
        quickView.showWithPath(std::get<std::string>(target), *this, rect);
    else
        quickView.showWithImage(*image, *this, rect);
}

void QXOutlineMapView::rightMouseDown(const Event& event) {
    if (m_context)
        QXToolManager::sharedManager().activateToolNamed("QXContextMenuTool", nullptr, m_context.get(), event);
}

void QXOutlineMapView::mouseDown(const Event& event) {
    // Only these four modifiers count, so a state such as Caps Lock does not turn a plain click
    // into a modified one. Control must be the sole modifier for a click to act as a right click.
    const uint64_t modifiers = event.modifierFlags() & (platform::ShiftKeyMask | platform::ControlKeyMask |
                                                        platform::AlternateKeyMask | platform::CommandKeyMask);
    if (modifiers == platform::ControlKeyMask) {
        rightMouseDown(event);
        return;
    }
    // Only a plain single click may open a pop-up menu. If the cell takes the click, the base
    // class must not see it as well; otherwise the click goes on as usual.
    if (modifiers == 0 && event.clickCount() == 1 &&
        popUpCellAtPoint(convertPointFromView(event.locationInWindow(), nullptr)))
        return;
    platform::OutlineView::mouseDown(event);
}

// Returns true when the click was used up by a pop-up cell, even if the user then picks nothing.
// False means that nothing was changed and the caller should handle the click in the normal way.
bool QXOutlineMapView::popUpCellAtPoint(platform::Point point) {
    const int64_t row = rowAtPoint(point), column = columnAtPoint(point);
    auto* branch = branchAtRow(row);
    if (!branch || column < 0 || !window())
        return false;
    platform::TableColumn& tableColumn = *tableColumns()[size_t(column)];
    const std::string id = tableColumn.identifier();
    auto popUp = std::dynamic_pointer_cast<QXOutlinePopUpCell>(dataCellForTableColumn(*this, &tableColumn, row));
    if (!popUp || !shouldEditColumn(id, branch))
        return false;
    // A pending edit is committed before the selection moves, so its value goes to the row it was
    // typed in. The cell is then set up for this branch, and only after that is its selected item
    // read as the current choice.
    commitEditing();
    selectRowIndexes({row}, false);
    willDisplayCell(*this, *popUp, tableColumn, branch);
    const int64_t current = popUp->indexOfSelectedItem();
    // The menu opens under the cell, as a pop-up button's does.
    const platform::Rect frame = frameOfCellAtColumnRow(column, row);
    const platform::Point location = convertPointToView({frame.minX(), frame.maxY()}, nullptr);
    // The call returns once the menu is closed. A negative result or the item that was already
    // chosen writes nothing, so the branch is not touched without a real change.
    const int64_t chosen = platform::Application::shared().popUpMenu(*popUp->menu(), *window(), location);
    // The branch may have gone while the menu was up.
    if (chosen >= 0 && chosen != current && rowForBranch(branch) >= 0)
        setValueForColumn(PropertyValue(chosen), id, branch);
    return true;
}

// Tries the keys in a fixed order: Escape, Return, Delete, keys that start a title edit, then the
// Option-arrow commands. What is not returned from along the way reaches the base class.
void QXOutlineMapView::keyDown(const Event& event) {
    const uint64_t flags = event.modifierFlags();
    const uint16_t key = event.keyCode();
    const bool styleTemplate = m_documentNode && m_documentNode->isStyleTemplate();
    if (key == platform::keycode::Escape &&
        !(flags & (platform::ShiftKeyMask | platform::ControlKeyMask | platform::AlternateKeyMask))) {
        deselectAll();
        return;
    }
    // Option adds a sibling, Command a subbranch and Shift a branch before the current one. The
    // modifiers are tested in that order, so Option wins when several are held. Only a plain
    // Return goes on to edit the new title.
    if ((key == platform::keycode::Return || key == platform::keycode::KeypadEnter) && !styleTemplate && m_controller) {
        lockReload();
        bool edit = false;
        if (flags & platform::AlternateKeyMask)
            m_controller->performCommand("addBranch:");
        else if (flags & platform::CommandKeyMask)
            m_controller->performCommand("addSubbranch:");
        else if (flags & platform::ShiftKeyMask)
            m_controller->performCommand("addPrebranch:");
        else {
            m_controller->performCommand("addBranch:");
            edit = true;
        }
        unlockReload();
        if (edit) {
            // The new row must exist and be selected before it can be edited. The table is
            // reloaded after the lock is released, then the run loop is drained so that deferred
            // work, such as a delayed selection, is done before selectedRow is read.
            reloadData();
            platform::RunLoop::main().runUntilIdle();
            int64_t row = selectedRow();
            int64_t column = columnWithIdentifier(QXOutlineColumnTitle);
            if (row >= 0 && column >= 0 && shouldEditColumn(QXOutlineColumnTitle, branchAtRow(row)))
                editColumnRow(column, row, nullptr, true);
        }
        return;
    }
    if (key == platform::keycode::Delete || key == platform::keycode::ForwardDelete) {
        removeSelectedBranches();
        return;
    }
    const std::string& characters = event.characters();
    // The cast to unsigned char is required: isalnum is undefined for negative values other than
    // EOF, and a plain char may be signed.
    const bool alnum = characters.size() == 1 && std::isalnum(static_cast<unsigned char>(characters[0]));
    // Letters beyond ASCII start an edit too; the arrow and function keys' private characters do not.
    const bool multibyteLetter =
        !characters.empty() && static_cast<unsigned char>(characters[0]) >= 0x80 && !isFunctionKeyCharacter(characters);
    // Shift is left out of the test so that capital letters start an edit as well, while Command,
    // Control and Option keep their combinations for other uses.
    if (!(flags & (platform::CommandKeyMask | platform::ControlKeyMask | platform::AlternateKeyMask)) &&
        (key == platform::keycode::Space || key == platform::keycode::F2 || alnum || multibyteLetter)) {
        int64_t row = selectedRow();
        int64_t column = columnWithIdentifier(QXOutlineColumnTitle);
        // The event is passed on so that editColumnRow can start the title with the typed
        // character. The space bar asks for the existing text to be selected instead.
        if (row >= 0 && column >= 0 && shouldEditColumn(QXOutlineColumnTitle, branchAtRow(row)))
            editColumnRow(column, row, &event, key == platform::keycode::Space || key == platform::keycode::F2);
        return;
    }
    // The row is not checked here because each of the four commands looks up its branch and stops
    // when there is none.
    if (flags & platform::AlternateKeyMask) {
        int64_t row = selectedRow();
        if (key == platform::keycode::RightArrow) {
            incIdentationForRow(row);
        } else if (key == platform::keycode::LeftArrow) {
            decIdentationForRow(row);
        } else if (key == platform::keycode::UpArrow) {
            moveUpRow(row);
            return;
        } else if (key == platform::keycode::DownArrow) {
            moveDownRow(row);
            return;
        }
    }
    platform::OutlineView::keyDown(event);
}

// ---- Drag and drop

bool QXOutlineMapView::writeItems(platform::OutlineView&, const std::vector<platform::OutlineItem>& items,
                                  platform::Pasteboard& pasteboard) {
    // The dragged branches are wrapped in a selection so that its text form can be used. That text
    // is what draggedSelection reads back later, so the two must stay in step; an empty text
    // cancels the drag.
    QXSelection::Nodes nodes;
    for (auto* item : items)
        if (item)
            nodes.push_back(static_cast<QXBranchNode*>(item)->shared_from_this());
    std::string text = QXSelection(nodes).stringRepresentation();
    if (text.empty())
        return false;
    pasteboard.declareTypes({platform::PasteboardTypeString}, nullptr);
    pasteboard.setStringForType(text, platform::PasteboardTypeString);
    return true;
}

namespace {

// Turns drag text back into branches by looking in the documents the controller has open. This
// view's own document is added when the controller does not list it, or when there is no
// controller, so that drags within the view still resolve.
QXSelection::Ptr draggedSelection(QXWindowControlling* controller, QXDocumentNode* document, const std::string& text) {
    std::vector<std::shared_ptr<QXDocumentNode>> open;
    if (controller)
        open = controller->openDocumentNodes();
    if (document && std::none_of(open.begin(), open.end(), [&](const auto& d) { return d.get() == document; }))
        open.push_back(std::static_pointer_cast<QXDocumentNode>(document->shared_from_this()));
    return QXSelection::selectionFromString(text, open);
}

} // namespace

// Makes the decision for both validation and the drop itself. A null parent means the top level.
bool QXOutlineMapView::canDropBranches(const std::string& dragString, QXBranchNode* parent) {
    if (!m_documentNode || m_documentNode->isStyleTemplate())
        return false;
    auto selection = draggedSelection(m_controller, m_documentNode, dragString);
    if (!selection || selection->allBranches().empty())
        return false;
    // A branch may not land on itself or inside its own subtree, since that would make a loop in
    // the tree. One such branch in the selection refuses the whole drop.
    for (const auto& branch : selection->allBranches())
        if (parent && (branch.get() == parent || parent->isSubbranchOf(branch.get())))
            return false;
    return true;
}

uint64_t QXOutlineMapView::validateDrop(platform::OutlineView&, platform::DraggingInfo& info,
                                        platform::OutlineItem item, int64_t) {
    auto text = info.draggingPasteboard().stringForType(platform::PasteboardTypeString);
    if (!text || !canDropBranches(*text, static_cast<QXBranchNode*>(item)))
        return platform::DragOperationNone;
    // Generic is preferred when the source allows it, and copy is the fallback. The actual choice
    // between moving and copying is made in dropBranches, by comparing documents.
    return (info.draggingSourceOperationMask() & platform::DragOperationGeneric) ? platform::DragOperationGeneric
                                                                                 : platform::DragOperationCopy;
}

bool QXOutlineMapView::acceptDrop(platform::OutlineView&, platform::DraggingInfo& info, platform::OutlineItem item,
                                  int64_t childIndex) {
    auto text = info.draggingPasteboard().stringForType(platform::PasteboardTypeString);
    return text && dropBranches(*text, static_cast<QXBranchNode*>(item), childIndex);
}

bool QXOutlineMapView::dropBranches(const std::string& dragString, QXBranchNode* parent, int64_t childIndex) {
    if (!canDropBranches(dragString, parent))
        return false;
    // The text is resolved a second time here. The result needs no null check, because
    // canDropBranches has just accepted the same text and parent.
    auto selection = draggedSelection(m_controller, m_documentNode, dragString);
    auto branches = selection->allBranches();
    lockReload();
    std::vector<std::shared_ptr<QXBranchNode>> dropped;
    for (size_t i = 0; i < branches.size(); ++i) {
        auto branch = branches[i];
        // Each branch gets the slot after the one before it: a drop of three at index 2 aims for
        // 2, 3 and 4. A negative index means a drop on the item itself, and the branches then go
        // to its front as 0, 1, 2.
        const int64_t target = childIndex < 0 ? int64_t(i) : childIndex + int64_t(i);
        if (branch->documentNode() != m_documentNode) {
            // From another document: a copy, with its styles and packed resources; the source keeps its branch.
            auto copy = std::static_pointer_cast<QXBranchNode>(branch->copy());
            insertInto(m_documentNode, parent, copy, target);
            dropped.push_back(copy);
            continue;
        }
        auto* list = siblingsOf(branch.get());
        QXBranchNode* oldParent = branch->parentBranch();
        int64_t oldIndex = list ? indexIn(*list, branch.get()) : -1;
        // A branch that is already in its place is not moved, but it still counts as dropped so
        // that it is expanded with the others. Two null parents compare equal, which covers the
        // top level.
        if (oldParent == parent && oldIndex == target) {
            dropped.push_back(branch);
            continue;
        }
        if (oldParent == parent && list) {
            // Within one list: the semantics of moving at an index (landing before the branch at the target).
            if (parent)
                parent->moveBranchAtIndexToIndex(oldIndex, target);
            else {
                // The target counts in the list before the removal. In A, B, C, D, moving A to
                // target 2 lowers the index to 1 and gives B, A, C, D; moving D to target 1 needs
                // no change and gives A, D, B, C. A target past the end becomes the size, so the
                // branch goes last.
                int64_t to = target < 0 || target >= int64_t(list->size()) ? int64_t(list->size()) : target;
                if (oldIndex < to)
                    --to;
                m_documentNode->removeRootBranch(branch);
                m_documentNode->insertRootBranchAtIndex(branch, to);
            }
        } else {
            // Between two different lists the removal does not shift the target, so the index is
            // used as it is.
            removeFromParent(branch);
            insertInto(m_documentNode, parent, branch, target);
        }
        dropped.push_back(branch);
    }
    unlockReload();
    // Expanding waits for the main run loop, after the lock has been released. Weak pointers let a
    // node that has gone by then be skipped.
    std::vector<std::weak_ptr<QXNode>> expand;
    if (parent)
        expand.push_back(parent->shared_from_this());
    for (const auto& branch : dropped)
        expand.push_back(branch);
    platform::RunLoop::main().performAfterDelay(
        this,
        [this, expand] {
            for (const auto& weak : expand)
                if (auto node = weak.lock())
                    expandItem(static_cast<QXBranchNode*>(node.get()));
        },
        0);
    return true;
}
