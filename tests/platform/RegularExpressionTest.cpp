#include "platform/foundation/RegularExpression.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(RegularExpression, CompileErrorsAreReported) {
    Error error;
    EXPECT_FALSE(RegularExpression::withPattern("a(b", 0, &error));
    EXPECT_EQ(error.code, 2048);
    EXPECT_FALSE(error.failureReason.empty());
    EXPECT_FALSE(RegularExpression::withPattern("[z-a]"));
    auto expression = RegularExpression::withPattern("(a)(b)?");
    ASSERT_TRUE(expression);
    EXPECT_EQ(expression->numberOfCaptureGroups(), 2u);
}

TEST(RegularExpression, MatchesTheWholeTextOnly) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"[0-9]+", "123", true}, {"[0-9]+", "12a", false}, {"[0-9]+", "a12", false}, {"a|ab", "ab", true},
        {"x*", "", true},        {"b", "abc", false},      {"A+", "aaa", false},
    };
    for (const auto& c : cases) {
        auto expression = RegularExpression::withPattern(c.pattern);
        ASSERT_TRUE(expression) << c.pattern;
        EXPECT_EQ(expression->matches(c.text), c.matches) << c.pattern << " " << c.text;
    }
    EXPECT_TRUE(RegularExpression::withPattern("A+", RegularExpression::CaseInsensitive)->matches("aaa"));
}

TEST(RegularExpression, FindsRangesAndGroups) {
    auto expression = RegularExpression::withPattern("([a-z]+)=([0-9]+)?");
    ASSERT_TRUE(expression);
    auto match = expression->firstMatch("  key=42 other= x");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->range(), Range(2, 6));
    EXPECT_EQ(match->groups[1], Range(2, 3));
    EXPECT_EQ(match->groups[2], Range(6, 2));

    auto all = expression->allMatches("  key=42 other= x");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].range(), Range(9, 6));
    EXPECT_FALSE(all[1].groups[2].found());
    EXPECT_FALSE(expression->firstMatch("  key=42", 3)->range() == Range(2, 6));
    EXPECT_FALSE(expression->firstMatch("nothing here"));

    // "^" anchors at the start of the text, not at the start of a later search.
    auto anchored = RegularExpression::withPattern("^a");
    EXPECT_EQ(anchored->allMatches("aaa").size(), 1u);
    auto lines = RegularExpression::withPattern("^a", RegularExpression::AnchorsMatchLines);
    EXPECT_EQ(lines->allMatches("ab\nab").size(), 2u);

    // Text with a NUL byte is searched to its end.
    EXPECT_EQ(RegularExpression::withPattern("z")->firstMatch(std::string_view("a\0z", 3))->range(), Range(2, 1));
}

TEST(RegularExpression, ReplacesWithGroupReferences) {
    auto expression = RegularExpression::withPattern("([a-z]+)@([a-z]+)");
    EXPECT_EQ(expression->replaceMatches("x bob@home, amy@work", "$2:$1 \\$1"), "x home:bob $1, work:amy $1");
    EXPECT_EQ(expression->replaceMatches("none", "$1"), "none");
    // Empty matches step over whole characters.
    auto empty = RegularExpression::withPattern("x*");
    EXPECT_EQ(empty->replaceMatches("a\xC3\xA9", "-"), "-a-\xC3\xA9-");
}
