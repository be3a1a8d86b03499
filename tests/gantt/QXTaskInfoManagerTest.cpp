/*
 * Checks the task panel and its sheet against a document with a few tasks, from single values up
 * to whole tables. One panel speaks for all selected tasks at once: a read folds their values into
 * one or into a marker for mixed, missing or inapplicable values, and a write goes to each of
 * them. The panel works on the selection it loaded last, so a test selects, attaches the
 * controller and reloads before it asks anything. Table tests rely on the extra adding row below
 * the real ones, and refusals are counted as alerts in the fixture.
 */
#include "PanelTestSupport.h"

#include "gantt/QXResourceList.h"
#include "gantt/QXTaskInfoManager.h"
#include "model/QXReferenceNode.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXTimeSpanFormatter.h"

#include <gtest/gtest.h>

namespace {

struct TaskPanel : PanelFixture {
    std::shared_ptr<QXTaskInfoManager> panel = QXTaskInfoManager::manager();
    // The sheet test gives up its reference before the fixture ends, so the pointer may be null
    // here.
    ~TaskPanel() {
        if (panel)
            panel->invalidate();
    }
    std::shared_ptr<QXBranchNode> addTask(const std::string& title, const HSDateTime& begin, double hours) {
        auto branch = addBranch(title);
        taskOf(*branch)->setDuration(HSTimeSpanTask(hours * 3600));
        taskOf(*branch)->setBeginDate(begin);
        return branch;
    }
    // The panel does not follow the selection by itself here: the reload has to come last, when
    // both the selection and the controller are in place.
    void open(const std::vector<std::shared_ptr<QXBranchNode>>& branches) {
        select(branches);
        panel->setController(&window);
        panel->reloadSelection();
    }
};

} // namespace

TEST(QXTaskInfoManagerTest, KeysReadMixedValuesAndWriteEveryTask) {
    TaskPanel f;
    auto a = f.addTask("A", at(2, 8), 8);
    auto b = f.addTask("B", at(3, 8), 16);
    auto c = f.addTask("C", at(4, 8), 8);
    // Tasks exist, but none is selected. Each key has its own answer for that: a marker for the
    // priority, an empty text for the duration and 2 for its unit.
    f.open({});
    EXPECT_EQ(f.panel->valueForKey("priority").marker(), QXPanelValue::Marker::NoSelection);
    EXPECT_EQ(f.panel->valueForKey("duration").stringValue(), "");
    EXPECT_EQ(f.panel->valueForKey("durationFormat").integerValue(), 2);

    f.open({a, b, c});
    // The values are changed in the model behind the panel's back, and the next read already sees
    // them without a reload.
    a->setPriority(2);
    b->setPriority(2);
    c->setPriority(2);
    EXPECT_EQ(f.panel->valueForKey("priority").integerValue(), 2);
    c->setPriority(3);
    EXPECT_EQ(f.panel->valueForKey("priority").marker(), QXPanelValue::Marker::MultipleValues);
    f.panel->setValueForKey(5, "priority");
    // 3 * 5 = 15 shows that the write reached all three, including the one that differed.
    EXPECT_EQ(a->priority() + b->priority() + c->priority(), 15);
    f.panel->setValueForKey(true, "hiddenTaskBar");
    EXPECT_TRUE(f.taskOf(*a)->hidden() && f.taskOf(*b)->hidden() && f.taskOf(*c)->hidden());
    EXPECT_EQ(f.panel->valueForKey("hiddenTaskBar").boolValue(), true);
    // Writes are skipped while loading.
    f.panel->setLoading(true);
    // While the panel fills its controls they may send their values back. The loading flag drops
    // such writes, so 9 is lost and 5 stays.
    f.panel->setValueForKey(9, "priority");
    f.panel->setLoading(false);
    EXPECT_EQ(a->priority(), 5);

    // A typed duration with its unit: every branch gets it, and the unit.
    f.panel->setValueForKey("2d", "duration");
    EXPECT_DOUBLE_EQ(f.taskOf(*b)->durationSeconds(), 16 * 3600);
    EXPECT_EQ(QXTimeSpanFormatter::scaleForFormat(b->durationFormat()), 2);
    f.panel->setValueForKey(1, "durationFormat");
    EXPECT_EQ(QXTimeSpanFormatter::scaleForFormat(c->durationFormat()), 1);
}

TEST(QXTaskInfoManagerTest, DateFieldsShowMultipleValuesAndStopScanning) {
    TaskPanel f;
    // 24, 16 and 8 hours from the 2nd, 3rd and 4th are three, two and one working days, so the
    // starts differ while all three finish on the 4th.
    auto a = f.addTask("A", at(2, 8), 24);
    auto b = f.addTask("B", at(3, 8), 16);
    auto c = f.addTask("C", at(4, 8), 8);
    f.open({a, b, c});
    using Q = QXTaskInfoManager;
    EXPECT_EQ(f.panel->dateField(Q::BeginField).placeholder, "Multiple Values");
    EXPECT_FALSE(f.panel->dateField(Q::BeginField).value);
    EXPECT_EQ(f.panel->dateField(Q::EndField).placeholder, "");
    EXPECT_EQ(f.panel->dateField(Q::EndField).value->baseSeconds(), a->endDate()->baseSeconds());
    // The field is disabled because no task has a deadline yet.
    EXPECT_FALSE(f.panel->dateField(Q::DeadlineField).enabled);

    // Starts and finishes differ from the second task on: the scan stops there, so a deadline that differs only
    // on the third task still shows the first task's.
    f.taskOf(*b)->setDuration(HSTimeSpanTask(8 * 3600.0));
    f.taskOf(*a)->setDeadline(at(20));
    f.taskOf(*b)->setDeadline(at(20));
    f.taskOf(*c)->setDeadline(at(27));
    // The tasks were changed directly, so the fields have to be refreshed before they are read.
    f.panel->updateControls();
    EXPECT_EQ(f.panel->dateField(Q::EndField).placeholder, "Multiple Values");
    ASSERT_TRUE(f.panel->dateField(Q::DeadlineField).value);
    EXPECT_EQ(f.panel->dateField(Q::DeadlineField).value->baseSeconds(), at(20).baseSeconds());
    EXPECT_TRUE(f.panel->dateField(Q::DeadlineField).enabled);
}

TEST(QXTaskInfoManagerTest, ConstraintsAndTheirSideEffects) {
    TaskPanel f;
    auto a = f.addTask("A", at(3, 8), 8);
    auto task = f.taskOf(*a);
    task->setConstraintType(1); // As Late As Possible
    f.open({a});
    ASSERT_TRUE(f.panel->constraintMenu());
    // A plain task gets all eight types; the same task gets three further down, once it has a
    // child.
    EXPECT_EQ(f.panel->constraintMenu()->numberOfItems(), 8);
    // Type 1 has no date to show. Switching the date on moves the task to type 4 and takes the
    // date from the task's own begin, so it never stands there with a dated type and no date.
    f.panel->setValueForKey(true, "isConstraintDate");
    EXPECT_EQ(task->constraintType(), 4);
    ASSERT_TRUE(task->constraintDate());
    EXPECT_EQ(task->constraintDate()->day(), a->beginDate()->day());
    EXPECT_TRUE(f.panel->valueForKey("isConstraintDate").boolValue());
    // A type of 2 or more keeps the day of a valid constraint date.
    task->setConstraintDate(at(9, 15));
    f.panel->setValueForKey(2, "constraintType");
    EXPECT_EQ(task->constraintType(), 2);
    EXPECT_EQ(task->constraintDate()->day(), 9);
    // Switching the date off also resets the type to 0, not to the type the task had before.
    f.panel->setValueForKey(false, "isConstraintDate");
    EXPECT_EQ(task->constraintType(), 0);
    EXPECT_FALSE(task->constraintDate());

    // Deadline on: the first task's finish cut to the day; off clears it.
    f.panel->setValueForKey(true, "isDeadline");
    ASSERT_TRUE(task->deadline());
    EXPECT_EQ(task->deadline()->day(), a->endDate()->day());
    f.panel->setValueForKey(false, "isDeadline");
    EXPECT_FALSE(task->deadline());

    // A summary task is offered only the three summary types.
    auto child = f.addBranch("Child", a.get());
    f.taskOf(*child)->setDuration(HSTimeSpanTask(3600.0));
    EXPECT_EQ(QXTaskInfoManager::constraintTypesForTask(task.get())->numberOfItems(), 3);
    // No task gives no menu at all, not an empty one.
    EXPECT_EQ(QXTaskInfoManager::constraintTypesForTask(nullptr), nullptr);
    // The percent sign is added only when it is missing, so completing a text twice does no harm.
    EXPECT_EQ(QXTaskInfoManager::comboBoxCompletedString("40"), "40%");
    EXPECT_EQ(QXTaskInfoManager::comboBoxCompletedString("40%"), "40%");
}

TEST(QXTaskInfoManagerTest, TaskManagementCompletionRoundsToTensAndThePrintLayoutFreezesThePanel) {
    TaskPanel f;
    // With this time scale type the selected branch has no timed task behind it, which is why the
    // list of tasks is empty below while the completion can be read from the branch.
    f.document->setTimeScaleTypeWithoutCreatingPMEngine(5);
    auto a = f.addBranch("A");
    f.open({});
    // An empty selection gives a different marker here than the priority key did in the first
    // test.
    EXPECT_EQ(f.panel->valueForKey("completion").marker(), QXPanelValue::Marker::NotApplicable);
    f.open({a});
    // Halves go to the even ten: 45 is 4.5 tens and becomes 40, 35 is 3.5 tens and becomes 40 as
    // well, while 46 is past the half and becomes 50. Plain rounding up would show 50 for 45.
    for (auto [stored, shown] : std::vector<std::pair<int64_t, int64_t>>{{46, 50}, {45, 40}, {35, 40}, {44, 40}}) {
        a->setComplete(stored);
        EXPECT_EQ(f.panel->valueForKey("completion").integerValue(), shown) << stored;
    }
    EXPECT_TRUE(f.panel->tasks().empty());
    f.window.layout = 9;
    f.select({});
    f.panel->reloadSelection();
    EXPECT_TRUE(f.panel->branches().empty()); // the print layout: the panel keeps nothing new
}

TEST(QXTaskInfoManagerTest, PredecessorLinksAreDeletedByObject) {
    TaskPanel f;
    auto a = f.addTask("A", at(2, 8), 8);
    auto b = f.addTask("B", at(2, 8), 8);
    auto c = f.addTask("C", at(2, 8), 8);
    auto d = f.addTask("D", at(9, 8), 8);
    auto task = f.taskOf(*d);
    for (const auto& p : {a, b, c})
        ASSERT_TRUE(task->addPredecessorTask(f.taskOf(*p)));
    f.open({d});
    using T = QXTaskInfoManager::Table;
    // Three links and the adding row, which is row 3.
    EXPECT_EQ(f.panel->numberOfRows(T::Predecessors), 4);
    EXPECT_EQ(f.panel->objectValue(T::Predecessors, PredecessorsColumnName, 1).stringValue(), "B");
    // The entry column holds the task's number in the document, not its row. B happens to be
    // number 2 in row 1.
    EXPECT_EQ(f.panel->objectValue(T::Predecessors, PredecessorsColumnEntry, 1).integerValue(), 2);
    EXPECT_TRUE(f.panel->objectValue(T::Predecessors, PredecessorsColumnName, 3).isNil());
    // A name can be chosen only in the adding row, since a link's predecessor is fixed once it
    // exists. The lag of an existing link can be changed.
    EXPECT_TRUE(f.panel->shouldEdit(T::Predecessors, PredecessorsColumnName, 3));
    EXPECT_FALSE(f.panel->shouldEdit(T::Predecessors, PredecessorsColumnName, 0));
    EXPECT_TRUE(f.panel->shouldEdit(T::Predecessors, PredecessorsColumnLag, 0));
    // A, B and C are all linked already and D cannot precede itself, so nobody is left to offer.
    EXPECT_TRUE(f.panel->predecessorCandidates().empty());

    // Rows 0 and 1 (and the adding row): exactly A's and B's links go.
    f.panel->setSelectedRows(T::Predecessors, {0, 1, 3});
    f.panel->deleteRelation();
    ASSERT_EQ(task->relations().size(), 1u);
    EXPECT_EQ(task->relations()[0]->predecessorTask(), f.taskOf(*c));
    f.panel->deleteRelation(); // nothing selected: a beep
    EXPECT_EQ(task->relations().size(), 1u);

    // The adding row offers the tasks that are neither D nor already its predecessors.
    ASSERT_EQ(f.panel->predecessorCandidates().size(), 2u);
    auto menu = f.panel->addPredecessorMenu();
    // The number in the title is the entry number, which tells apart tasks with the same name.
    EXPECT_EQ(menu->itemAtIndex(0)->title(), "#1 A");
    f.panel->addPredecessor(f.taskOf(*a).get());
    EXPECT_EQ(task->relations().size(), 2u);
    // The document is unchanged after the refusal; the alert is the only effect.
    f.panel->addPredecessor(task.get()); // to itself: the model's refusal in an alert
    EXPECT_EQ(f.alerts, 1);
    // Link type and lag.
    f.panel->setObjectValue(T::Predecessors, 3, PredecessorsColumnType, 0);
    EXPECT_EQ(task->relations()[0]->linkType(), 3);
    // "1d" is stored as 8 working hours in seconds, 28800.
    f.panel->setObjectValue(T::Predecessors, "1d", PredecessorsColumnLag, 0);
    EXPECT_DOUBLE_EQ(task->relations()[0]->duration(), 8 * 3600);

    // A document with a single branch has no predecessor rows at all.
    TaskPanel single;
    auto only = single.addTask("Only", at(2, 8), 8);
    single.open({only});
    EXPECT_EQ(single.panel->numberOfRows(T::Predecessors), 0);
}

TEST(QXTaskInfoManagerTest, ResourceRowsAssignCreateAndCheckAddresses) {
    TaskPanel f;
    auto a = f.addTask("A", at(2, 8), 8);
    auto ann = QXResourceList::addTaskResourceForName(*f.document, "Ann");
    ann->setType(1);
    ann->setAddress("ann@example.org");
    auto sand = QXResourceList::addTaskResourceForName(*f.document, "Sand");
    sand->setType(0);
    f.open({a});
    using T = QXTaskInfoManager::Table;
    EXPECT_EQ(f.panel->resourceCandidates(), (std::vector<std::string>{"Ann", "Sand"}));
    // An existing name assigns it without a second resource; a new name creates and assigns; blanks do nothing.
    f.panel->setObjectValue(T::Resources, "Ann", TResourcesColumnName, 0);
    f.panel->setObjectValue(T::Resources, "Sand", TResourcesColumnName, 1);
    // The blank entry leaves row 2 as the adding row, so Bob can go into the same row. Ann and
    // Sand were known before, which makes three resources in all and not five.
    f.panel->setObjectValue(T::Resources, "   ", TResourcesColumnName, 2);
    f.panel->setObjectValue(T::Resources, "Bob", TResourcesColumnName, 2);
    EXPECT_EQ(f.document->taskResources().size(), 3u);
    ASSERT_EQ(a->taskResourceReferences().size(), 3u);
    EXPECT_EQ(f.panel->objectValue(T::Resources, TResourcesColumnLabel, 0).stringValue(), "ann@example.org");

    // Units: a work resource's percent becomes a fraction, a material's stays.
    auto task = f.taskOf(*a);
    task->addResourceAssignmentForResource(ann->uniqueId());
    task->addResourceAssignmentForResource(sand->uniqueId());
    // The type of the resource decides: 30 for Ann means 30 percent and is stored as 0.3, while 30
    // for Sand is a quantity and is stored as it is.
    f.panel->setObjectValue(T::Resources, 30, TResourcesColumnUnit, 0);
    f.panel->setObjectValue(T::Resources, 30, TResourcesColumnUnit, 1);
    EXPECT_NEAR(task->resourceAssignmentForResource(ann->uniqueId())->units(), 0.3, 1e-9);
    EXPECT_NEAR(task->resourceAssignmentForResource(sand->uniqueId())->units(), 30, 1e-9);

    // Clearing a work resource's address in the full table leaves it; the reduced table refuses it with an alert.
    f.panel->setObjectValue(T::Resources, "", TResourcesColumnLabel, 0);
    EXPECT_EQ(ann->address().value_or(""), "ann@example.org");
    // Still no alert, so the full table drops the empty address silently. It does complain about a
    // text that is not an address, as the second alert below shows.
    EXPECT_EQ(f.alerts, 0);
    f.panel->setObjectValue(T::ResourcesTM, "", TResourcesColumnLabel, 0);
    EXPECT_EQ(f.alerts, 1);
    f.panel->setObjectValue(T::Resources, "nobody", TResourcesColumnLabel, 0);
    EXPECT_EQ(f.alerts, 2);
    EXPECT_EQ(ann->address().value_or(""), "ann@example.org");

    // Removing: the adding row selected beeps; resource rows lose their references.
    f.panel->setSelectedRows(T::Resources, {0, 3});
    f.panel->removeResource();
    EXPECT_EQ(a->taskResourceReferences().size(), 3u);
    // Ann and Bob go and Sand stays between them. Rows handled one by one from the top would shift
    // and miss Bob.
    f.panel->setSelectedRows(T::Resources, {0, 2});
    f.panel->removeResource();
    ASSERT_EQ(a->taskResourceReferences().size(), 1u);
    EXPECT_EQ(f.panel->objectValue(T::Resources, TResourcesColumnName, 0).stringValue(), "Sand");
}

TEST(QXTaskInfoManagerTest, TheSheetsFieldsShowAndWriteTheirKeys) {
    TaskPanel f;
    auto a = f.addTask("A", at(2, 8), 8);
    auto b = f.addTask("B", at(3, 8), 8);
    a->setPriority(1);
    b->setPriority(2);
    // The selection is set without open(), as starting the sheet attaches the controller and loads
    // the selection itself.
    f.select({a, b});
    auto parent = std::make_shared<platform::Window>(platform::Rect{0, 0, 600, 400}, platform::Window::Titled);
    // A weak pointer watches the panel's life without prolonging it.
    std::weak_ptr<QXTaskInfoManager> weak = f.panel;
    f.panel->beginSheetForWindowController(&f.window, parent.get());
    ASSERT_TRUE(f.panel->sheet());
    EXPECT_EQ(parent->attachedSheet(), f.panel->sheet());
    auto* priority = f.panel->fieldForKey("priority");
    ASSERT_TRUE(priority);
    // Mixed priorities, 1 and 2, leave the text empty and show the hint as a placeholder, so the
    // hint can never be written back as a value.
    EXPECT_EQ(priority->stringValue(), "");
    EXPECT_EQ(priority->placeholderString(), "Multiple Values");
    EXPECT_EQ(f.panel->fieldForKey("branchTitle")->placeholderString(), "Multiple Values");
    priority->setStringValue("7");
    // Setting the text alone changes no task; the click sends the field's action, which writes the
    // 7 to both.
    priority->performClick();
    EXPECT_EQ(a->priority(), 7);
    EXPECT_EQ(b->priority(), 7);
    EXPECT_EQ(priority->stringValue(), "7");
    // Done ends the sheet; the panel lets itself go once nobody else holds it.
    f.panel->done();
    EXPECT_FALSE(parent->attachedSheet());
    f.panel.reset();
    // The last reference may be held by work still waiting in the run loop, so the loop is emptied
    // before the check.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(weak.expired());
    parent->close();
}
