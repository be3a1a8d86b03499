#include "platform/foundation/UndoManager.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// A value whose setter registers its own inverse, as model setters do.
class UndoManagerTest : public ::testing::Test {
protected:
    UndoManagerTest() { loop.setClock(std::make_shared<ManualClock>()); }

    void setValue(int newValue, const std::string& name = "Change") {
        int old = value;
        value = newValue;
        undo.registerUndo(this, [this, old, name] { setValue(old, name); });
        undo.setActionName(name);
    }

    RunLoop loop;
    UndoManager undo{loop};
    int value = 0;
};

} // namespace

TEST_F(UndoManagerTest, OneAutomaticGroupPerRunLoopPass) {
    setValue(1);
    setValue(2);
    EXPECT_EQ(undo.groupingLevel(), 1);
    loop.runUntilIdle();
    EXPECT_EQ(undo.groupingLevel(), 0);
    setValue(3, "Third");
    loop.runUntilIdle();

    EXPECT_EQ(undo.undoActionName(), "Third");
    undo.undo();
    EXPECT_EQ(value, 2);
    EXPECT_EQ(undo.redoActionName(), "Third");
    EXPECT_EQ(undo.undoActionName(), "Change");
    undo.undo();
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(value, 2);
    undo.redo();
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(undo.canRedo());

    // A new change drops what was undone.
    setValue(7);
    EXPECT_FALSE(undo.canRedo());
    // Undo closes the automatic group that is still open.
    EXPECT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(value, 2);
}

TEST_F(UndoManagerTest, ExplicitAndNestedGroupsUndoAsOne) {
    undo.setGroupsByEvent(false);
    EXPECT_THROW(setValue(1), InternalInconsistencyException);
    value = 0;
    undo.beginUndoGrouping();
    setValue(1, "Outer");
    undo.beginUndoGrouping();
    setValue(2);
    undo.endUndoGrouping();
    setValue(3);
    EXPECT_THROW(undo.undo(), InternalInconsistencyException);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), "Change");

    undo.undo();
    EXPECT_EQ(value, 0);
    undo.redo();
    EXPECT_EQ(value, 3);

    // Empty groups leave nothing to undo.
    undo.beginUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), "Change");
    EXPECT_THROW(undo.endUndoGrouping(), InternalInconsistencyException);
}

TEST_F(UndoManagerTest, AutomaticGroupWaitsForAGroupOpenedByHand) {
    setValue(1);
    undo.beginUndoGrouping();
    setValue(2);
    loop.runUntilIdle();
    EXPECT_EQ(undo.groupingLevel(), 2);
    undo.endUndoGrouping();
    loop.runUntilIdle();
    EXPECT_EQ(undo.groupingLevel(), 0);
    undo.undo();
    EXPECT_EQ(value, 0);
}

// A document asked whether it is edited right after a change (a title committed on quit) counts the change.
TEST_F(UndoManagerTest, EndingTheAutomaticGroupRecordsItsChangesAtOnce) {
    int recorded = 0;
    undo.setChangeObserver([&](UndoManager::Change change) { recorded += change == UndoManager::Change::Done; });
    undo.endAutomaticGroup(); // nothing open: nothing recorded
    EXPECT_EQ(recorded, 0);
    setValue(1);
    undo.endAutomaticGroup();
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(undo.groupingLevel(), 0);
    loop.runUntilIdle(); // the pass's end finds nothing left to close
    EXPECT_EQ(recorded, 1);

    // A group opened by hand inside keeps the automatic group open.
    setValue(2);
    undo.beginUndoGrouping();
    setValue(3);
    undo.endAutomaticGroup();
    EXPECT_EQ(undo.groupingLevel(), 2);
    EXPECT_EQ(recorded, 1);
    undo.endUndoGrouping();
    loop.runUntilIdle();
    EXPECT_EQ(recorded, 2);
    undo.undo();
    EXPECT_EQ(value, 1);
}

TEST_F(UndoManagerTest, DisablingNestsAndDropsRegistrations) {
    undo.disableUndoRegistration();
    undo.disableUndoRegistration();
    setValue(1);
    undo.enableUndoRegistration();
    EXPECT_FALSE(undo.isUndoRegistrationEnabled());
    setValue(2);
    undo.enableUndoRegistration();
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_THROW(undo.enableUndoRegistration(), InternalInconsistencyException);

    setValue(3);
    loop.runUntilIdle();
    undo.undo();
    EXPECT_EQ(value, 2);
}

TEST_F(UndoManagerTest, RemovingActions) {
    int other = 0;
    setValue(1);
    undo.registerUndo(&other, [&] { other = -1; });
    loop.runUntilIdle();
    undo.registerUndo(&other, [&] { other = -2; });
    loop.runUntilIdle();

    undo.removeAllActionsWithTarget(&other);
    EXPECT_EQ(undo.undoActionName(), "Change");
    undo.undo();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(other, 0);
    EXPECT_FALSE(undo.canUndo());

    undo.disableUndoRegistration();
    undo.removeAllActions();
    EXPECT_FALSE(undo.canRedo());
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
}

TEST_F(UndoManagerTest, ReportsUndoingAndRedoing) {
    bool sawUndoing = false, sawRedoing = false;
    undo.registerUndo(this, [&] {
        sawUndoing = undo.isUndoing();
        undo.registerUndo(this, [&] { sawRedoing = undo.isRedoing(); });
    });
    loop.runUntilIdle();
    EXPECT_FALSE(undo.isUndoing());
    undo.undo();
    undo.redo();
    EXPECT_TRUE(sawUndoing);
    EXPECT_TRUE(sawRedoing);
    EXPECT_FALSE(undo.isRedoing());
}

// A consequence computed after a step closed joins that step, on whichever stack it stands.
TEST_F(UndoManagerTest, ALaterConsequenceJoinsTheStepThatCausedIt) {
    int derived = 0;
    auto derive = [&](int to) {
        const int old = derived;
        derived = to;
        return [&derived, old, this] {
            const int back = derived;
            derived = old;
            undo.registerUndo(this, [&derived, back] { derived = back; });
        };
    };
    EXPECT_EQ(undo.lastStep(), 0u);
    EXPECT_FALSE(undo.registerUndoWithStep(1, this, [] {}));
    setValue(1);
    loop.runUntilIdle();
    const uint64_t step = undo.lastStep();
    ASSERT_NE(step, 0u);
    EXPECT_TRUE(undo.registerUndoWithStep(step, this, derive(10)));
    setValue(2, "Later");
    loop.runUntilIdle();
    // Still found below a later step.
    EXPECT_TRUE(undo.registerUndoWithStep(step, this, derive(11)));
    undo.undo();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(derived, 11);
    undo.undo();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(derived, 0);
    // After an undo the last step is the one to redo.
    const uint64_t redo = undo.lastStep();
    EXPECT_NE(redo, step);
    EXPECT_TRUE(undo.registerUndoWithStep(redo, this, derive(5)));
    undo.redo();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(derived, 11);
    // Disabled registration and a step the history no longer holds take nothing.
    undo.disableUndoRegistration();
    EXPECT_FALSE(undo.registerUndoWithStep(undo.lastStep(), this, [] {}));
    undo.enableUndoRegistration();
    undo.removeAllActions();
    EXPECT_EQ(undo.lastStep(), 0u);
    EXPECT_FALSE(undo.registerUndoWithStep(step, this, [] {}));
}

TEST_F(UndoManagerTest, StepsMergeIntoOneAndTheLastCanBeDiscarded) {
    int undone = 0;
    undo.setChangeObserver([&](UndoManager::Change change) { undone += change == UndoManager::Change::Undone; });
    setValue(1, "First");
    loop.runUntilIdle();
    setValue(2, "");
    undo.endAutomaticGroup();
    const uint64_t step = undo.lastStep();
    setValue(3, "Title");
    loop.runUntilIdle();
    setValue(4, "Title");
    // The open group closes and joins too.
    EXPECT_TRUE(undo.mergeStepsFrom(step));
    EXPECT_EQ(undo.lastStep(), step);
    EXPECT_EQ(undo.undoActionName(), "Title");
    undo.undo();
    EXPECT_EQ(value, 1);
    undo.redo();
    EXPECT_EQ(value, 4);
    EXPECT_FALSE(undo.mergeStepsFrom(12345));

    // Only the last step is discarded, and nothing of it is left to redo.
    setValue(5);
    undo.endAutomaticGroup();
    const uint64_t added = undo.lastStep();
    EXPECT_FALSE(undo.discardLastStep(step));
    undone = 0;
    EXPECT_TRUE(undo.discardLastStep(added));
    EXPECT_EQ(value, 4);
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_FALSE(undo.discardLastStep(added));
    undo.undo();
    EXPECT_EQ(value, 1);
}
