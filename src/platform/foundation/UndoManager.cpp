#include "platform/foundation/UndoManager.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace platform {

UndoManager::UndoManager(RunLoop& loop) : m_loop(loop) {}

UndoManager::UndoManager() : UndoManager(RunLoop::main()) {}

UndoManager::~UndoManager() {
    m_loop.cancelPreviousPerformRequests(this);
}

void UndoManager::openAutomaticGroup() {
    beginUndoGrouping();
    m_automaticGroupOpen = true;
    m_loop.performAtEndOfPass(this, [this] { closeAutomaticGroup(); });
}

void UndoManager::registerUndo(const void* target, Action action) {
    if (!isUndoRegistrationEnabled())
        return;
    if (m_openGroups.empty()) {
        if (!m_groupsByEvent)
            assertionFailure("registerUndo: must begin a group before registering undo");
        openAutomaticGroup();
    }
    // A new change makes what was undone unreachable.
    if (!m_undoing && !m_redoing)
        m_redoStack.clear();
    m_openGroups.back().steps.push_back({target, std::move(action)});
}

void UndoManager::setActionName(const std::string& name) {
    // Naming outside any group names the group that this pass's next change will open.
    if (m_openGroups.empty() && m_groupsByEvent && isUndoRegistrationEnabled())
        openAutomaticGroup();
    if (!m_openGroups.empty())
        m_openGroups.front().name = name;
    else if (!m_undoStack.empty())
        m_undoStack.back().name = name;
}

std::string UndoManager::undoActionName() const {
    if (!m_openGroups.empty())
        return m_openGroups.front().name;
    return m_undoStack.empty() ? std::string() : m_undoStack.back().name;
}

std::string UndoManager::redoActionName() const {
    return m_redoStack.empty() ? std::string() : m_redoStack.back().name;
}

void UndoManager::beginUndoGrouping() {
    m_openGroups.emplace_back();
    if (m_openGroups.size() == 1 && !m_undoing && !m_redoing)
        NotificationCenter::defaultCenter().post(DidOpenUndoGroupNotification, this);
}

void UndoManager::endUndoGrouping() {
    if (m_openGroups.empty())
        assertionFailure("endUndoGrouping called with no open group");
    if (m_openGroups.size() == 1 && !m_undoing && !m_redoing)
        NotificationCenter::defaultCenter().post(WillCloseUndoGroupNotification, this);
    Group group = std::move(m_openGroups.back());
    m_openGroups.pop_back();
    if (m_openGroups.empty()) {
        m_automaticGroupOpen = false;
        closeOutermostGroup(std::move(group));
        return;
    }
    // An inner group's steps join its parent's, in the order they were registered.
    auto& parent = m_openGroups.back().steps;
    parent.insert(parent.end(), std::make_move_iterator(group.steps.begin()),
                  std::make_move_iterator(group.steps.end()));
}

void UndoManager::closeOutermostGroup(Group group) {
    if (group.steps.empty())
        return;
    bool recorded = !m_undoing && !m_redoing;
    push(m_undoing ? m_redoStack : m_undoStack, std::move(group));
    if (recorded && m_changeObserver)
        m_changeObserver(Change::Done);
}

void UndoManager::push(std::vector<Group>& stack, Group group) {
    group.serial = ++m_serials;
    m_lastStep = group.serial;
    stack.push_back(std::move(group));
}

bool UndoManager::registerUndoWithStep(uint64_t step, const void* target, Action action) {
    if (!isUndoRegistrationEnabled() || step == 0)
        return false;
    for (auto* stack : {&m_undoStack, &m_redoStack})
        for (auto group = stack->rbegin(); group != stack->rend(); ++group)
            if (group->serial == step) {
                group->steps.push_back({target, std::move(action)});
                return true;
            }
    return false;
}

void UndoManager::endAutomaticGroup() {
    if (m_automaticGroupOpen && m_openGroups.size() == 1)
        endUndoGrouping();
}

void UndoManager::closeAutomaticGroup() {
    if (!m_automaticGroupOpen)
        return;
    if (m_openGroups.size() == 1)
        endUndoGrouping();
    else // a group opened by hand is still open inside it: try again after the next pass
        m_loop.performAtEndOfPass(this, [this] { closeAutomaticGroup(); });
}

bool UndoManager::mergeStepsFrom(uint64_t step) {
    closeAutomaticGroup();
    if (!m_openGroups.empty() || step == 0)
        return false;
    auto first = std::find_if(m_undoStack.begin(), m_undoStack.end(),
                              [step](const Group& group) { return group.serial == step; });
    if (first == m_undoStack.end())
        return false;
    for (auto later = first + 1; later != m_undoStack.end(); ++later) {
        if (first->name.empty())
            first->name = later->name;
        first->steps.insert(first->steps.end(), std::make_move_iterator(later->steps.begin()),
                            std::make_move_iterator(later->steps.end()));
    }
    m_undoStack.erase(first + 1, m_undoStack.end());
    m_lastStep = step;
    return true;
}

bool UndoManager::discardLastStep(uint64_t step) {
    closeAutomaticGroup();
    if (!m_openGroups.empty() || step == 0 || m_undoStack.empty() || m_undoStack.back().serial != step)
        return false;
    undo();
    if (!m_redoStack.empty() && m_redoStack.back().serial == m_lastStep)
        m_redoStack.pop_back();
    m_lastStep = 0;
    return true;
}

void UndoManager::removeOpenGroupStepsWithTarget(const void* target) {
    for (auto& group : m_openGroups)
        std::erase_if(group.steps, [target](const Step& step) { return step.target == target; });
}

void UndoManager::enableUndoRegistration() {
    if (m_disableCount == 0)
        assertionFailure("enableUndoRegistration without a matching disableUndoRegistration");
    --m_disableCount;
}

void UndoManager::removeAllActions() {
    m_undoStack.clear();
    m_redoStack.clear();
    m_openGroups.clear();
    m_automaticGroupOpen = false;
    m_disableCount = 0;
    m_lastStep = 0;
    m_loop.cancelPreviousPerformRequests(this);
}

void UndoManager::removeAllActionsWithTarget(const void* target) {
    auto strip = [target](std::vector<Group>& groups, bool dropEmpty) {
        for (Group& group : groups)
            std::erase_if(group.steps, [target](const Step& step) { return step.target == target; });
        if (dropEmpty)
            std::erase_if(groups, [](const Group& group) { return group.steps.empty(); });
    };
    strip(m_undoStack, true);
    strip(m_redoStack, true);
    strip(m_openGroups, false);
}

bool UndoManager::canUndo() const {
    if (!m_undoStack.empty())
        return true;
    return m_automaticGroupOpen && m_openGroups.size() == 1 && !m_openGroups.front().steps.empty();
}

bool UndoManager::canRedo() const {
    return !m_redoStack.empty();
}

void UndoManager::undo() {
    closeAutomaticGroup();
    if (!m_openGroups.empty())
        assertionFailure("undo: an undo group is still open");
    replay(m_undoStack, true);
}

void UndoManager::redo() {
    if (!m_openGroups.empty())
        assertionFailure("redo: an undo group is still open");
    replay(m_redoStack, false);
}

void UndoManager::replay(std::vector<Group>& from, bool undoing) {
    if (from.empty() || m_undoing || m_redoing)
        return;
    Group group = std::move(from.back());
    from.pop_back();
    (undoing ? m_undoing : m_redoing) = true;
    // What the steps register forms the opposite step, under the same name.
    m_openGroups.push_back({group.name, {}});
    try {
        for (auto step = group.steps.rbegin(); step != group.steps.rend(); ++step)
            step->action();
    } catch (...) {
        m_openGroups.clear();
        m_undoing = m_redoing = false;
        throw;
    }
    Group inverse = std::move(m_openGroups.back());
    m_openGroups.pop_back();
    m_lastStep = 0;
    if (!inverse.steps.empty())
        push(undoing ? m_redoStack : m_undoStack, std::move(inverse));
    m_undoing = m_redoing = false;
    if (m_changeObserver)
        m_changeObserver(undoing ? Change::Undone : Change::Redone);
}

} // namespace platform
