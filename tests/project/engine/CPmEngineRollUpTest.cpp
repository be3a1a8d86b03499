// Work and cost roll-up into summary tasks around planning runs. Ana works at 50 an hour; a cable costs 3 a
// piece. Work is in hours.
#include "EngineTestSupport.h"

#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskResourceNode.h"

#include <gtest/gtest.h>

namespace {

struct RollUpFixture : EngineFixture {
    std::shared_ptr<QXTaskResourceNode> ana = QXTaskResourceNode::taskResourceWithName("Ana");
    std::shared_ptr<QXTaskResourceNode> cable = QXTaskResourceNode::taskResourceWithName("Cable");
    std::shared_ptr<QXTaskNode> top = task("Top", WorkDay);
    std::shared_ptr<QXTaskNode> left = task("Left", WorkDay, top);
    std::shared_ptr<QXTaskNode> first = task("First", 2 * WorkDay, left);
    std::shared_ptr<QXTaskNode> second = task("Second", WorkDay, left);
    std::shared_ptr<QXTaskNode> right = task("Right", WorkDay, top);
    std::shared_ptr<QXTaskNode> third = task("Third", 3 * WorkDay, right);

    RollUpFixture() {
        document->addTaskResource(ana);
        ana->setStandardRateWithFormat(2, 50);
        document->addTaskResource(cable);
        cable->setStandardRateWithFormat(8, 3);
        // Work is measured between the planned dates.
        plan();
        // 16 hours of Ana (800), 8 hours of Ana and one cable (403), 24 hours of Ana (1200).
        assign(ana, first);
        assign(ana, second);
        assign(cable, second);
        assign(ana, third);
        plan();
    }
    static QXBranchNode* branchOf(const std::shared_ptr<QXTaskNode>& node) {
        return static_cast<QXBranchNode*>(node->parentNode());
    }
    void assign(const std::shared_ptr<QXTaskResourceNode>& resource, const std::shared_ptr<QXTaskNode>& node) {
        branchOf(node)->addReferenceForTaskResource(resource);
    }
    std::vector<double> hours() const {
        std::vector<double> result;
        for (const auto& node : {top, left, right})
            result.push_back(node->workDuration() / Hour);
        return result;
    }
    std::vector<double> costs() const { return {top->cost(), left->cost(), right->cost()}; }
};

} // namespace

TEST(CPmEngineRollUp, WorkAndCostsFollowTheTree) {
    struct Case {
        const char* label;
        std::function<void(RollUpFixture&)> change;
        std::vector<double> hours; // top, left, right
        std::vector<double> costs;
    };
    const Case cases[] = {
        {"as built", [](RollUpFixture&) {}, {48, 24, 24}, {2403, 1203, 1200}},
        // Second moves under Right.
        {"moved",
         [](RollUpFixture& f) {
             auto branch = f.branchOf(f.second)->shared_from_this();
             auto moved = std::static_pointer_cast<QXBranchNode>(branch);
             f.branchOf(f.left)->removeBranch(moved);
             f.branchOf(f.right)->insertBranchAtIndex(moved, -1);
         },
         {48, 16, 32},
         {2403, 800, 1603}},
        // First goes with its work and cost.
        {"deleted",
         [](RollUpFixture& f) {
             f.branchOf(f.left)->removeBranch(
                 std::static_pointer_cast<QXBranchNode>(f.branchOf(f.first)->shared_from_this()));
         },
         {32, 8, 24},
         {1603, 403, 1200}},
        // An inactive task's cost leaves its active summary; its work stays.
        {"inactive", [](RollUpFixture& f) { f.third->setActive(false); }, {48, 24, 24}, {1203, 1203, 0}},
        // Twice the duration of First (fixed units) doubles its work and cost.
        {"longer",
         [](RollUpFixture& f) { f.first->setDuration(HSTimeSpanTask(4 * WorkDay)); },
         {64, 40, 24},
         {3203, 2003, 1200}},
    };
    for (const auto& c : cases) {
        RollUpFixture f;
        c.change(f);
        f.plan();
        EXPECT_EQ(f.hours(), c.hours) << c.label;
        EXPECT_EQ(f.costs(), c.costs) << c.label;
    }
}

// Work and cost entered on tasks without resources survive the runs and roll up to every summary above them.
TEST(CPmEngineRollUp, EnteredWorkReachesEveryAncestor) {
    EngineFixture f;
    auto top = f.task("Top", WorkDay);
    auto middle = f.task("Middle", WorkDay, top);
    auto leaf = f.task("Leaf", WorkDay, middle);
    auto other = f.task("Other", WorkDay, top);
    f.plan();
    leaf->setWork(HSTimeSpanTask(10 * Hour), false);
    other->setWork(HSTimeSpanTask(5 * Hour), false);
    other->setCost(70);
    f.plan();
    EXPECT_EQ(other->cost(), 70);
    EXPECT_EQ(top->cost(), 70);
    EXPECT_EQ(middle->workDuration(), 10 * Hour);
    EXPECT_EQ(top->workDuration(), 15 * Hour);
}

// A summary linked to a successor is rolled up before the successor is placed, with the summaries below it first:
// shortening a task two levels down moves the successor in the same run.
TEST(CPmEngineRollUp, ASuccessorOfANestedSummaryFollowsInOneRun) {
    EngineFixture f;
    auto outer = f.task("Outer", WorkDay);
    auto inner = f.task("Inner", WorkDay, outer);
    auto deep = f.task("Deep", 5 * WorkDay, inner);
    auto after = f.task("After", WorkDay);
    f.link(outer, after);
    f.plan();
    ASSERT_EQ(dateText(after->beginDate()), "03-09 08:00");
    const uint64_t runs = f.engine->planningRunCount();
    deep->setDuration(HSTimeSpanTask(WorkDay));
    f.plan();
    EXPECT_EQ(f.engine->planningRunCount(), runs + 1);
    EXPECT_EQ(dateText(inner->endDate()), "03-02 17:00");
    EXPECT_EQ(dateText(after->beginDate()), "03-03 08:00");
}
