#include "EngineTestSupport.h"

#include "model/QXReferenceNode.h"
#include "project/engine/CBaseNode.h"
#include "project/engine/CTaskRelation.h"
#include "project/engine/CTaskTimeInfo.h"
#include "project/engine/CTimeTypeProjectManagement.h"
#include "project/engine/CQxBaseDocument.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> titles(const std::vector<CBaseNode*>& nodes) {
    std::vector<std::string> list;
    for (CBaseNode* node : nodes)
        list.push_back(node->branch().title());
    return list;
}

using Titles = std::vector<std::string>;

} // namespace

TEST(GUIDUtil, FormsOfOneIdentifierAndOrder) {
    auto bracketed = GUIDUtil::convertFromNSString("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    ASSERT_TRUE(bracketed);
    EXPECT_EQ(GUIDUtil::convertFromNSString("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"), bracketed);
    EXPECT_EQ(GUIDUtil::convertFromNSString("0A1B2C3D4E5F60718293A4B5C6D7E8F9"), bracketed);
    for (const char* damaged :
         {"", "task-1", "{0A1B2C3D+4E5F-6071-8293-A4B5C6D7E8F9}", "0A1B2C3D4E5F60718293A4B5C6D7E8FZ"})
        EXPECT_FALSE(GUIDUtil::convertFromNSString(damaged)) << damaged;
    EXPECT_LT(*GUIDUtil::convertFromNSString("0FFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"),
              *GUIDUtil::convertFromNSString("10000000-0000-0000-0000-000000000000"));
    EXPECT_LT(*GUIDUtil::convertFromNSString("10000000-0000-0000-0000-000000000001"),
              *GUIDUtil::convertFromNSString("10000000-0000-0000-0000-000000000002"));
}

// A node whose identifier is no UUID, or one another node holds, is entered under a fresh identifier.
TEST(CQxBaseDocument, DamagedIdentifiersGetFreshOnesWithAWarning) {
    EngineFixture f;
    auto a = f.task("A", WorkDay);
    auto b = f.task("B", WorkDay);
    f.link(a, b);
    f.engine.reset();
    f.document->setTimeScaleTypeWithoutCreatingPMEngine(0);
    f.document->setTimeScaleTypeWithoutCreatingPMEngine(QXDocumentNode::ProjectManagementTimeScale);
    // Damage the identifiers as a foreign file would: the link still names A by its text.
    struct Rename : QXNode {
        static void to(QXNode& node, const std::string& identifier) {
            static_cast<Rename&>(node).setStoredId(identifier);
        }
    };
    Rename::to(*a, "task-a");
    a->relations();
    b->relations().front()->predecessorTaskRef()->setTargetRef("task:task-a");
    Rename::to(*f.addBranch("Twin"), b->parentNode()->uniqueId());
    f.engine = f.document->pmEngine();
    ASSERT_TRUE(f.engine);
    f.plan();
    EXPECT_EQ(f.engine->warnings().size(), 2u);
    EXPECT_EQ(dateText(b->beginDate()), "03-03 08:00");
}

TEST(CQxBaseDocument, RootBranchesFollowTheDocument) {
    EngineFixture f;
    auto one = f.addBranch("One");
    auto two = f.addBranch("Two");
    auto three = f.addBranch("Three");
    CQxBaseDocument& engine = *f.engine->baseDocument();
    EXPECT_EQ(titles(engine.rootNodes()), (Titles{"One", "Two", "Three"}));
    CBaseNode* kept = engine.rootNodes()[1];
    f.plan();
    const uint64_t runs = f.engine->planningRunCount();
    f.document->setBranches({three, one, two});
    EXPECT_EQ(titles(engine.rootNodes()), (Titles{"Three", "One", "Two"}));
    EXPECT_EQ(engine.rootNodes()[2], kept);
    f.plan();
    EXPECT_EQ(f.engine->planningRunCount(), runs + 1);
}

TEST(CQxBaseDocument, SubBranchesFollowInChildOrder) {
    EngineFixture f;
    auto parent = f.addBranch("Parent");
    f.addBranch("First", parent.get());
    f.addBranch("Last", parent.get());
    auto* wrapper = dynamic_cast<CBaseNode*>(f.engine->baseDocument()->objectForNode(parent.get()));
    ASSERT_TRUE(wrapper);
    auto inserted = std::make_shared<QXBranchNode>();
    inserted->setTitle("Inserted");
    parent->insertBranchAtIndex(inserted, 0);
    EXPECT_EQ(titles(wrapper->GetSubNodes()), (Titles{"Inserted", "First", "Last"}));
    parent->moveBranchAtIndexToIndex(2, 0);
    EXPECT_EQ(titles(wrapper->GetSubNodes()), (Titles{"Last", "Inserted", "First"}));
    ASSERT_EQ(parent->branches()[0]->title(), "Last");
    EXPECT_TRUE(wrapper->GetSubNodes()[0]->IsParent(wrapper));
    EXPECT_FALSE(wrapper->IsParent(wrapper));
    EXPECT_FALSE(wrapper->GetSubNodes()[0]->IsParent(wrapper->GetSubNodes()[1]));
}

TEST(CQxBaseDocument, DeletingABranchTakesItsWrappersAndLinks) {
    EngineFixture f;
    auto summary = f.task("Summary", WorkDay);
    auto inner = f.task("Inner", WorkDay, summary);
    auto other = f.task("Other", WorkDay, summary);
    auto after = f.task("After", WorkDay);
    f.link(inner, after);
    f.link(other, after);
    f.plan();
    CQxBaseDocument& engine = *f.engine->baseDocument();
    const size_t objects = engine.objects().size();
    CTaskTimeInfo* afterInfo = engine.taskForNode(after.get());
    ASSERT_EQ(afterInfo->GetPredecessors().size(), 2u);
    f.document->removeRootBranch(std::static_pointer_cast<QXBranchNode>(summary->parentNode()->shared_from_this()));
    // Three branches, three tasks and the two links.
    EXPECT_EQ(engine.objects().size(), objects - 8);
    EXPECT_TRUE(afterInfo->GetPredecessors().empty());
    EXPECT_EQ(engine.taskForNode(inner.get()), nullptr);
    f.plan();
    EXPECT_EQ(dateText(after->beginDate()), "03-02 08:00");
    EXPECT_TRUE(f.engine->warnings().empty());
}

// Closing a project document frees the document node, its bridge and the engine.
TEST(QXPMEngine, ClosingFreesDocumentAndEngine) {
    std::weak_ptr<QXDocumentNode> document;
    std::weak_ptr<QXPMEngine> engine;
    {
        EngineFixture f;
        f.link(f.task("A", WorkDay), f.task("B", WorkDay));
        f.plan();
        document = f.document;
        engine = f.engine;
        f.engine.reset();
    }
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(document.expired());
    EXPECT_TRUE(engine.expired());
}

// The time type is made once, for project and task-management documents only, and gives a branch without a
// task a fresh one: as late as possible in a project planned from its finish, dated from the project at once.
TEST(CQxBaseDocument, TimeTypeGivesABranchWithoutTaskAFreshOne) {
    EngineFixture f;
    auto a = f.task("A", WorkDay);
    f.plan();
    CQxBaseDocument* engine = f.engine->baseDocument();
    ASSERT_TRUE(engine);
    CTimeType* type = engine->GetTimeType();
    ASSERT_TRUE(dynamic_cast<CTimeTypeProjectManagement*>(type));
    EXPECT_EQ(engine->GetTimeType(), type);
    EXPECT_EQ(static_cast<CTimeTypeProjectManagement*>(type)->GetProject(), engine->GetProject());

    auto* branch = static_cast<QXBranchNode*>(a->parentNode());
    auto* wrapper = dynamic_cast<CBaseNode*>(engine->objectForNode(branch));
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(type->GetTimeInfo(wrapper), nullptr);
    f.project->setScheduleFromStart(false);
    branch->setTask(nullptr);
    EXPECT_EQ(wrapper->GetTimeInfo(), nullptr);
    CTaskTimeInfo* made = type->CreateTimeInfo(wrapper);
    ASSERT_TRUE(made);
    EXPECT_EQ(wrapper->GetTimeInfo(), made);
    EXPECT_EQ(made->getNode(), branch->storedTask().get());
    EXPECT_EQ(made->task().constraintType(), 1);
    EXPECT_EQ(engine->taskForNode(branch->storedTask().get()), made);
    EXPECT_FALSE(wrapper->SetTimeInfo(made));

    // A planning run gives a branch that lost its task a new one through the time type.
    f.project->setScheduleFromStart(true);
    branch->setTask(nullptr);
    f.plan();
    ASSERT_TRUE(branch->storedTask());
    ASSERT_TRUE(wrapper->GetTimeInfo());
    EXPECT_EQ(wrapper->GetTimeInfo()->getNode(), branch->storedTask().get());
    EXPECT_EQ(wrapper->GetTimeInfo()->task().constraintType(), 0);
}

TEST(CQxBaseDocument, OnlyTaskAndProjectDocumentsHaveATimeType) {
    EngineFixture f;
    for (int32_t scale : {0, 1, 3, 5}) {
        f.engine.reset();
        f.document->setTimeScaleTypeWithoutCreatingPMEngine(scale);
        CQxBaseDocument engine(*f.document, nullptr);
        CTimeType* type = engine.GetTimeType();
        // A task-management document has a time type only while it has a project.
        EXPECT_EQ(type != nullptr, scale == 5 && f.document->project() != nullptr) << scale;
        EXPECT_FALSE(dynamic_cast<CTimeTypeProjectManagement*>(type)) << scale;
    }
}
