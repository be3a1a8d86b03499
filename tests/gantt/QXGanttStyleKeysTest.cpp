/*
 * Checks the Gantt and summary bar settings of a style: their defaults, when a setter stores a
 * value, and what a master style changes. The tests read on two levels: the typed getters, which
 * fall back to a default, and the attribute calls, which show whether a value exists under a key.
 * A setter leaves the store alone when the new value equals what its getter already returns. Each
 * test works on the style that the Gantt layout's style sheet gives for a new document.
 */
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/UndoManager.h"

#include <gtest/gtest.h>

namespace {

struct QXGanttStyleKeysTest : ::testing::Test {
    std::shared_ptr<QXDocumentNode> document = std::make_shared<QXDocumentNode>();
    std::shared_ptr<QXStyleNode> style;
    void SetUp() override {
        document->setUndoManager(std::make_shared<platform::UndoManager>());
        style = document->layoutForName(QXLayoutGanttName)->styleSheet()->styleForNode(document.get());
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use the
        // style without checking it.
        ASSERT_TRUE(style);
    }
};

} // namespace

TEST_F(QXGanttStyleKeysTest, AFreshDocumentAnswersTheDefaults) {
    EXPECT_EQ(style->documentGanttTopUnitId(), "Weeks");
    EXPECT_EQ(style->documentGanttTopLabelId(), "L5");
    EXPECT_EQ(style->documentGanttBottomUnitId(), "Days");
    EXPECT_EQ(style->documentGanttBottomLabelId(), "L24");
    EXPECT_TRUE(style->documentGanttHorizontalLines());
    EXPECT_TRUE(style->documentGanttVerticalLines());
    EXPECT_TRUE(style->documentGanttShowToday());
    EXPECT_EQ(style->documentGanttWorkFillType(), 1);
    EXPECT_EQ(style->documentGanttNoWorkFillType(), 3);
    EXPECT_EQ(*style->documentGanttTodayColor(), platform::Color::rgb(1, 0, 0));
    EXPECT_EQ(*style->documentGanttGridColor(), platform::Color::gray(0.8));
    EXPECT_EQ(*style->documentGanttNoWorkColor1(), platform::Color::gray(0.5, 0.5));
    EXPECT_EQ(*style->documentGanttTier2WorkColor2(), platform::Color::gray(0.5));
}

TEST_F(QXGanttStyleKeysTest, ValuesEqualToWhatIsReadAreNotStored) {
    style->setDocumentGanttTopUnitId("Weeks");
    // A newly made colour counts as equal when its components match the default, so nothing is
    // stored here either.
    style->setDocumentGanttNoWorkColor1(platform::Color::gray(0.5, 0.5));
    style->setDocumentGanttShowToday(true);
    EXPECT_FALSE(style->_attribute("document.gantt.topunit"));
    EXPECT_FALSE(style->_attribute("document.gantt.nowork.color1"));
    EXPECT_FALSE(style->_attribute("document.gantt.showtoday"));
    style->setDocumentGanttNoWorkColor1(platform::Color::whiteColor());
    EXPECT_EQ(*style->documentGanttNoWorkColor1(), platform::Color::whiteColor());
    style->setDocumentGanttTopUnitId("Months");
    EXPECT_EQ(style->documentGanttTopUnitId(), "Months");
    style->setDocumentGanttVerticalLines(false);
    EXPECT_FALSE(style->documentGanttVerticalLines());
    // True is the default, but the stored false is what is read now. The setter must compare with
    // that and not with the default, or the lines would stay off.
    style->setDocumentGanttVerticalLines(true);
    EXPECT_TRUE(style->documentGanttVerticalLines());
}

TEST_F(QXGanttStyleKeysTest, FlagsAndIdentifiersHeldByAMasterStyleCanStillBeSet) {
    // The master's values are not seen by the getters, which read the style's own values.
    auto master = document->layoutForName(QXLayoutGanttName)->styleSheet()->styleForMaster(style->master());
    ASSERT_TRUE(master);
    master->setValueForAttribute(QXStyleValue(false), "document.gantt.showtoday");
    master->setValueForAttribute(QXStyleValue(std::string("Months")), "document.gantt.topunit");
    // attribute() also finds the master's value, although the style has none of its own and the
    // getter below still answers the default, true.
    ASSERT_TRUE(style->attribute("document.gantt.showtoday"));
    EXPECT_TRUE(style->documentGanttShowToday());
    EXPECT_EQ(style->documentGanttTopUnitId(), "Weeks");
    // False is what the master holds, while the getter reads true. A setter comparing with the
    // inherited value would see no change, store nothing and leave the getter at true. The same
    // goes for "Months" below, where the getter reads "Weeks".
    style->setDocumentGanttShowToday(false);
    EXPECT_FALSE(style->documentGanttShowToday());
    style->setDocumentGanttTopUnitId("Months");
    EXPECT_EQ(style->documentGanttTopUnitId(), "Months");
    style->setDocumentGanttShowToday(true);
    EXPECT_TRUE(style->documentGanttShowToday());
}

TEST_F(QXGanttStyleKeysTest, TheSummaryBorderTypeReadsAndWritesOneDefault) {
    EXPECT_EQ(style->taskSummaryBorderType(), 3);
    style->setTaskSummaryBorderType(3);
    EXPECT_FALSE(style->_attribute("task.summery.border.type"));
    style->setTaskSummaryBorderType(1);
    EXPECT_EQ(style->taskSummaryBorderType(), 1);
    // A gradient always gets one of its three directions.
    style->setTaskSummaryFillMode(7);
    // Type 2 is the gradient. The mode 7 set before it is no valid direction and reads back as 1.
    style->setTaskSummaryFillType(2);
    EXPECT_EQ(style->taskSummaryFillType(), 2);
    EXPECT_EQ(style->taskSummaryFillMode(), 1);
}
