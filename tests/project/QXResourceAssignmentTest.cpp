/*
 * Tests how resources are assigned to tasks and what follows for work, units, cost and dates.
 * Adding a resource reference to a branch creates the assignment on its task; changing work,
 * units, duration or rate then recomputes the others according to the scheduling mode. Mode 0
 * keeps the units, 1 the duration and 2 the work. Summary tasks add up their children, but only
 * when updateResourceAssignments() or updateCost() is called. The last tests cover saving, undo
 * and tasks that move between branches.
 */
#include "ProjectTestSupport.h"

#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/xml/XMLElement.h"
#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskResourceNode.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Where two texts first differ, for readable failures.
std::string difference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // Shows 160 characters before the difference and 100 from it on: at i = 500 the excerpt runs
    // from 340 to 600. The comparison comes first because the unsigned subtraction would wrap for
    // a small i. The start cannot pass the end of either text, as i stops at the shorter one, so
    // substr does not throw.
    const size_t from = i > 160 ? i - 160 : 0;
    return "\n  got: ..." + a.substr(from, 260) + "\n  not: ..." + b.substr(from, 260);
}

struct QXResourceAssignmentTest : ::testing::Test {
    ProjectFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.addBranch("Plan");
    std::shared_ptr<QXBranchNode> leaf = fixture.addBranch("Build", root.get());
    std::shared_ptr<QXTaskResourceNode> ana = QXTaskResourceNode::taskResourceWithName("Ana");
    std::shared_ptr<QXTaskResourceNode> cable = QXTaskResourceNode::taskResourceWithName("Cable");

    // Ana costs 50 an hour (format 2) and Cable 3 per use (format 8). The task lasts 24 working
    // hours, three days. Settling at the end gives the tests an empty undo stack.
    QXResourceAssignmentTest() {
        fixture.document->addTaskResource(ana);
        fixture.document->addTaskResource(cable);
        ana->setStandardRateWithFormat(2, 50);
        cable->setStandardRateWithFormat(8, 3);
        task()->setDuration(HSTimeSpanTask(24 * Hour));
        fixture.settle();
    }
    std::shared_ptr<QXTaskNode> task() { return fixture.taskOf(*leaf); }
    // The assignment is not created directly: it appears on the task when the branch gets the
    // reference, and is then looked up by the resource's id.
    std::shared_ptr<QXResourceAssignmentNode> assign(const std::shared_ptr<QXTaskResourceNode>& resource) {
        leaf->addReferenceForTaskResource(resource);
        return task()->resourceAssignmentForResource(resource->uniqueId());
    }
    // A missing date becomes a word, so that it can be compared and shows up readably in a
    // failure.
    std::string text(const std::optional<HSDateTime>& date) { return date ? date->XMLDateTimeString() : "none"; }
};

} // namespace

TEST_F(QXResourceAssignmentTest, AssigningAResourceSpreadsTheTaskOverIt) {
    auto work = assign(ana);
    auto material = assign(cable);
    ASSERT_TRUE(work && material);
    EXPECT_EQ(work->taskResource(), ana);
    EXPECT_DOUBLE_EQ(work->workDuration(), 24 * Hour);
    EXPECT_EQ(work->units(), 1);
    // Material does no work; its units count uses instead of a share of working time.
    EXPECT_EQ(material->workDuration(), 0);
    EXPECT_EQ(material->units(), 1);
    // Only work resources count towards the task's work.
    EXPECT_DOUBLE_EQ(task()->workDuration(), 24 * Hour);
    EXPECT_EQ(task()->resourceAssignmentsByType(1), std::vector{work});
    EXPECT_EQ(work->unitsAsStringForResourceType(), "100%");
    EXPECT_EQ(task()->resourceAssignmentForId(work->uniqueId()), work);
    // 24 hours at 50 an hour, and one use of the material at 3.
    EXPECT_DOUBLE_EQ(work->cost(), 1200);
    EXPECT_DOUBLE_EQ(material->cost(), 3);
    EXPECT_DOUBLE_EQ(task()->cost(), 1203);
}

TEST_F(QXResourceAssignmentTest, CostsFollowRatesWorkUnitsAndCompletion) {
    auto work = assign(ana);
    auto material = assign(cable);
    struct Case {
        double workHours;
        double units;
        int64_t complete;
        double workCost;
        double materialCost;
    } cases[] = {
        {8, 1, 0, 400, 3},      // a day at 50 an hour
        {12, 1, 0, 600, 3},     // longer than a working day: the same rate, no other rate applies
        {8, 10, 0, 400, 30},    // ten uses of the material at 3
        {40, 10, 25, 2000, 30}, // a quarter done
    };
    // Each row sets work, units and completion anew, so no row depends on the one before. In the
    // last, 40 * 50 + 10 * 3 = 2030, of which a quarter, 507.5, is actual cost and 1522.5 remains.
    for (const auto& c : cases) {
        work->setWorkDuration(c.workHours * Hour);
        material->setUnits(c.units);
        leaf->setComplete(c.complete);
        task()->updateCost();
        EXPECT_DOUBLE_EQ(work->cost(), c.workCost) << c.workHours;
        EXPECT_DOUBLE_EQ(material->cost(), c.materialCost) << c.units;
        EXPECT_DOUBLE_EQ(task()->cost(), c.workCost + c.materialCost);
        EXPECT_DOUBLE_EQ(task()->actualCost(), (c.workCost + c.materialCost) * c.complete / 100);
        EXPECT_DOUBLE_EQ(task()->remainingCost(), task()->cost() - task()->actualCost());
    }
    // A quarter of 40 hours is done, the rest remains.
    task()->updateResourceAssignments(false, false);
    EXPECT_DOUBLE_EQ(work->actualWorkDuration(), 10 * Hour);
    EXPECT_DOUBLE_EQ(work->remainingWorkDuration(), 30 * Hour);
    // A new rate changes every cost at once.
    ana->setStandardRate(100);
    EXPECT_DOUBLE_EQ(work->cost(), 4000);
    // Remaining cost edits are the user's; units edits recompute.
    work->setRemainingCost(7);
    // The 7 entered on the assignment does not reach the task, which still has three quarters of
    // each cost left: 3000 of 4000 and 22.5 of 30.
    EXPECT_DOUBLE_EQ(task()->remainingCost(), 3000 + 22.5);
    material->setUnits(20);
    EXPECT_DOUBLE_EQ(task()->cost(), 4000 + 60);
}

TEST_F(QXResourceAssignmentTest, WorkIsSpreadByTheSchedulingMode) {
    auto work = assign(ana);
    // Taken before any change, because the dates are expected to hold in the first mode and the
    // start in the second.
    const auto start = task()->beginDate(), finish = task()->endDate();

    // Fixed duration: twice the work is twice the units; the dates stay.
    task()->setSchedulingMode(1);
    ASSERT_TRUE(task()->setWorkDuration(48 * Hour));
    EXPECT_DOUBLE_EQ(work->workDuration(), 48 * Hour);
    // 48 hours of work within 24 hours of duration need 2 units.
    EXPECT_DOUBLE_EQ(work->units(), 2);
    EXPECT_EQ(text(task()->endDate()), text(finish));

    // Fixed units: twice the work takes twice as long on the resource's calendar.
    task()->setSchedulingMode(0);
    // Puts the units back from 2 to 1 without recomputing anything, so the next step starts from
    // one full unit.
    work->setUnitsWithoutEvaluate(1);
    ASSERT_TRUE(task()->setWorkDuration(96 * Hour));
    EXPECT_DOUBLE_EQ(work->workDuration(), 96 * Hour);
    EXPECT_EQ(text(task()->beginDate()), text(start));
    // 96 hours are twelve days of 8 hours. From Monday the 2nd, with two weekends left out, the
    // twelfth is Tuesday the 17th.
    EXPECT_EQ(text(task()->endDate()), text(at(17, 17)));
    EXPECT_DOUBLE_EQ(task()->durationSeconds(), 96 * Hour);

    // Work set to 0 leaves the assignments' work as it was.
    ASSERT_TRUE(task()->setWorkDuration(0));
    EXPECT_DOUBLE_EQ(work->workDuration(), 96 * Hour);

    // Fixed work: a longer task needs fewer units for the same work.
    task()->setSchedulingMode(2);
    work->setUnitsWithoutEvaluate(1);
    work->setWorkDuration(96 * Hour);
    task()->setDuration(HSTimeSpanTask(192 * Hour));
    // 96 hours of work over 192 hours of duration leave half a unit.
    EXPECT_DOUBLE_EQ(work->units(), 0.5);
    EXPECT_DOUBLE_EQ(work->workDuration(), 96 * Hour);
}

TEST_F(QXResourceAssignmentTest, ADivisionByZeroIsRefusedAndNeverStored) {
    auto work = assign(ana);
    // Fixed work: a duration of 0 would need infinite units.
    task()->setSchedulingMode(2);
    // Clears the mode change from the undo stack, so that an entry found below could only come
    // from the refused duration.
    fixture.settle();
    task()->setDuration(HSTimeSpanTask(0));
    // The setter reports nothing; the refusal shows in the unchanged 24 hours and the empty undo
    // stack.
    EXPECT_DOUBLE_EQ(task()->durationSeconds(), 24 * Hour);
    EXPECT_TRUE(std::isfinite(work->units()));
    EXPECT_FALSE(fixture.undo->canUndo());

    // Fixed duration: a task without duration has no units to give.
    task()->setSchedulingMode(1);
    // A milestone has a duration of 0, which the next line confirms before the refusal is tested.
    task()->setMilestone(true);
    ASSERT_EQ(task()->durationSeconds(), 0);
    const double before = task()->workDuration();
    EXPECT_FALSE(task()->setWorkDuration(before + 8 * Hour));
    EXPECT_DOUBLE_EQ(task()->workDuration(), before);
    EXPECT_TRUE(std::isfinite(work->units()));

    // From 0 units there is no proportion: the work stays as it is.
    work->setUnitsWithoutEvaluate(0);
    work->setWorkDuration(8 * Hour);
    // Going from 0 to 2 units would scale the work by 2 / 0.
    work->setUnits(2);
    EXPECT_DOUBLE_EQ(work->workDuration(), 8 * Hour);
}

TEST_F(QXResourceAssignmentTest, SummaryTasksRollUpWorkAndActiveCosts) {
    auto second = fixture.addBranch("Test", root.get());
    auto secondTask = fixture.taskOf(*second);
    assign(ana);
    second->addReferenceForTaskResource(cable);
    auto summary = fixture.taskOf(*root);
    // The summary's work is computed in this call, so it has to come before the value is read.
    // Cable adds nothing to the 24 hours because it is material.
    summary->updateResourceAssignments(false, false);
    EXPECT_DOUBLE_EQ(summary->workDuration(), 24 * Hour);
    summary->updateCost();
    EXPECT_DOUBLE_EQ(summary->cost(), 1200 + 3);
    secondTask->setActive(false);
    // An inactive child drops out of the total, which loses the 3 for the material.
    summary->updateCost();
    EXPECT_DOUBLE_EQ(summary->cost(), 1200);
    // Once the summary is inactive too, its children count whether active or not, and the 3 comes
    // back.
    summary->setActive(false);
    summary->updateCost();
    EXPECT_DOUBLE_EQ(summary->cost(), 1200 + 3);
}

TEST_F(QXResourceAssignmentTest, AssignmentElementsKeepTheirFieldsAndDates) {
    auto element = platform::XMLElement::withXMLString(
        "<assignment uid=\"{A1}\" cost=\"0.1\" remainingcost=\"2\" actualcost=\"3\" work=\"PT8H00M00S\" "
        "resource.ref=\"{R1}\" start=\"Y2026/3/2 8:0:0\" end=\"Y2026/3/3 17:0:0\"/>");
    auto read = QXResourceAssignmentNode::withParentXMLElement(nullptr, element);
    ASSERT_TRUE(read);
    // The element has no units, which means 1. For the same reason a value of 1 is left out when
    // writing, as checked below.
    EXPECT_EQ(read->units(), 1.0);
    // Costs are read in single precision, so 0.1 comes back as the nearest float and does not
    // equal the double 0.1.
    EXPECT_EQ(read->cost(), static_cast<double>(0.1f));
    EXPECT_EQ(read->workDuration(), 8 * Hour);
    EXPECT_EQ(read->remainingWorkDuration(), 0);
    EXPECT_EQ(read->taskResourceId(), "{R1}");
    EXPECT_EQ(text(read->beginDate()), text(at(2, 8)));
    const std::string written = read->XMLElement().XMLString();
    EXPECT_EQ(written.find("units="), std::string::npos);
    // The dates are written as well as read.
    EXPECT_NE(written.find("start=\"Y2026/3/2 8:0:0\" end=\"Y2026/3/3 17:0:0\""), std::string::npos) << written;
    read->setUnitsWithoutEvaluate(0.5);
    EXPECT_NE(read->XMLElement().XMLString().find("units=\"0.5\""), std::string::npos);

    // Through a saved document, with the resource resolved.
    assign(ana)->setBeginDate(at(3, 9));
    platform::Error error;
    auto opened = QXDocumentNode::withZipData(*fixture.document->zipData(), &error);
    ASSERT_TRUE(opened) << error.localizedDescription();
    // The plan is entry 0 and Build entry 1. The cast is not checked at run time, so the index has
    // to hit the branch with the project's task.
    auto task = std::static_pointer_cast<QXTaskNode>(opened->allBranches()[1]->storedTask());
    ASSERT_EQ(task->assignments().size(), 1u);
    // Compares pointers: the assignment must refer to the opened document's own resource, not to
    // an equal one. Ana was added first and so stands at index 0.
    EXPECT_EQ(task->assignments()[0]->taskResource(), opened->taskResources()[0]);
    EXPECT_EQ(text(task->assignments()[0]->beginDate()), text(at(3, 9)));
    EXPECT_EQ(opened->contentsData().string(), fixture.document->contentsData().string());

    const auto valid = validatesAgainstContentsSchema(fixture.document->contentsData());
    // An empty result means that the schema could not be checked. The skip stands last so that the
    // checks above have already run.
    if (!valid)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_TRUE(*valid);
}

TEST_F(QXResourceAssignmentTest, AssigningUnassigningAndEditingAreUndoneAndRedone) {
    // Ends the pass first, so that the edit becomes one undo step, and leaves out the save time,
    // which would make equal documents differ.
    auto state = [&] {
        fixture.endPass();
        return withoutSaveTime(fixture.document->contentsData().string());
    };
    // Filled by the first edit and used by later ones, so that edit has to stay in front.
    std::shared_ptr<QXResourceAssignmentNode> work;
    std::pair<const char*, std::function<void()>> edits[] = {
        {"assign", [&] { work = assign(ana); }},
        {"assign material", [&] { assign(cable); }},
        {"units", [&] { work->setUnits(0.5); }},
        {"work", [&] { work->setWorkDuration(4 * Hour); }},
        {"dates", [&] { work->setEndDate(at(4, 12)); }},
        {"unassign", [&] { leaf->removeTaskResourceForUID(cable->uniqueId()); }},
        {"rate", [&] { ana->setStandardRateWithFormat(3, 800); }},
        {"remove resource", [&] { fixture.document->removeTaskResource(ana); }},
    };
    std::vector<std::string> states = {state()};
    for (const auto& [name, edit] : edits) {
        edit();
        states.push_back(state());
        EXPECT_NE(states.back(), states[states.size() - 2]) << name;
    }
    // Removing the resource from the document also removes its assignment; the material's went two
    // edits earlier.
    EXPECT_TRUE(task()->assignments().empty());
    for (size_t i = std::size(edits); i > 0; --i) {
        fixture.undo->undo();
        // Compares inside EXPECT_TRUE so that a failure prints the short excerpt and not two whole
        // documents.
        EXPECT_TRUE(state() == states[i - 1]) << "undo of " << edits[i - 1].first << difference(state(), states[i - 1]);
    }
    for (size_t i = 1; i <= std::size(edits); ++i) {
        fixture.undo->redo();
        EXPECT_TRUE(state() == states[i]) << "redo of " << edits[i - 1].first << difference(state(), states[i]);
    }
}

TEST_F(QXResourceAssignmentTest, TheResourcesOwnCalendarsDecideTheFinish) {
    auto work = assign(ana);
    // Ana works Saturday 2026-03-07; the project does not.
    ana->calendar()->addDayForDate(at(7));
    ASSERT_TRUE(task()->setWorkDuration(48 * Hour));
    // 48 hours are six days of 8 hours. Monday the 2nd to Friday gives five, and Ana's working
    // Saturday is the sixth; on the project's calendar the task would end on Monday the 9th.
    EXPECT_EQ(text(task()->endDate()), text(at(7, 17)));
    // Without units the task takes no time at all on that calendar.
    work->setUnitsWithoutEvaluate(0);
    // The units were set without recomputing, so the dates change only with this call.
    task()->updateTask(true);
    EXPECT_EQ(text(task()->endDate()), text(task()->beginDate()));
}

TEST_F(QXResourceAssignmentTest, AssignmentsOfUnknownResourcesAreDroppedWhenATaskJoins) {
    assign(ana);
    auto copy = std::static_pointer_cast<QXTaskNode>(task()->copy());
    auto assignments = copy->assignments();
    ASSERT_EQ(assignments.size(), 1u);
    // No resource in the document has this id, so the assignment cannot be resolved when the copy
    // joins a branch.
    assignments.push_back(QXResourceAssignmentNode::withTaskResourceID("{GONE}"));
    copy->setResourceAssignments(assignments);
    auto other = fixture.addBranch("Other", root.get());
    other->setTask(copy);
    ASSERT_EQ(copy->assignments().size(), 1u);
    EXPECT_EQ(copy->assignments()[0]->taskResource(), ana);
    // The copied task has to own a separate assignment, or editing one task would change the
    // other.
    EXPECT_NE(copy->assignments()[0], task()->assignments()[0]);
}
