#include "CoreTestSupport.h"

#include "core/CLMutableString.h"

namespace {

class MutableStringTest : public CoreTest {};

} // namespace

TEST_F(MutableStringTest, EditsByCharacters) {
    CLMutableString* text = CLMutableString::stringWithUTF8String("\xC3\xA4"
                                                                  "bc");
    text->appendString(CLString::stringWithCString("d"));
    text->appendString(CLString::stringWithUTF8String("\xE2\x82\xAC"));
    EXPECT_STREQ(text->UTF8String(), "\xC3\xA4"
                                     "bcd\xE2\x82\xAC");
    EXPECT_EQ(text->length(), 5u);
    text->insertStringAtIndex("<", 0);
    text->insertStringAtIndex(">", text->length());
    EXPECT_STREQ(text->UTF8String(), "<\xC3\xA4"
                                     "bcd\xE2\x82\xAC>");
    text->deleteCharactersInRange(CLRange{1, 2});
    EXPECT_STREQ(text->UTF8String(), "<cd\xE2\x82\xAC>");
    text->replaceCharactersInRangeWithString(CLRange{3, 1}, "\xC3\xA4\xC3\xA4");
    EXPECT_STREQ(text->UTF8String(), "<cd\xC3\xA4\xC3\xA4>");
    EXPECT_EQ(text->length(), 6u);
    text->appendString(text);
    EXPECT_EQ(text->length(), 12u);
    text->deleteCharactersInRange(CLRange{0, text->length()});
    EXPECT_EQ(text->length(), 0u);
    EXPECT_STREQ(text->UTF8String(), "");
    text->setString("new");
    EXPECT_STREQ(text->UTF8String(), "new");
}

TEST_F(MutableStringTest, RangeBeyondTheTextChangesNothing) {
    CLMutableString* text = CLMutableString::stringWithCString("abc");
    EXPECT_EQ(raisedText([&] {
                  text->replaceCharactersInRangeWithString(CLRange{2, 2}, "x");
              }),
              "RangeException: Range (2,2) overlaps range (0, 3)");
    EXPECT_EQ(raisedText([&] {
                  text->replaceOccurrencesOfStringWithStringOptionsRange("a", "b", 0, CLRange{1, 3});
              }),
              "RangeException: Range (1,3) overlaps range (0, 3)");
    EXPECT_EQ(raisedText([&] { text->appendString(nullptr); }), invalidArgument("aString"));
    EXPECT_STREQ(text->UTF8String(), "abc");
}

TEST_F(MutableStringTest, ReplaceOccurrences) {
    struct Case {
        const char* text;
        const char* target;
        const char* replacement;
        CLStringCompareOptions options;
        uint32_t count;
        const char* result;
    };
    const Case cases[] = {
        {"aaaa", "aa", "a", 0, 2, "aa"},
        {"abab", "b", "b", CLBackwardsSearch, 1, "abab"},
        {"xax", "x", "yy", CLBackwardsSearch, 1, "xayy"},
        {"a.b.c", ".", "\xC3\xA4", 0, 2,
         "a\xC3\xA4"
         "b\xC3\xA4"
         "c"},
        {"\xC3\xA4x\xC3\xA4x", "\xC3\xA4", "-", 0, 2, "-x-x"},
        {"abc", "z", "y", 0, 0, "abc"},
    };
    for (const Case& c : cases) {
        CLMutableString* text = CLMutableString::stringWithUTF8String(c.text);
        EXPECT_EQ(text->replaceOccurrencesOfStringWithStringOptions(c.target, c.replacement, c.options), c.count)
            << c.text;
        EXPECT_STREQ(text->UTF8String(), c.result) << c.text;
    }
}

TEST_F(MutableStringTest, CopiesAreImmutableAndSeparate) {
    CLMutableString* text = CLMutableString::stringWithCString("abc");
    CLString* copy = text->copy();
    text->appendString("d");
    EXPECT_STREQ(copy->UTF8String(), "abc");
    EXPECT_NE(copy, text);
    CLString* immutable = CLString::stringWithCString("x");
    CLString* same = immutable->copy();
    EXPECT_EQ(same, immutable);
    same->release();
    copy->release();
    EXPECT_EQ(raisedText([] { CLString::stringWithString(nullptr); }), invalidArgument("string"));
    EXPECT_TRUE(CLMutableString::stringWithString("lit")->isMutable());
}
