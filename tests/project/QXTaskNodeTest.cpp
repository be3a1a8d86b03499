#include "ProjectTestSupport.h"

#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "model/QXWarning.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLTextWriter.h"

#include <gtest/gtest.h>

namespace {

struct QXTaskNodeTest : ::testing::Test {
    ProjectFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.addBranch("Plan");
    std::shared_ptr<QXBranchNode> leaf = fixture.addBranch("Build", root.get());

    std::shared_ptr<QXTaskNode> task() { return fixture.taskOf(*leaf); }
    std::string text(const std::optional<HSDateTime>& date) { return date ? date->XMLDateTimeString() : "none"; }
    static constexpr double Day = 8 * 3600;
};

// Records the task properties announced.
struct TaskRecorder : HSObserver {
    std::vector<std::string> keys;
    void notifiedOfTaskNodeDidChangeProperty(QXTaskNode*, const std::string& key) override { keys.push_back(key); }
};

} // namespace

TEST_F(QXTaskNodeTest, ANewTaskTakesTheProjectDefaults) {
    auto node = task();
    ASSERT_TRUE(node);
    EXPECT_EQ(text(node->beginDate()), text(at(2, 8)));
    EXPECT_DOUBLE_EQ(node->durationSeconds(), Day);
    EXPECT_EQ(node->durationFormat(), fixture.project->defaultDurationFormat() | 0x20);
    EXPECT_TRUE(node->estimated());
    EXPECT_EQ(text(node->endDate()), text(at(2, 17)));
    EXPECT_EQ(text(leaf->beginDate()), text(at(2, 8)));
}

TEST_F(QXTaskNodeTest, ANewTaskPlannedFromTheFinishIsAsLateAsPossible) {
    fixture.project->setScheduleFromStart(false);
    auto late = fixture.taskOf(*fixture.addBranch("Late", root.get()));
    EXPECT_EQ(late->constraintType(), 1);
    EXPECT_FALSE(late->constraintDate());
    EXPECT_EQ(late->endDate()->baseSeconds(), fixture.project->projectFinishDate().baseSeconds());
}

TEST_F(QXTaskNodeTest, MovingTheStartOrFinishKeepsTheDurationAndPinsTheTask) {
    auto node = task();
    node->setDuration(HSTimeSpanTask(3 * Day));
    fixture.settle();
    node->setBeginDate(at(9, 8));
    EXPECT_EQ(text(node->endDate()), text(at(11, 17)));
    EXPECT_EQ(node->constraintType(), 4);
    EXPECT_EQ(text(node->constraintDate()), text(at(9, 8)));
    fixture.endPass();
    fixture.undo->undo();
    EXPECT_EQ(text(node->beginDate()), text(at(2, 8)));
    EXPECT_EQ(text(node->endDate()), text(at(4, 17)));
    EXPECT_EQ(node->constraintType(), 0);
    EXPECT_FALSE(node->constraintDate());

    node->setEndDate(at(13, 17));
    EXPECT_EQ(text(node->beginDate()), text(at(11, 8)));
    EXPECT_EQ(node->constraintType(), 6);
    EXPECT_EQ(text(node->constraintDate()), text(at(13, 17)));

    // A branch start after the day's work moves to the next working day's start.
    leaf->setBeginDate(at(10, 18));
    EXPECT_EQ(text(node->beginDate()), text(at(11, 8)));
}

TEST_F(QXTaskNodeTest, MovingAStartBeforeTheProjectStartAsksFirst) {
    auto node = task();
    fixture.settle();
    int asked = 0;
    QXTaskNode::confirmMoveBeforeProjectStart() = [&] { return ++asked, false; };
    node->setBeginDate(at(27, 8, 0, 2));
    QXTaskNode::confirmMoveBeforeProjectStart() = [] { return true; };
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(text(node->beginDate()), text(at(2, 8)));
    EXPECT_FALSE(fixture.undo->canUndo());
    node->setBeginDate(at(27, 8, 0, 2));
    EXPECT_EQ(text(node->beginDate()), text(at(27, 8, 0, 2)));
}

TEST_F(QXTaskNodeTest, ConstraintsAreReanchoredByDirectionAndMovedEnd) {
    auto node = task();
    // Expected type after a moved start (N) or finish, planning from the start (F) or the finish; -1 keeps it.
    struct Case {
        int32_t current;
        int32_t startFromStart, startFromFinish, finishFromStart, finishFromFinish;
    } cases[] = {
        {0, 4, 5, 6, 7}, {1, 4, 5, 6, 7}, {2, 4, 5, 6, 7}, {3, 4, 5, 6, 7},
        {4, 4, 5, 6, 7}, {5, 4, 5, 6, 7}, {6, 4, 5, 6, 7}, {7, 4, 5, 6, 7},
    };
    for (const auto& c : cases)
        for (int variant = 0; variant < 4; ++variant) {
            const bool newStart = variant < 2, fromStart = variant % 2 == 0;
            fixture.project->setScheduleFromStart(fromStart);
            node->setConstraintType(c.current);
            node->setConstraintDate(std::nullopt);
            node->updateConstraintUseNewStart(newStart);
            const int32_t expected[] = {c.startFromStart, c.startFromFinish, c.finishFromStart, c.finishFromFinish};
            EXPECT_EQ(node->constraintType(), expected[variant]) << "type " << c.current << " variant " << variant;
            EXPECT_EQ(text(node->constraintDate()), text(newStart ? node->beginDate() : node->endDate()));
        }
    node->setConstraintType(9);
    node->updateConstraint();
    EXPECT_EQ(node->constraintType(), 9);
}

TEST_F(QXTaskNodeTest, ConstraintDatesTakeTheDefaultTimeOfTheirKind) {
    auto node = task();
    node->setConstraintType(2);
    node->setConstraintDate(at(5, 13, 30), true);
    EXPECT_EQ(text(node->constraintDate()), text(at(5, 8)));
    node->setConstraintType(7);
    node->setConstraintDate(at(6, 9), true);
    EXPECT_EQ(text(node->constraintDate()), text(at(6, 17)));
}

TEST_F(QXTaskNodeTest, DurationChangesAreAnnouncedAndUndone) {
    auto node = task();
    fixture.settle();
    auto recorder = std::make_shared<TaskRecorder>();
    fixture.document->addToObservers(recorder);
    const double before = node->durationSeconds();
    node->setDuration(HSTimeSpanTask(before + 1e-7));
    EXPECT_EQ(std::count(recorder->keys.begin(), recorder->keys.end(), "duration"), 1);
    fixture.endPass();
    fixture.undo->undo();
    EXPECT_DOUBLE_EQ(node->durationSeconds(), before);

    node->setDuration(HSTimeSpanTask(2 * Day));
    EXPECT_EQ(text(node->endDate()), text(at(3, 17)));
    EXPECT_FALSE(node->estimated());
    // Recorded for the scheduling engine, which plans nothing yet.
    const auto& pending = fixture.project->pendingChanges();
    ASSERT_GE(pending.size(), 2u);
    EXPECT_EQ(pending[pending.size() - 2], std::make_pair(node->storedId(), std::string("endDate")));
    EXPECT_EQ(pending.back(), std::make_pair(node->storedId(), std::string("duration")));
}

TEST_F(QXTaskNodeTest, AFinishPastTheLastTaskDateStopsThere) {
    auto node = task();
    node->setBeginDate(HSDateTime::withYearsMonthDayHoursMinutesSeconds(2049, 12, 20, 8, 0, 0));
    node->setDuration(HSTimeSpanTask(40 * Day));
    EXPECT_EQ(node->endDate()->baseSeconds(), HSDateTime::maxTaskTime());
    EXPECT_LT(node->durationSeconds(), 40 * Day);
    EXPECT_GT(node->durationSeconds(), 0);
}

TEST_F(QXTaskNodeTest, MilestonesSummariesAndFlags) {
    auto node = task();
    node->setMilestone(true);
    EXPECT_TRUE(node->isMilestone());
    EXPECT_EQ(text(node->endDate()), text(node->beginDate()));
    node->setDurationFormat(7);
    node->setMilestone(false);
    EXPECT_DOUBLE_EQ(node->durationSeconds(), Day);

    auto summary = fixture.taskOf(*root);
    summary->setDuration(HSTimeSpanTask(0), false);
    EXPECT_TRUE(summary->summary());
    EXPECT_FALSE(summary->isMilestone());
    EXPECT_TRUE(node->isCritical());
    node->setTotalSlack(HSTimeSpanTask(3600));
    EXPECT_FALSE(node->isCritical());

    fixture.settle();
    node->setSchedulingMode(2);
    EXPECT_TRUE(node->effortDriven());
    fixture.endPass();
    fixture.undo->undo();
    EXPECT_EQ(node->schedulingMode(), 0);
    EXPECT_FALSE(node->effortDriven());
    node->setSchedulingMode(7);
    EXPECT_EQ(node->schedulingMode(), 0);
}

TEST_F(QXTaskNodeTest, TaskElementsReadAndWrite) {
    auto plain = std::make_shared<QXDocumentNode>();
    auto branch = std::make_shared<QXBranchNode>();
    plain->addRootBranch(branch);
    auto empty = QXTaskNode::withParentXMLElement(branch.get(), platform::XMLElement::withXMLString("<task/>"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->active());
    EXPECT_FALSE(empty->hidden() || empty->manual() || empty->effortDriven());
    EXPECT_EQ(empty->durationFormat(), 21);
    EXPECT_EQ(empty->startFormatResolution(), 2);
    EXPECT_FALSE(empty->beginDate() || empty->duration() || empty->work());

    const std::string full =
        "<task uid=\"{T1}\" start=\"Y2026/3/2 8:0:0\" startresolution=\"4\" end=\"Y2026/3/4 17:0:0\" "
        "endresolution=\"5\" createdate=\"2026-02-27\" totalslack=\"PT8H00M00S\" "
        "constraint.date=\"2026-03-02T08:00:00\" deadline=\"2026-03-20T17:00:00\" contact=\"Ana &amp; Bo\" "
        "duration=\"PT24H00M00S\" active=\"0\" hidden=\"yes\" manual=\"true\" effortdriven=\"1\" "
        "constraint.type=\"4\" schedulingmode=\"1\" duration.format=\"39\" cost=\"12345678.91\" "
        "remainingcost=\"0.1\" actualcost=\"3\" work=\"PT24H00M00S\" remainingwork=\"PT8H00M00S\" "
        "actualwork=\"PT16H00M00S\"><taskrelation uid=\"{L1}\" predecessor.ref=\"{T0}\"/>"
        "<successors>;{L7};;{L8}</successors><assignment uid=\"{A1}\" units=\"1\" resource.ref=\"{R1}\"/>"
        "<x:note xmlns:x=\"urn:example\">kept</x:note></task>";
    auto node = QXTaskNode::withParentXMLElement(nullptr, platform::XMLElement::withXMLString(full));
    ASSERT_TRUE(node);
    EXPECT_FALSE(node->manual());
    ASSERT_EQ(node->warnings().size(), 1u);
    EXPECT_EQ(node->cost(), 12345678.91);
    EXPECT_EQ(node->remainingCost(), 0.1);
    ASSERT_EQ(node->relations().size(), 1u);
    EXPECT_EQ(node->relations()[0]->linkType(), QXTaskRelationNode::FinishToStart);
    EXPECT_EQ(node->relations()[0]->durationFormat(), 21);
    ASSERT_EQ(node->successors().size(), 2u);
    EXPECT_EQ(node->successors()[0]->targetRef(), "relation:{L7}");
    EXPECT_EQ(node->successors()[1]->targetRef(), "relation:{L8}");

    // As a tree (copies) and as the text a save writes.
    platform::XMLTextWriter saved;
    node->writeXMLElement(saved);
    for (const std::string& written : {node->XMLElement().XMLString(), saved.data().string()}) {
        for (const char* part :
             {"start=\"Y2026/3/2 8:0:0\"",
              "startresolution=\"4\"",
              "endresolution=\"5\"",
              "createdate=\"2026-02-27\"",
              "totalslack=\"PT8H00M00S\"",
              "deadline=\"2026-03-20T17:00:00\"",
              "contact=\"Ana &amp; Bo\"",
              "active=\"0\"",
              "hidden=\"1\"",
              "manual=\"0\"",
              "effortdriven=\"1\"",
              "constraint.type=\"4\"",
              "schedulingmode=\"1\"",
              "duration.format=\"39\"",
              "cost=\"12345678.91\"",
              "remainingcost=\"0.1\"",
              "actualwork=\"PT16H00M00S\"",
              "link.type=\"1\"",
              "predecessor.ref=\"{T0}\"",
              "<successors>{L7};{L8}</successors>",
              "<assignment uid=\"{A1}\" cost=\"0\" remainingcost=\"0\" actualcost=\"0\" work=\"PT0H00M00S\" "
              "remainingwork=\"PT0H00M00S\" actualwork=\"PT0H00M00S\" resource.ref=\"{R1}\"/>",
              "<x:note xmlns:x=\"urn:example\">kept</x:note>"})
            EXPECT_NE(written.find(part), std::string::npos) << part << " in " << written;
    }

    // A finish before the start comes only from a damaged file; it is kept at the start.
    auto damaged = QXTaskNode::withParentXMLElement(
        nullptr, platform::XMLElement::withXMLString("<task start=\"Y2026/3/5 8:0:0\" end=\"Y2026/3/2 8:0:0\"/>"));
    EXPECT_EQ(text(damaged->endDate()), text(damaged->beginDate()));
    EXPECT_EQ(damaged->span(), 0);
}

TEST_F(QXTaskNodeTest, LinksAreMadeOnBothEndsAndUndoneTogether) {
    auto other = fixture.addBranch("Test", root.get());
    auto predecessor = task();
    auto successor = fixture.taskOf(*other);
    fixture.settle();

    platform::Error error;
    auto link = successor->addPredecessorTask(predecessor, &error);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->linkType(), QXTaskRelationNode::FinishToStart);
    EXPECT_EQ(link->predecessorTask(), predecessor);
    ASSERT_EQ(predecessor->successors().size(), 1u);
    EXPECT_EQ(predecessor->successorForTaskRelation(*link), predecessor->successors()[0]);
    EXPECT_EQ(fixture.document->taskRelationForId(link->storedId()), link);
    fixture.endPass();
    fixture.undo->undo();
    EXPECT_TRUE(successor->relations().empty());
    EXPECT_TRUE(predecessor->successors().empty());
    fixture.undo->redo();
    ASSERT_EQ(successor->relations().size(), 1u);
    EXPECT_EQ(predecessor->successors().size(), 1u);

    struct Case {
        std::shared_ptr<QXTaskNode> from, to;
        std::string reason;
    } refusals[] = {{successor, successor, "A task cannot link to it self"},
                    {predecessor, successor, "The link already exist"}};
    for (const auto& c : refusals) {
        platform::Error refusal;
        EXPECT_FALSE(c.to->addPredecessorTask(c.from, &refusal));
        EXPECT_EQ(refusal.failureReason, c.reason);
    }
    QXTaskNode::linkValidator() = [](const QXTaskNode&, const QXTaskNode&) { return QXTaskNode::LinkMissingPart; };
    platform::Error missing;
    EXPECT_FALSE(predecessor->addPredecessorTask(successor, &missing));
    EXPECT_FALSE(missing.failureReason.empty());
    QXTaskNode::linkValidator() = nullptr;

    // A task leaving the document takes the links on both ends with it.
    root->removeBranch(leaf);
    EXPECT_TRUE(successor->relations().empty());
}

TEST_F(QXTaskNodeTest, LagsMoveTheValidStart) {
    auto other = fixture.addBranch("Test", root.get());
    auto predecessor = task();
    auto successor = fixture.taskOf(*other);
    auto link = successor->addPredecessorTask(predecessor);
    ASSERT_TRUE(link);
    EXPECT_EQ(text(link->validStartTime()), text(at(2, 17)));
    link->setDurationFormat(8);
    link->setDuration(86400);
    EXPECT_EQ(text(link->validStartTime()), text(at(3, 17)));
    link->setDurationFormat(19);
    link->setDuration(50);
    EXPECT_DOUBLE_EQ(link->lag().duration(), Day / 2);
    link->setDurationFormat(7);
    link->setDuration(Day);
    EXPECT_EQ(text(link->validStartTime()), text(at(3, 17)));
    EXPECT_FALSE(successor->isLinksEnforced());

    auto noType = QXTaskRelationNode::withParentXMLElement(
        nullptr, platform::XMLElement::withXMLString("<taskrelation predecessor.ref=\"{T}\"/>"));
    ASSERT_TRUE(noType);
    EXPECT_EQ(noType->linkType(), 1);
    platform::Error error;
    EXPECT_FALSE(QXTaskRelationNode::withParentXMLElement(
        nullptr, platform::XMLElement::withXMLString("<taskrelation link.type=\"2\"/>"), &error));
    EXPECT_TRUE(error.domain.empty());
}

TEST(QXTaskNodeOutsideProjectsTest, LinksAreNotValidatedWithoutAProject) {
    QXProjectModelGlue::install();
    auto document = std::make_shared<QXDocumentNode>();
    auto a = std::make_shared<QXBranchNode>(), b = std::make_shared<QXBranchNode>();
    document->addRootBranch(a);
    document->addRootBranch(b);
    auto first = std::make_shared<QXTaskNode>(), second = std::make_shared<QXTaskNode>();
    a->setTask(first);
    b->setTask(second);
    EXPECT_TRUE(second->addPredecessorTask(first));
    EXPECT_FALSE(a->beginDate());
}

TEST(QXTaskNodeDamagedTest, UnreadableValuesAreLeftOutNeverThrown) {
    const char* elements[] = {
        "<task start=\"garbage\" end=\"Y\" duration=\"xyz\" cost=\"abc\" constraint.date=\"2026-13-45T99:99:99\" "
        "deadline=\"-\" createdate=\"2026-02-30\" schedulingmode=\"9\" duration.format=\"x\"/>",
        "<task><taskrelation predecessor.ref=\"{T}\" link.lag=\"NaNx\" link.type=\"q\"/><successors/></task>",
    };
    for (const char* text : elements) {
        std::shared_ptr<QXTaskNode> node;
        EXPECT_NO_THROW(node = QXTaskNode::withParentXMLElement(nullptr, platform::XMLElement::withXMLString(text)))
            << text;
        ASSERT_TRUE(node) << text;
        EXPECT_EQ(node->schedulingMode(), 0);
        EXPECT_EQ(node->cost(), 0);
        EXPECT_NO_THROW(node->XMLElement());
    }
    const char* calendars[] = {
        "<calendar><weekday daytype=\"x\"><workingtime starttime=\"25:99:99\" endtime=\"nope\"/></weekday>"
        "<exceptionday date=\"2026-02-31\"/></calendar>",
        "<projectmanagement WorkingTimePerDay=\"-5\" startdate=\"nonsense\" defaultstarttime=\"99\"/>",
    };
    for (const char* text : calendars)
        EXPECT_NO_THROW(QXProjectNode::withParentXMLElement(nullptr, platform::XMLElement::withXMLString(text)))
            << text;
}

TEST_F(QXTaskNodeTest, RemovingALinkedBranchIsUndoneWithItsLinks) {
    auto other = fixture.addBranch("Test", root.get());
    auto predecessor = task();
    auto successor = fixture.taskOf(*other);
    auto link = successor->addPredecessorTask(predecessor);
    ASSERT_TRUE(link);
    fixture.settle();
    const std::string before = contentsText(*fixture.document);

    root->removeBranch(leaf);
    EXPECT_TRUE(successor->relations().empty());
    fixture.endPass();
    fixture.undo->undo();
    // The engine plans the restored links on the next pass.
    fixture.endPass();
    EXPECT_EQ(contentsText(*fixture.document), before);
    ASSERT_EQ(successor->relations().size(), 1u);
    EXPECT_EQ(successor->relations()[0]->predecessorTask(), predecessor);
    fixture.undo->redo();
    EXPECT_TRUE(successor->relations().empty());
    fixture.endPass();
    fixture.undo->undo();
    fixture.endPass();
    EXPECT_EQ(contentsText(*fixture.document), before);
}

// The bar appearance follows the kind of task: the same accessor reads and writes the standard, milestone or
// summary keys of the task's own style.
TEST_F(QXTaskNodeTest, BarAppearanceFollowsTheKindOfTask) {
    auto node = task();
    auto style = node->style();
    ASSERT_TRUE(style);
    EXPECT_EQ(node->taskBarHeight(), 10.0f);
    EXPECT_EQ(node->taskBorderCornerWidth(), 0.0f);
    node->setTaskFillColor(platform::Color::rgb(1, 0, 0));
    node->setTaskBarHeight(8);
    EXPECT_EQ(style->taskStandardFillColor(), platform::Color::rgb(1, 0, 0));
    EXPECT_EQ(style->taskStandardBarHeight(), 8.0f);
    node->setTaskTextColor(platform::Color::whiteColor());
    EXPECT_EQ(style->taskTextColor(), platform::Color::whiteColor());

    node->setDurationWithoutEvaluation(HSTimeSpanTask(0));
    ASSERT_TRUE(node->isMilestone());
    EXPECT_EQ(node->taskBarHeight(), 4.0f);
    EXPECT_EQ(node->taskFillColor(), platform::Color::blackColor());
    // A milestone has no border corner width of its own here, but the corner width reaches its key.
    EXPECT_EQ(node->taskBorderCornerWidth(), 0.0f);
    node->setTaskBorderCornerWidth(5);
    EXPECT_EQ(style->taskMilestoneBorderCornerWidth(), 1.0f);
    EXPECT_EQ(node->taskCornerWidth(), 1.0f);
    node->setTaskCornerWidth(2);
    EXPECT_EQ(style->taskMilestoneBorderCornerWidth(), 2.0f);
    EXPECT_EQ(node->taskTextColor(), platform::Color::whiteColor());

    // A sub-task turns it into a summary; the standard values stay stored but no longer show.
    fixture.addBranch("Part", leaf.get());
    ASSERT_TRUE(node->isSummary());
    EXPECT_EQ(node->taskBarHeight(), 12.0f);
    EXPECT_EQ(node->taskBorderType(), 3);
    node->setTaskBarHeight(16);
    EXPECT_EQ(style->taskSummaryBarHeight(), 16.0f);
    EXPECT_EQ(style->taskStandardBarHeight(), 8.0f);
}
