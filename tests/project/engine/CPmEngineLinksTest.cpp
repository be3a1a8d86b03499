// Execution order, link validation and the repair of links the order cannot use.
#include "EngineTestSupport.h"

#include "model/QXReferenceNode.h"
#include "project/engine/CTaskRelation.h"
#include "project/engine/CTaskTimeInfo.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Asks the engine's base document for its order directly, without a planning run, and returns the
// titles in that order so that the assertions can name tasks.
std::vector<std::string> orderTitles(EngineFixture& f) {
    std::vector<CTaskTimeInfo*> order;
    f.engine->baseDocument()->CreateExecutionOrderList(order);
    std::vector<std::string> titles;
    for (CTaskTimeInfo* task : order)
        titles.push_back(task->title());
    return titles;
}

// A title that is not in the list gives list.size(), which counts as later than every title
// present. The order test therefore asserts the number of entries before it compares positions.
size_t position(const std::vector<std::string>& list, const std::string& title) {
    return static_cast<size_t>(std::find(list.begin(), list.end(), title) - list.begin());
}

size_t linkCount(EngineFixture& f) {
    return f.document->allTasksRelations().size();
}

} // namespace

TEST(CPmEngineOrder, PredecessorsAndEverythingBelowThemComeFirst) {
    EngineFixture f;
    auto x = f.task("X", WorkDay);
    auto summary = f.task("S", WorkDay);
    f.task("S1", WorkDay, summary);
    f.task("S2", WorkDay, summary);
    auto b = f.task("B", WorkDay);
    auto a = f.task("A", WorkDay);
    // Both links run against the order of creation: B was made before A, and X before S. An order
    // that merely followed creation would fail the comparisons below.
    f.link(a, b);
    f.link(summary, x);
    const auto order = orderTitles(f);
    ASSERT_EQ(order.size(), 6u);
    EXPECT_LT(position(order, "A"), position(order, "B"));
    // Only the summary S is linked to X, yet S1 and S2 have to come before X as well, because a
    // link from a summary waits for everything below it.
    for (const char* below : {"S", "S1", "S2"})
        EXPECT_LT(position(order, below), position(order, "X")) << below;
    EXPECT_LT(position(order, "S"), position(order, "S1"));
}

TEST(CPmEngineOrder, ValidationCodes) {
    EngineFixture f;
    auto summary = f.task("S", WorkDay);
    auto sub = f.task("S1", WorkDay, summary);
    auto x = f.task("X", WorkDay);
    auto a = f.task("A", WorkDay);
    auto b = f.task("B", WorkDay);
    f.link(a, b);
    f.link(summary, x);
    struct Case {
        std::shared_ptr<QXTaskNode> predecessor;
        std::shared_ptr<QXTaskNode> successor;
        uint64_t code;
    };
    // With A to B and S to X in place, S1 to X counts as existing because the link of its summary
    // already covers it, and X to S1 closes a cycle for the same reason. B to X is the one pair
    // without an objection and gives 0.
    const Case cases[] = {
        {a, a, QXTaskNode::LinkToItself},
        {a, b, QXTaskNode::LinkExists},
        {b, a, QXTaskNode::LinkCycle},
        {summary, sub, QXTaskNode::LinkSummaryToSubtask},
        {sub, summary, QXTaskNode::LinkSummaryToSubtask},
        {sub, x, QXTaskNode::LinkExists},
        {x, sub, QXTaskNode::LinkCycle},
        {b, x, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.engine->validateTaskRelation(*c.predecessor, *c.successor), c.code)
            << c.predecessor->parentNode()->uniqueId();
        EXPECT_EQ(f.engine->isValidLink(*c.predecessor, *c.successor), c.code == 0);
    }
    // The task node asks the engine and reports its refusal.
    platform::Error error;
    // Asking for B as predecessor of A would add B to A against the existing A to B, so no link
    // comes back and the error carries the reason.
    EXPECT_EQ(a->addPredecessorTask(b, &error), nullptr);
    EXPECT_EQ(error.failureReason, "Cycle has been detected in the project management graph");
    EXPECT_NE(x->addPredecessorTask(b), nullptr);
}

// A file whose links run A to B, B to C and C to A loses exactly one of them at the next run, with a warning
// naming both tasks, and undo brings it back.
TEST(CPmEngineOrder, CycleLosesOneLinkUndoably) {
    EngineFixture f;
    auto a = f.task("A", WorkDay);
    auto b = f.task("B", WorkDay);
    auto c = f.task("C", WorkDay);
    f.link(a, b);
    f.link(b, c);
    f.link(c, a);
    // Forgets the steps that built the links, so the undo below can only take back what the run
    // itself changed.
    f.undo->removeAllActions();
    f.plan();
    EXPECT_EQ(linkCount(f), 2u);
    ASSERT_EQ(f.engine->warnings().size(), 1u);
    const std::string& warning = f.engine->warnings()[0];
    EXPECT_NE(warning.find("cycle"), std::string::npos);
    // Four quotation marks are two quoted titles, one for each end of the removed link.
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '"'), 4);
    // The remaining two links are planned in a row.
    std::vector<std::string> starts{dateText(a->beginDate()), dateText(b->beginDate()), dateText(c->beginDate())};
    // The test leaves open which link goes. If it is C to A, the tasks start on 03-02, 03-03 and
    // 03-04 in the order A, B, C; any other choice only rotates the names, so the dates are sorted
    // first.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<std::string>{"03-02 08:00", "03-03 08:00", "03-04 08:00"}));
    f.endPass();
    ASSERT_TRUE(f.undo->canUndo());
    f.undo->undo();
    EXPECT_EQ(linkCount(f), 3u);
}

TEST(CPmEngineOrder, LinksTheOrderCannotUseAreRemovedWithWarnings) {
    EngineFixture f;
    auto summary = f.task("Summary", WorkDay);
    auto sub = f.task("Sub", WorkDay, summary);
    auto lone = f.task("Lone", WorkDay);
    f.link(summary, sub);
    // A link whose predecessor is nowhere, and a successor entry that names no link.
    auto dangling = f.link(lone, sub);
    // Points the link at an id that belongs to no task here. The engine's own entry for the link
    // is then told to forget its predecessor too, so that neither side still leads to Lone.
    dangling->predecessorTaskRef()->setTargetRef("task:{00000000-0000-0000-0000-000000000001}");
    f.engine->baseDocument()->taskForNode(sub.get())->GetPredecessors().back()->forgetPredecessor();
    lone->removeAllSuccessors();
    auto stale = std::make_shared<QXReferenceNode>();
    stale->setType(7);
    stale->setTargetRef("relation:{00000000-0000-0000-0000-000000000002}");
    lone->setSuccessors({stale});
    f.undo->removeAllActions();
    f.plan();
    EXPECT_TRUE(sub->relations().empty());
    EXPECT_TRUE(lone->successors().empty());
    // One warning for each broken item: the link from Summary to its own subtask, the link without
    // a predecessor, and the successor entry without a link.
    ASSERT_EQ(f.engine->warnings().size(), 3u);
    EXPECT_NE(f.engine->warnings()[0].find("\"Sub\""), std::string::npos);
    f.endPass();
    f.undo->undo();
    EXPECT_EQ(sub->relations().size(), 2u);
}

TEST(CPmEngineOrder, FinishDrivenLinkIntoSummaryIsAskedAbout) {
    using Answer = CQxBaseDocument::SummaryLinkAnswer;
    // Each row holds the answer given, the number of links left and the type of the remaining one:
    // 1 is finish to start, 3 is start to start. The type in the Remove row is not compared, as no
    // link is left.
    for (auto [answer, links, type] :
         {std::tuple{Answer::Remove, 0u, 0}, std::tuple{Answer::ConvertToFinishStart, 1u, 1},
          std::tuple{Answer::ConvertToStartStart, 1u, 3}}) {
        EngineFixture f;
        std::string asked;
        CQxBaseDocument::summaryLinkQuestion() = [&, answer = answer](const std::string& title, const std::string&) {
            asked = title;
            return answer;
        };
        auto p = f.task("P", WorkDay);
        auto summary = f.task("Summary", WorkDay);
        f.task("Child", WorkDay, summary);
        f.link(p, summary, 0);
        f.plan();
        EXPECT_EQ(asked, "Task P is linked to Summary with a Finish To Finish relationship.");
        ASSERT_EQ(summary->relations().size(), links);
        if (links) {
            EXPECT_EQ(summary->relations()[0]->linkType(), type);
        }
        // The question is shared by all documents and the handler above refers to a local of this
        // loop pass, so it is replaced by one that captures nothing before that local goes away.
        CQxBaseDocument::summaryLinkQuestion() = [](const std::string&, const std::string&) { return Answer::Remove; };
    }
}
