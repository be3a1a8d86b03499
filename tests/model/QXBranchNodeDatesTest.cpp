#include "model/BranchTestSupport.h"
#include "model/QXReferenceNode.h"
#include "utilities/HSDateTimeFormatter.h"

#include <gtest/gtest.h>

namespace {

HSDateTime day(int value) {
    return HSDateTime::withYearsMonthDay(2026, 3, value);
}

std::string text(const std::optional<HSDateTime>& date) {
    return date ? date->XMLDateString() : "none";
}

struct QXBranchNodeDatesTest : ::testing::Test {
    DocumentFixture fixture;
    std::shared_ptr<QXBranchNode> branch = std::make_shared<QXBranchNode>();

    QXBranchNodeDatesTest() {
        fixture.document->addRootBranch(branch);
        fixture.endPass();
        fixture.undo->removeAllActions();
    }
};

} // namespace

TEST_F(QXBranchNodeDatesTest, ABranchNeverKeepsAnEndWithoutOrBeforeItsBegin) {
    branch->setEndDate(day(10));
    EXPECT_EQ(text(branch->beginDate()), "2026-03-10");
    branch->setBeginDate(day(12));
    EXPECT_EQ(text(branch->endDate()), "2026-03-12");
    branch->setEndDate2(day(20));
    EXPECT_EQ(text(branch->endDate2()), "2026-03-20");
    branch->setEndDate(day(14));
    EXPECT_EQ(text(branch->endDate2()), "2026-03-14");
    branch->setBeginDate(std::nullopt);
    EXPECT_EQ(text(branch->endDate()), "none");

    fixture.undoStep();
    EXPECT_EQ(text(branch->beginDate()), "none");
    EXPECT_EQ(text(branch->endDate()), "none");
    EXPECT_FALSE(fixture.undo->canUndo());
}

TEST_F(QXBranchNodeDatesTest, PriorityIsClampedAndProgressIsStoredAsGiven) {
    struct Case {
        int64_t given, stored;
    } cases[] = {{1500, 1000}, {-3, 0}, {250, 250}};
    for (const auto& c : cases) {
        branch->setPriority(c.given);
        EXPECT_EQ(branch->priority(), c.stored) << c.given;
    }
    fixture.endPass();
    fixture.undo->removeAllActions();
    branch->setPriority(250);
    EXPECT_FALSE(fixture.undo->canUndo());
    branch->setComplete(140);
    EXPECT_EQ(branch->complete(), 140);
    fixture.undoStep();
    EXPECT_EQ(branch->complete(), 0);
}

TEST_F(QXBranchNodeDatesTest, TheTimeScaleChoosesTheDateFormatAndClearsDatesUndoably) {
    auto& formatter = fixture.document->timeScaleFormatter();
    EXPECT_EQ(formatter.formatType(), HSDateTimeFormatter::formatTypeForScale(0));
    branch->setBeginDate(day(2));
    fixture.endPass();
    fixture.document->setTimeScaleType(1);
    EXPECT_EQ(formatter.formatType(), HSDateTimeFormatter::formatTypeForScale(1));
    EXPECT_FALSE(branch->beginDate());
    fixture.undoStep();
    EXPECT_EQ(fixture.document->timeScaleType(), 0);
    EXPECT_EQ(text(branch->beginDate()), "2026-03-02");
    EXPECT_EQ(formatter.formatType(), HSDateTimeFormatter::formatTypeForScale(0));
}

TEST_F(QXBranchNodeDatesTest, WithoutAProjectModelABranchHasNoTask) {
    EXPECT_FALSE(branch->task());
    EXPECT_EQ(branch->duration(), 0);
    fixture.document->setTimeScaleType(QXDocumentNode::ProjectManagementTimeScale);
    EXPECT_FALSE(fixture.document->project());
    EXPECT_FALSE(branch->task());
}

TEST_F(QXBranchNodeDatesTest, TaskResourceReferencesFollowTheirResources) {
    auto ana = std::make_shared<QXNode>(), bo = std::make_shared<QXNode>();
    auto first = branch->addReferenceForTaskResource(ana);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->targetRef(), "resource:" + ana->uniqueId());
    EXPECT_EQ(branch->addReferenceForTaskResource(ana), first);
    branch->setTaskReferencesForResources({bo, ana});
    ASSERT_EQ(branch->taskResourceReferences().size(), 2u);
    EXPECT_EQ(branch->taskResourceReferences()[1], first);
    EXPECT_EQ(branch->taskResourceForUID(bo->uniqueId()), branch->taskResourceReferences()[0]);
    branch->removeTaskResources({ana});
    ASSERT_EQ(branch->taskResourceReferences().size(), 1u);
    EXPECT_FALSE(branch->taskResourceForUID(ana->uniqueId()));
    fixture.undoStep();
    EXPECT_TRUE(branch->taskResourceReferences().empty());
}
