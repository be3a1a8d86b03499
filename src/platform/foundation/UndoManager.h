#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class RunLoop;

// Records undo steps as closures registered for a target, in groups that undo and redo as one. With
// groupsByEvent (the default), registering outside any group opens an automatic group that the run loop
// closes at the end of its pass. Closures registered while undoing go to the redo stack, and while redoing
// to the undo stack. Programming errors (ending a group that is not open, registering outside a group
// without groupsByEvent, undoing inside an open group) raise InternalInconsistencyException.
class UndoManager {
public:
    using Action = std::function<void()>;

    // Posted on the default centre with the manager as object when an outermost group opens, and before one
    // closes.
    static constexpr const char* DidOpenUndoGroupNotification = "UndoManagerDidOpenUndoGroupNotification";
    static constexpr const char* WillCloseUndoGroupNotification = "UndoManagerWillCloseUndoGroupNotification";

    explicit UndoManager(RunLoop& loop);
    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // `target` only identifies the object the step belongs to (see removeAllActionsWithTarget).
    void registerUndo(const void* target, Action action);

    // Names the group being recorded. Outside any group (grouping by event) it opens this pass's
    // automatic group, so the name goes to the next change rather than to one already recorded.
    void setActionName(const std::string& name);
    // The open group's name while one is open, else the name of the group that undo would revert.
    std::string undoActionName() const;
    std::string redoActionName() const;

    void beginUndoGrouping();
    void endUndoGrouping();
    // Closes this pass's automatic group now, so that its steps count before a save or a question about unsaved
    // changes; left open while a group opened by hand is open inside it.
    void endAutomaticGroup();
    int64_t groupingLevel() const { return static_cast<int64_t>(m_openGroups.size()); }
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool groupsByEvent) { m_groupsByEvent = groupsByEvent; }

    // Disabling nests: registration resumes when every disable has been matched by an enable.
    void disableUndoRegistration() { ++m_disableCount; }
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disableCount == 0; }

    // Names the step that the latest change of the history left on a stack: the one recorded or redone (on the
    // undo stack) or undone (on the redo stack); 0 when there is none. What follows from that change later (a
    // recomputation on the next pass) joins it through registerUndoWithStep, so that it goes back and forth with it.
    uint64_t lastStep() const { return m_lastStep; }
    // Adds the action to the named step wherever it stands on its stack; false when it is gone. Does nothing
    // while registration is disabled.
    bool registerUndoWithStep(uint64_t step, const void* target, Action action);

    // Joins the named step and every step recorded after it into one, under the first name any of them has;
    // false when the step is not on the undo stack or a group is open.
    bool mergeStepsFrom(uint64_t step);
    // Undoes the named step when it is the last one recorded and leaves nothing to redo of it: a change taken
    // back as if it never was. False otherwise.
    bool discardLastStep(uint64_t step);

    // The steps of the outermost open group, and taking a target's out of it (a group left empty records
    // nothing).
    size_t openGroupStepCount() const { return m_openGroups.empty() ? 0 : m_openGroups.front().steps.size(); }
    void removeOpenGroupStepsWithTarget(const void* target);

    // Clears both stacks and any open group, and enables registration again.
    void removeAllActions();
    void removeAllActionsWithTarget(const void* target);

    bool canUndo() const;
    bool canRedo() const;
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }
    // An automatic group still open is closed first.
    void undo();
    void redo();

    // Told after each change of the history: a step recorded, undone or redone (a document counts its edits).
    enum class Change { Done, Undone, Redone };
    void setChangeObserver(std::function<void(Change)> observer) { m_changeObserver = std::move(observer); }

private:
    struct Step {
        const void* target;
        Action action;
    };
    struct Group {
        std::string name;
        std::vector<Step> steps;
        uint64_t serial = 0;
    };

    void openAutomaticGroup();
    void closeAutomaticGroup();
    void closeOutermostGroup(Group group);
    void push(std::vector<Group>& stack, Group group);
    void replay(std::vector<Group>& from, bool undoing);

    RunLoop& m_loop;
    std::function<void(Change)> m_changeObserver;
    std::vector<Group> m_undoStack;
    std::vector<Group> m_redoStack;
    std::vector<Group> m_openGroups;
    bool m_automaticGroupOpen = false;
    bool m_groupsByEvent = true;
    int64_t m_disableCount = 0;
    uint64_t m_serials = 0;
    uint64_t m_lastStep = 0;
    bool m_undoing = false;
    bool m_redoing = false;
};

} // namespace platform
