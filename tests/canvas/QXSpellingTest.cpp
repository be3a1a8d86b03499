/*
 * Checks spelling at two levels: the checker's search through a string, and a laid-out title cell
 * that marks a misspelled word, finds it under a point and replaces it in the branch's title.
 * Tests that need English words skip themselves where no such dictionary is installed.
 */
#include "canvas/CanvasTestSupport.h"
#include "canvas/QXSpellChecker.h"
#include "canvas/QXTextCell.h"

#include <gtest/gtest.h>

namespace {

TEST(Spelling, WithoutADictionaryNothingIsMisspelled) {
    QXSpellChecker none("zz_ZZ");
    EXPECT_FALSE(none.hasDictionary());
    // A first of npos means nothing was found, even in a text full of errors.
    EXPECT_EQ(none.checkSpellingOfString("Teh quikc brwn fox", 0, 1).first, std::string::npos);
}

TEST(Spelling, EnglishDictionaryFindsWordsInTurn) {
    QXSpellChecker english("en_US");
    if (!english.hasDictionary())
        GTEST_SKIP() << "no English dictionary installed";
    const std::string text = "The quikc fox, 42 brwn dogs' tails";
    auto first = english.checkSpellingOfString(text, 0, 7);
    EXPECT_EQ(text.substr(first.first, first.second), "quikc");
    // Resumes just past the previous find: "quikc" is at 4 with length 5, so the search starts at
    // 9.
    auto second = english.checkSpellingOfString(text, first.first + first.second, 7);
    EXPECT_EQ(text.substr(second.first, second.second), "brwn");
    english.ignoreWord("brwn", 7);
    // npos here also shows that "42" and "dogs'" with its trailing apostrophe pass as correct.
    EXPECT_EQ(english.checkSpellingOfString(text, first.first + first.second, 7).first, std::string::npos);
    // Ignored words belong to one tag: 7 skips "brwn", 8 still reports it.
    EXPECT_NE(english.checkSpellingOfString(text, first.first + first.second, 8).first, std::string::npos);
}

TEST(Spelling, TextCellMarksAndOffersTheWordUnderAPoint) {
    CanvasFixture fixture;
    auto root = fixture.root("Root");
    auto branch = CanvasFixture::child(root, "good quikc text");
    auto checker = std::make_shared<QXSpellChecker>("en_US");
    if (!checker->hasDictionary())
        GTEST_SKIP() << "no English dictionary installed";
    auto context = fixture.context("leftright");
    context->setSpellChecker(checker);
    context->setShowSpelling(true);
    context->performLayoutIfNeeded();
    QXTextCell* title = context->branchCellForNode(branch.get())->titleCell();
    ASSERT_EQ(title->misspellRanges().size(), 1u);
    // Offset and length: "good " takes 0 to 4.
    EXPECT_EQ(title->misspellRanges().front(), std::make_pair(size_t(5), size_t(5)));
    // The fifth to ninth characters, on the only line (container y grows downward).
    EXPECT_EQ(title->misspellWordAtPoint({6 * 7 + 1, 7}), "quikc");
    EXPECT_EQ(title->misspellWordAtPoint({1, 7}), std::nullopt);
    title->correctSpellingAtPoint("quick", {6 * 7 + 1, 7});
    EXPECT_EQ(branch->title(), "good quick text");
    CanvasFixture::runPass();
    // Read after the pass, from a freshly looked-up cell, since the title changed.
    EXPECT_TRUE(context->branchCellForNode(branch.get())->titleCell()->misspellRanges().empty());
}

} // namespace
