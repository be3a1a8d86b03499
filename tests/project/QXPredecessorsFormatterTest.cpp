/*
 * Tests how the predecessors of a task are shown and typed as text. A link reads as the entry
 * number of its task, then the type FF, FS, SF or SS (0 to 3), then a signed lag, with semicolons
 * between links. Parsing yields plain descriptions and changes no task; the caller looks up the
 * entry and adds the link, and that is where impossible links are refused.
 */
#include "ProjectTestSupport.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Locale.h"
#include "project/QXPredecessorsFormatter.h"

#include <gtest/gtest.h>

namespace {

using Item = QXPredecessorsFormatter::Item;

struct QXPredecessorsFormatterTest : ::testing::Test {
    ProjectFixture fixture;
    // Entries 1 to 5.
    std::shared_ptr<QXBranchNode> plan = fixture.addBranch("Plan");
    // Members are initialised in the order they are declared, which numbers Design 2, Build 3,
    // Test 4 and Launch 5. The expected texts depend on it.
    std::shared_ptr<QXBranchNode> design = fixture.addBranch("Design", plan.get());
    std::shared_ptr<QXBranchNode> build = fixture.addBranch("Build", plan.get());
    std::shared_ptr<QXBranchNode> test = fixture.addBranch("Test", plan.get());
    std::shared_ptr<QXBranchNode> launch = fixture.addBranch("Launch", plan.get());
    QXPredecessorsFormatter formatter;

    // Test is the task whose links are shown. Parsing also needs a branch and throws without one.
    QXPredecessorsFormatterTest() { formatter.setBranch(test.get()); }

    // The lag is in seconds, or in percent for format 19. A refused link fails the test here and
    // returns null before the lag is set.
    std::shared_ptr<QXTaskRelationNode> link(QXBranchNode& from, int32_t type, double lag = 0, int32_t format = 21) {
        auto relation = fixture.taskOf(*test)->addPredecessorTask(fixture.taskOf(from), type);
        EXPECT_TRUE(relation) << "link from " << from.title() << " refused";
        if (!relation)
            return nullptr;
        relation->setDuration(lag);
        relation->setDurationFormat(format);
        return relation;
    }
    std::string text() { return formatter.stringForObjectValue(fixture.taskOf(*test).get()); }
};

} // namespace

TEST_F(QXPredecessorsFormatterTest, LinksPrintWithTypeAndSignedLag) {
    EXPECT_EQ(text(), "");
    // FS without lag is the default and prints as the bare entry number.
    link(*build, 1);
    EXPECT_EQ(text(), "3");
    // 2 * 8 * 3600 = 57600 seconds are two working days. Links print in the order they were added,
    // so entry 2 follows entry 3.
    link(*design, 1, 2 * 8 * 3600.0, 7);
    EXPECT_EQ(text(), "3;2FS+2 days");
    link(*launch, 3, -1.5 * 3600, 5);
    EXPECT_EQ(text(), "3;2FS+2 days;5SS-1.5 hrs");
    fixture.taskOf(*test)->removeAllTaskRelation();
    // Plan is Test's summary: a link from it would be refused, so Launch stands first.
    link(*launch, 0);
    link(*design, 2, 50, 19);
    // Elapsed days have 24 hours: 86400 seconds print as "1 eday", where working days would give
    // 3.
    link(*build, 1, 86400, 8);
    EXPECT_EQ(text(), "5FF;2SF+50 %;3FS+1 eday");
    // Only a task inside a document has a text.
    EXPECT_EQ(formatter.stringForObjectValue(test.get()), "");
    EXPECT_EQ(formatter.stringForObjectValue(nullptr), "");
}

TEST_F(QXPredecessorsFormatterTest, TextsParseIntoLinkDescriptions) {
    // An item holds entry, type, lag and lag format. Pieces that do not start with a positive
    // number are skipped, while 7 is taken although the plan has five entries: parsing does not
    // check that the task exists. A month is 20 * 8 * 3600 = 576000 seconds.
    struct Case {
        const char* text;
        std::vector<Item> items;
    } cases[] = {
        {"", {}},
        {"3", {{3, 1, 0, 21}}},
        {"3 FS", {{3, 1, 0, 21}}},
        {"4ss", {{4, 3, 0, 21}}},
        {"2FF;5sf", {{2, 0, 0, 21}, {5, 2, 0, 21}}},
        {"3FS+2d", {{3, 1, 57600, 7}}},
        {"3FS+2 days", {{3, 1, 57600, 7}}},
        {"3FS-1.5h", {{3, 1, -5400, 5}}},
        {"3SS+30 min", {{3, 3, 1800, 3}}},
        {"3SS+1w", {{3, 3, 144000, 9}}},
        {"3SS+1mo", {{3, 3, 576000, 11}}},
        {"3FS+1ed", {{3, 1, 86400, 8}}},
        {"3FS+2d?", {{3, 1, 57600, 39}}},
        {"2SF+50%", {{2, 2, 50, 19}}},
        {"x;-2;;  ;FS3;7", {{7, 1, 0, 21}}},
        {" 2 ; 3FF ", {{2, 1, 0, 21}, {3, 0, 0, 21}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatter.itemsForString(c.text), c.items) << c.text;

    // Printed texts parse back to their links.
    link(*design, 1, 2 * 8 * 3600.0, 7);
    link(*launch, 3, -1.5 * 3600, 5);
    EXPECT_EQ(formatter.itemsForString(text()), (std::vector<Item>{{2, 1, 57600, 7}, {5, 3, -5400, 5}}));

    QXPredecessorsFormatter unset;
    EXPECT_THROW(unset.itemsForString("3"), platform::InternalInconsistencyException);
}

TEST_F(QXPredecessorsFormatterTest, GermanDecimalsAndTheRefusalsOfBadLinks) {
    {
        platform::Locale::setCurrent("de_DE");
        // One and a half working days are 1.5 * 28800 = 43200 seconds.
        EXPECT_EQ(formatter.itemsForString("3FS+1,5d"), (std::vector<Item>{{3, 1, 43200, 7}}));
        // This link stays after the block, and it is what makes "2FS" a duplicate below.
        link(*design, 1, 43200, 7);
        EXPECT_EQ(text(), "2FS+1,5 days");
        platform::Locale::setCurrent({});
    }
    // The caller applies what was typed; links the project cannot have are refused with their reason.
    auto task = fixture.taskOf(*test);
    for (const auto& [typed, reason] :
         {std::pair{"4", "A task cannot link to it self"}, std::pair{"2FS", "The link already exist"}}) {
        const auto items = formatter.itemsForString(typed);
        ASSERT_EQ(items.size(), 1u);
        // Entries count from 1 and the list from 0, so the typed 4 finds index 3, Test itself.
        auto branch = fixture.document->allBranches().at(static_cast<size_t>(items[0].entry - 1));
        platform::Error error;
        EXPECT_FALSE(task->addPredecessorTask(fixture.taskOf(*branch), items[0].type, &error)) << typed;
        EXPECT_EQ(error.failureReason, reason) << typed;
    }
}
