#include "canvas/QXTaskInfoCell.h"
#include "canvas/CanvasTestSupport.h"
#include "project/QXCostFormatter.h"
#include "project/QXProjectModelGlue.h"
#include "project/QXTaskNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The task rows of an opened project document: "Launch" (80 h in days, work 80 h, costs 1200.5 / 600.5 / 600),
// its sub-branches "Design" (40 h in days, work 40 / 0 / 40 h, cost 800, the resource Ada) and "Build" (40 h in
// estimated days, cost 400, no work). Every row is shown by the document's settings; amounts in euros after the
// number, two decimals.
struct TaskInfoTest : ::testing::Test {
    std::shared_ptr<QXDocumentNode> document;
    std::shared_ptr<QXLayoutContext> context;

    void SetUp() override {
        QXProjectModelGlue::install();
        const std::string contents =
            platform::Data::contentsOfFile(testsupport::fixturePath("model/project.contents.xml")).string();
        HSZipArchive zip;
        zip.setDataForFilePath(platform::Data(std::string_view(contents)), "contents.xml");
        platform::Error error;
        document = QXDocumentNode::withZipData(zip.getZipData().take(), &error);
        ASSERT_TRUE(document) << error.localizedDescription();
        document->setUndoManager(std::make_shared<platform::UndoManager>());
        auto settings = document->style();
        for (const auto& key : QXTaskInfoCell::rowKeys())
            settings->setDocumentShowInfoForProperty(1, key);
        settings->setDocumentCurrencySymbols("€");
        settings->setDocumentCurrencyMode(3);
        settings->setDocumentCurrencyDecimals(2);
        context = QXLayoutContext::create(document, document->layoutForName("leftright"));
        context->setTextMeasurer(std::make_shared<FixedAdvanceMeasurer>());
        CanvasFixture::runPass();
    }
    void TearDown() override {
        if (context)
            context->invalidate();
        CanvasFixture::runPass();
    }

    QXBranchNode* branch(const std::string& title) {
        for (const auto& node : document->allBranches())
            if (node->title() == title)
                return node.get();
        return nullptr;
    }
    // Row key to the row's text: the value of a labelled row, the only text of the others.
    std::map<std::string, std::string> rows(const std::string& title) {
        context->performLayoutIfNeeded();
        std::map<std::string, std::string> texts;
        auto* cell = context->branchCellForNode(branch(title));
        if (!cell)
            return texts;
        QXTaskInfoCell* info = cell->taskInfoCell();
        for (const auto& key : info->orderList())
            texts[key] = info->cellsForKey(key)->back()->contents();
        return texts;
    }
};

TEST_F(TaskInfoTest, ProjectRowsShowTheTaskInItsUnitsAndTheDocumentCurrency) {
    ASSERT_EQ(document->timeScaleType(), QXDocumentNode::ProjectManagementTimeScale);
    struct Case {
        const char* branch;
        std::map<std::string, std::string> texts;
    };
    // Days of 480 working minutes; work in hours. Absent spans and no resources leave their rows out.
    const Case cases[] = {
        {"Launch",
         {{"duration", "10 days"},
          {"work", "80 hrs"},
          {"resourcecost", "1200.50 €"},
          {"actualcost", "600.50 €"},
          {"remainingcost", "600.00 €"}}},
        {"Design",
         {{"duration", "5 days"},
          {"work", "40 hrs"},
          {"actualwork", "0 hrs"},
          {"remainingwork", "40 hrs"},
          {"resourcecost", "800.00 €"},
          {"actualcost", "0.00 €"},
          {"remainingcost", "800.00 €"},
          {"resources", "Ada"}}},
        {"Build",
         {{"duration", "5 days?"},
          {"resourcecost", "400.00 €"},
          {"actualcost", "0.00 €"},
          {"remainingcost", "400.00 €"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.branch);
        auto texts = rows(c.branch);
        for (const char* key : {"startend", "priority", "completion"})
            texts.erase(key);
        EXPECT_EQ(texts, c.texts);
    }
    // Labelled rows have two cells, the resources one.
    auto* info = context->branchCellForNode(branch("Design"))->taskInfoCell();
    EXPECT_EQ(info->cellsForKey("duration")->size(), 2u);
    EXPECT_EQ(info->cellsForKey("resources")->size(), 1u);
}

TEST_F(TaskInfoTest, TaskChangesAndShowSettingsReachTheRows) {
    // The duration in the branch's own format, at the next layout.
    auto* build = branch("Build");
    auto task = std::static_pointer_cast<QXTaskNode>(build->storedTask());
    ASSERT_TRUE(task);
    task->setDurationFormat(5);
    CanvasFixture::runPass();
    EXPECT_EQ(rows("Build")["duration"], "40 hrs");
    task->setCost(1234.567);
    CanvasFixture::runPass();
    EXPECT_EQ(rows("Build")["resourcecost"], "1234.57 €");
    // The branch's own setting 0 hides a row the document shows.
    build->setShowInfoForProperty(0, "duration");
    CanvasFixture::runPass();
    EXPECT_FALSE(rows("Build").contains("duration"));
    EXPECT_TRUE(rows("Launch").contains("duration"));
}

TEST_F(TaskInfoTest, TaskManagementShowsNoTaskValues) {
    document->setTimeScaleType(5);
    branch("Design")->setPriority(750);
    CanvasFixture::runPass();
    auto texts = rows("Design");
    EXPECT_FALSE(texts.contains("duration"));
    EXPECT_FALSE(texts.contains("resourcecost"));
    // Priorities in words: 750 / 500 rounds to 2.
    EXPECT_EQ(texts["priority"], "High");
}

TEST(TaskInfoTexts, DurationAndCost) {
    struct Duration {
        double value;
        int32_t format;
        const char* text;
    };
    const Duration durations[] = {
        {2, 7, "2 days"}, {2.5, 7, "2.5 days"}, {2.25, 7, "2.25 days"}, {2.999, 7, "3 days"}, {1, 5, "1 hr"},
    };
    for (const auto& d : durations)
        EXPECT_EQ(QXTimeSpanFormatter::stringForDuration(d.value, d.format), d.text) << d.value;
    struct Cost {
        int32_t mode;
        int32_t decimals;
        const char* text;
    };
    const Cost costs[] = {
        {0, 2, "€1234.50"}, {1, 2, "1234.50€"}, {2, 2, "€ 1234.50"}, {3, 2, "1234.50 €"}, {7, 0, "1235€"},
    };
    for (const auto& c : costs)
        EXPECT_EQ(QXCostFormatter::stringForCost(1234.501, "€", c.mode, c.decimals), c.text) << c.mode;
}

} // namespace
