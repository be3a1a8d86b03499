#include "platform/text/TextUtilities.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// "aé€😀b": 1, 2, 3 and 4 bytes per character; the emoji takes two UTF-16 units.
const std::string Mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                          "b";

} // namespace

TEST(TextUtilities, CountsAndOffsetsInUtf16Units) {
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length(Mixed), 6u);

    struct Case {
        size_t byteOffset;
        size_t utf16Offset;
    };
    // Byte offsets at character starts map both ways.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{3, 2}, Case{6, 3}, Case{10, 5}, Case{11, 6}}) {
        EXPECT_EQ(utf16OffsetFromUtf8Offset(Mixed, c.byteOffset), c.utf16Offset) << c.byteOffset;
        EXPECT_EQ(utf8OffsetFromUtf16Offset(Mixed, c.utf16Offset), c.byteOffset) << c.utf16Offset;
    }
    // Inside a character: its start. Beyond the end: the end.
    EXPECT_EQ(utf16OffsetFromUtf8Offset(Mixed, 2), 1u);
    EXPECT_EQ(utf16OffsetFromUtf8Offset(Mixed, 8), 3u);
    EXPECT_EQ(utf8OffsetFromUtf16Offset(Mixed, 4), 6u);
    EXPECT_EQ(utf8OffsetFromUtf16Offset(Mixed, 99), Mixed.size());
    EXPECT_EQ(utf16OffsetFromUtf8Offset(Mixed, 99), 6u);
}

TEST(TextUtilities, SubstringsByUtf16Range) {
    EXPECT_EQ(substringWithRange(Mixed, Range(1, 2)), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(substringWithRange(Mixed, Range(3, 2)), "\xF0\x9F\x98\x80");
    EXPECT_EQ(substringWithRange(Mixed, Range(5, 100)), "b");
    EXPECT_EQ(substringWithRange(Mixed, Range(0, Range::NotFound)), Mixed);
    EXPECT_EQ(substringWithRange(Mixed, Range(10, 1)), "");
    EXPECT_EQ(substringWithRange(Mixed, Range()), "");
}

TEST(TextUtilities, Utf16ConversionRoundTripsAndReplacesMalformedInput) {
    std::u16string utf16 = utf8ToUtf16(Mixed);
    EXPECT_EQ(utf16, u"a\u00E9\u20AC\U0001F600b");
    EXPECT_EQ(utf16ToUtf8(utf16), Mixed);

    // Truncated sequence, overlong form, encoded surrogate, stray continuation byte.
    EXPECT_EQ(utf8ToUtf16("x\xE2\x82"), u"x\uFFFD\uFFFD");
    EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
    EXPECT_EQ(utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(utf8ToUtf16("\x80"), u"\uFFFD");
    EXPECT_EQ(utf16Length("\xC0\xAF"), 2u);
    // A lone surrogate becomes U+FFFD.
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"), "\xEF\xBF\xBD"
                                                                       "a");
}

TEST(TextUtilities, CaseMapping) {
    EXPECT_EQ(uppercaseString("stra\xC3\x9F"
                              "e"),
              "STRASSE");
    EXPECT_EQ(lowercaseString("\xC3\x84PFEL"), "\xC3\xA4pfel");
    EXPECT_EQ(foldCase("Stra\xC3\x9F"
                       "e"),
              "strasse");
    // Turkish dotted capital I in the Turkish locale.
    EXPECT_EQ(uppercaseString("i", "tr"), "\xC4\xB0");
    EXPECT_EQ(uppercaseString("i"), "I");
}

TEST(TextUtilities, WordsSkipSpacesAndPunctuation) {
    EXPECT_EQ(wordRanges("Hello, big world."), (std::vector<Range>{{0, 5}, {7, 3}, {11, 5}}));
    EXPECT_TRUE(wordRanges("").empty());
    EXPECT_TRUE(wordRanges(" ,;. ").empty());
    // Ranges count UTF-16 units: the emoji before the word takes two.
    EXPECT_EQ(wordRanges("\xF0\x9F\x98\x80 don't 3.5"), (std::vector<Range>{{3, 5}, {9, 3}}));
}

TEST(TextUtilities, LinesExcludeTheirTerminators) {
    struct Case {
        std::string text;
        std::vector<Range> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"one", {{0, 3}}},
        {"a\n", {{0, 1}}},
        {"a\r\nbc\rd", {{0, 1}, {3, 2}, {6, 1}}},
        {"a\n\nb", {{0, 1}, {2, 0}, {3, 1}}},
        {"\n", {{0, 0}}},
        {"x\xE2\x80\xA8y\xC2\x85z", {{0, 1}, {2, 1}, {4, 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineRanges(c.text), c.lines) << c.text;
}

TEST(TextUtilities, WhitespaceOrControl) {
    for (char32_t c : {U' ', U'\t', U'\n', U'\r', U'\x01', U'\x7F', U'\u00A0', U'\u2028', U'\u200B', U'\u3000'})
        EXPECT_TRUE(isWhitespaceOrControl(c)) << static_cast<uint32_t>(c);
    for (char32_t c : {U'a', U'.', U'\u00E9', U'\U0001F600'})
        EXPECT_FALSE(isWhitespaceOrControl(c)) << static_cast<uint32_t>(c);
}
