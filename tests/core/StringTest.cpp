/*
 * Tests the string classes through observable results: object identity, length, text, returned
 * ranges and the text of raised errors. Strings come in two storage forms, byte strings that count
 * bytes and Unicode strings that count characters, and many cases run the same call on both to fix
 * where they differ. Expected non-ASCII text is spelled as UTF-8 byte escapes, so the results
 * don't depend on the encoding of the source. Error paths run inside a lambda passed to
 * raisedText, whose result is compared with the expected message.
 */
#include "CoreTestSupport.h"

#include "core/CLData.h"
#include "core/CLLog.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableString.h"
#include "core/CLRange.h"
#include "core/CLString.h"
#include "core/CLStringConst.h"
#include "support/TestSupport.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

class StringTest : public CoreTest {};

std::string stringBytesOf(CLData* data) {
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string("<none>");
}

const CLStringConst kUTF8Constant{"\xC3\xA4", CLUTF8StringEncoding};

} // namespace

TEST_F(StringTest, StringValuesTurnIntoTheFormCalledFor) {
    static const char kLiteral[] = "abc";
    // Compares pointers, not text: the same array converted twice must give one shared object,
    // while the pointer variable below gives a new object for each conversion although the
    // characters are equal.
    EXPECT_EQ(cl_string(kLiteral).clString(), cl_string(kLiteral).clString());
    const char* literalText = "abc";
    cl_string first(literalText);
    cl_string second(literalText);
    EXPECT_NE(first.clString(), second.clString());

    CLString* utf8 = CLString::stringWithUTF8String("\xC3\xA4");
    cl_string fromObject(utf8);
    const char* text = fromObject.cstr();
    EXPECT_STREQ(text, "\xC3\xA4");
    // A second call must hand back the same buffer, so a pointer taken from cstr() stays usable
    // across further calls on the same cl_string.
    EXPECT_EQ(fromObject.cstr(), text);
    EXPECT_EQ(fromObject.length(), 1u);
    // The cast selects the plain C-string conversion, which counts the two bytes; the object made
    // with stringWithUTF8String above holds the same bytes as one character.
    EXPECT_EQ(cl_string(static_cast<const char*>("\xC3\xA4")).length(), 2u);
    EXPECT_EQ(cl_string().length(), 0u);
    EXPECT_TRUE(cl_string().isNull());
    EXPECT_EQ(cl_string(kUTF8Constant).length(), 1u);
    EXPECT_EQ(kUTF8Constant.clString(), kUTF8Constant.clString());
}

TEST_F(StringTest, Ranges) {
    // The union also covers the gap between its inputs: it starts at 2 and ends at 10 + 1 = 11,
    // hence length 9.
    EXPECT_EQ(CLUnionRange({2, 3}, {10, 1}), (CLRange{2, 9}));
    // The first range ends at 5, exactly where the second starts, so the result is empty but keeps
    // location 5. With a real gap, as in the next case, the result falls back to {0, 0}.
    EXPECT_EQ(CLIntersectionRange({2, 3}, {5, 4}), (CLRange{5, 0}));
    EXPECT_EQ(CLIntersectionRange({2, 3}, {6, 1}), (CLRange{0, 0}));
    EXPECT_STREQ(CLStringFromRange({5, 7})->UTF8String(), "{location=5, length=7}");
    EXPECT_EQ(CLRangeFromString(CLStringFromRange({5, 7})), (CLRange{5, 7}));
    // The parser also takes a bare pair of numbers without the braces and labels; a single number
    // isn't enough and yields the zero range.
    EXPECT_EQ(CLRangeFromString(CLString::stringWithCString("5, 7")), (CLRange{5, 7}));
    EXPECT_EQ(CLRangeFromString(CLString::stringWithCString("5")), (CLRange{0, 0}));
}

TEST_F(StringTest, LogLineStartsWithATimeStamp) {
    // Capturing has to begin before the log call, and GetCapturedStdout both ends it and returns
    // the text.
    testing::internal::CaptureStdout();
    CLLog("value %d", 42);
    std::string line = testing::internal::GetCapturedStdout();
    // Must be an ASSERT: substr throws when its start lies past the end, so a line that is too
    // short has to stop the test here. The prefix takes 17 characters, with the message from index
    // 17 on.
    ASSERT_GE(line.size(), 19u);
    EXPECT_EQ(line.substr(8, 1), "-");
    EXPECT_EQ(line.substr(15, 2), ": ");
    EXPECT_EQ(line.substr(17), "value 42\n");
}

TEST_F(StringTest, PlaceholdersMakeByteAndUTF8Strings) {
    // alloc() returns one shared placeholder, and the init call supplies the real object. Callers
    // must therefore keep the result of init, not that of alloc; a and b below come out distinct.
    EXPECT_EQ(CLString::alloc(), CLString::alloc());
    CLString* a = CLString::alloc()->initWithCString("abc");
    CLString* b = CLString::alloc()->initWithCString("abc");
    EXPECT_NE(a, b);
    EXPECT_FALSE(a->isUnicode());
    EXPECT_EQ(a->length(), 3u);
    CLMutableString* m = CLMutableString::alloc()->initWithCString("abc");
    EXPECT_TRUE(m->isUnicode());
    EXPECT_EQ(m->length(), 3u);
    // Running init again on a finished string raises, since init is meant for the placeholder
    // alone.
    EXPECT_EQ(raisedText([&] { a->initWithCString("x"); }), invalidArgument("_isPlaceholderString()"));
    a->release();
    b->release();
    m->release();

    CLString* accent = CLString::stringWithUTF8String("\xC3\xA9");
    EXPECT_EQ(accent->length(), 1u);
    EXPECT_EQ(accent->characterAtIndex(0), 0xE9);
    EXPECT_STREQ(accent->UTF8String(), "\xC3\xA9");
    // The C-string form of a UTF-8 string is its UTF-8 bytes.
    EXPECT_STREQ(accent->cString(), "\xC3\xA9");
    EXPECT_EQ(accent->cStringLength(), 2u);
    CLString* bytes = CLString::stringWithCString("\xC3\xA9");
    EXPECT_EQ(bytes->length(), 2u);
    // A byte string returns its bytes as signed values: 0xC3 reads as -61, not 195. Code that
    // compares characters with values above 127 has to allow for this.
    EXPECT_LT(bytes->characterAtIndex(0), 0);
    // The index equal to the length is already out of range; with two bytes the valid ones are 0
    // and 1.
    EXPECT_EQ(raisedText([&] { bytes->characterAtIndex(2); }), "RangeException: Index 2 is out of range (0, 2)");
    CLString* chinese = CLString::stringWithUTF8String("\xE4\xB8\xAD");
    EXPECT_STREQ(chinese->cString(), "\xE4\xB8\xAD");
}

TEST_F(StringTest, EncodingsBothWays) {
    struct Case {
        CLStringEncoding encoding;
        // A std::string with an explicit length, because the UTF-32 case contains zero bytes that
        // would cut a C string short.
        std::string bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {CLWindowsCP1252StringEncoding, "\x80", "\xE2\x82\xAC"},
        {CLWindowsCP1252StringEncoding, "caf\xE9", "caf\xC3\xA9"},
        {CLMacOSRomanStringEncoding, "\x8A", "\xC3\xA4"},
        {CLMacOSRomanStringEncoding, "\xDB", "\xE2\x82\xAC"},
        {CLUTF32LEStringEncoding, std::string("a\0\0\0\xAC\x20\0\0", 8), "a\xE2\x82\xAC"},
        {CLUTF8StringEncoding, "\xC3\xA4", "\xC3\xA4"},
    };
    // Each case goes both ways: the bytes are decoded and checked as UTF-8, then encoded again and
    // must match the input. Byte 0x80 in CP1252, for example, becomes the three UTF-8 bytes of the
    // euro sign and then 0x80 again.
    for (const Case& c : cases) {
        CLString* string = CLString::alloc()->initWithBytesLengthEncoding(c.bytes.data(), c.bytes.size(), c.encoding);
        EXPECT_STREQ(string->UTF8String(), c.utf8) << c.encoding;
        EXPECT_EQ(stringBytesOf(string->dataUsingEncoding(c.encoding)), c.bytes) << c.encoding;
        string->release();
    }
    CLString* euro = CLString::stringWithUTF8String("\xE2\x82\xAC");
    EXPECT_EQ(euro->length(), 1u);

    CLString* latin = CLString::alloc()->initWithBytesLengthEncoding("\xE9", 1, CLISOLatin1StringEncoding);
    // Latin-1 input stays a byte string even with a byte above 127, so isUnicode() doesn't tell
    // whether the text is pure ASCII.
    EXPECT_FALSE(latin->isUnicode());
    EXPECT_EQ(stringBytesOf(latin->dataUsingEncoding(CLISOLatin1StringEncoding)), "\xE9");
    latin->release();

    // A byte without a character in the code page gives an empty string, not a failure.
    CLString* unmapped = CLString::alloc()->initWithBytesLengthEncoding("a\x81", 2, CLWindowsCP1252StringEncoding);
    EXPECT_EQ(unmapped->length(), 0u);
    unmapped->release();
    // An unsupported encoding is treated differently by direction: decoding gives an empty string,
    // encoding raises an assertion.
    CLString* unsupported = CLString::alloc()->initWithBytesLengthEncoding("x", 1, 9);
    EXPECT_EQ(unsupported->length(), 0u);
    unsupported->release();
    EXPECT_TRUE(isAssertion(raisedText([] { CLString::stringWithCString("x")->dataUsingEncoding(9); }),
                            "Unsupported string encoding"));

    CLString* ab = CLString::stringWithUTF8String("ab");
    EXPECT_EQ(ab->dataUsingEncoding(CLUTF32LEStringEncoding)->length(), 8u);
    // The data above holds 2 * 4 = 8 bytes without a terminator, whereas the C-string form ends in
    // a four-byte zero, giving 12 bytes to compare. memcmp is needed because strcmp would stop
    // after the first "a".
    EXPECT_EQ(memcmp(ab->cStringUsingEncoding(CLUTF32LEStringEncoding), "a\0\0\0b\0\0\0\0\0\0\0", 12), 0);
    EXPECT_EQ(ab->characters()[1], L'b');
    EXPECT_EQ(ab->characters()[2], 0);
    CLUnichar buffer[2] = {0, 0};
    // The copy starts at buffer[0] whatever the location of the range, so the character at index 1
    // lands in the first slot.
    ab->getCharactersRange(buffer, CLRange{1, 1});
    EXPECT_EQ(buffer[0], L'b');
    EXPECT_EQ(buffer[1], 0);
    // Characters without a place in the target encoding give no data.
    EXPECT_EQ(CLString::stringWithUTF8String("\xE4\xB8\xAD")->dataUsingEncoding(CLWindowsCP1252StringEncoding),
              nullptr);
    EXPECT_EQ(CLString::_convertBytesLengthEncodingToEncoding("", 0, "bogus", "UTF-8")->length(), 0u);
    // A long text crosses many growth steps of the conversion buffer.
    std::string longText(5000, 'x');
    // The euro sign comes last so that a conversion cut short at any step loses it: 5003 bytes of
    // UTF-8 go in and 5001 bytes of CP1252 must come out.
    longText += "\xE2\x82\xAC";
    CLString* longString = CLString::stringWithUTF8String(longText.c_str());
    EXPECT_EQ(stringBytesOf(longString->dataUsingEncoding(CLWindowsCP1252StringEncoding)), std::string(5000, 'x') + "\x80");
    // Handing over ownership of the buffer is refused with an error. The array here lives on the
    // stack and could not be freed.
    EXPECT_EQ(raisedText([] {
                  char bytes[] = "x";
                  CLString::alloc()->initWithBytesNoCopyLengthEncodingFreeWhenDone(bytes, 1, CLUTF8StringEncoding,
                                                                                   true);
              }),
              invalidArgument("freeBuffer == false"));
}

TEST_F(StringTest, FormattingHasNoLengthLimit) {
    std::string big(10000, 'y');
    CLString* formatted = CLString::stringWithFormat("<%s>", big.c_str());
    EXPECT_EQ(formatted->length(), 10002u);
    CLMutableString* appended = CLMutableString::stringWithCString("a");
    appended->appendFormat("%s%d", big.c_str(), 7);
    EXPECT_EQ(appended->length(), 10002u);
    // Index 0 is "a" and the 10000 "y" follow at 1 to 10000, so the text from 10000 on is the last
    // "y" and the number.
    EXPECT_EQ(std::string(appended->UTF8String()).substr(10000), "y7");
}

TEST_F(StringTest, ContentsOfFileReadAsUTF8) {
    testsupport::TemporaryFolder folder;
    std::string path = folder.file("text.txt");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read. The literal is split because "e" is a hex digit and would otherwise
    // be taken into the \x9F escape.
    std::ofstream(path) << "gr\xC3\xBC\xC3\x9F"
                           "e";
    CLString* string = CLString::stringWithContentsOfFile(path);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string->length(), 5u);
    EXPECT_STREQ(string->UTF8String(), "gr\xC3\xBC\xC3\x9F"
                                       "e");
    EXPECT_EQ(CLMutableString::stringWithContentsOfFile(path)->length(), 5u);
    // A missing file gives null rather than an empty string, so callers can tell it from an empty
    // file.
    EXPECT_EQ(CLString::stringWithContentsOfFile(folder.file("missing.txt")), nullptr);
    EXPECT_TRUE(
        CLString::stringWithUTF8String("\xC3\xA9t\xC3\xA9")->writeToFileAtomically(folder.file("out.txt"), true));
    EXPECT_STREQ(CLString::stringWithContentsOfFile(folder.file("out.txt"))->UTF8String(), "\xC3\xA9t\xC3\xA9");
}

TEST_F(StringTest, ComparisonAndPrefixes) {
    CLString* bytes = CLString::stringWithCString("abc");
    CLString* utf8 = CLString::stringWithUTF8String("\xC3\xA4"
                                                    "bc");
    EXPECT_EQ(bytes->compareToString("abd"), CLOrderedAscending);
    EXPECT_EQ(bytes->compareToString("abc"), CLOrderedSame);
    // Order follows the character values: U+00E4 is greater than "a" (0x61), and a string that is
    // a prefix of another, as in the next case, sorts first.
    EXPECT_EQ(utf8->compareToString(CLString::stringWithUTF8String("a")), CLOrderedDescending);
    EXPECT_EQ(CLString::stringWithUTF8String("ab")->compareToString(CLString::stringWithUTF8String("abc")),
              CLOrderedAscending);
    // Equality looks at content, not storage: a byte string equals a mutable string, which is held
    // as Unicode.
    EXPECT_TRUE(bytes->isEqualToString(CLMutableString::stringWithCString("abc")));
    EXPECT_TRUE(bytes->isEqual(CLString::stringWithCString("abc")));
    // Comparing with an object that is not a string raises instead of returning false.
    EXPECT_EQ(raisedText([&] { bytes->isEqual(CLObject::alloc()->init()->autorelease()); }), invalidArgument("s"));
    EXPECT_TRUE(utf8->hasPrefix("\xC3\xA4"));
    EXPECT_TRUE(utf8->hasSuffix("bc"));
    EXPECT_FALSE(bytes->hasSuffix("abcd"));
    EXPECT_EQ(raisedText([&] { bytes->hasPrefix(nullptr); }), invalidArgument("str"));
    // Number parsing stops at the first character that doesn't fit, and text without leading
    // digits gives 0 rather than an error.
    EXPECT_EQ(CLString::stringWithCString("12abc")->intValue(), 12);
    EXPECT_EQ(CLString::stringWithCString("abc")->intValue(), 0);
    EXPECT_DOUBLE_EQ(CLString::stringWithCString("2.5x")->doubleValue(), 2.5);
}

TEST_F(StringTest, SearchCountsBytesOrCharacters) {
    CLString* bytes = CLString::stringWithCString("abcb");
    EXPECT_EQ(bytes->rangeOfString("b"), (CLRange{1, 1}));
    EXPECT_EQ(bytes->rangeOfStringOptions("b", CLBackwardsSearch), (CLRange{3, 1}));
    EXPECT_EQ(bytes->rangeOfString("").location, CLNotFound);
    // The match has to lie within the given range: "cb" starts at 2, outside {0, 1}. A range
    // running past the end, like 2 + 5 over length 4 below, raises instead of being clipped.
    EXPECT_EQ(bytes->rangeOfStringOptionsRange("cb", 0, CLRange{0, 1}).location, CLNotFound);
    EXPECT_EQ(raisedText([&] {
                  bytes->rangeOfStringOptionsRange("b", 0, CLRange{2, 5});
              }),
              "RangeException: Range (2,5) overlaps range (0, 4)");
    CLString* utf8 = CLString::stringWithUTF8String("\xC3\xA4xy\xC3\xA4xy");
    // Locations count characters: "xy" is found at 1 and 4, although its byte offsets are 2 and 6.
    EXPECT_EQ(utf8->rangeOfString("xy"), (CLRange{1, 2}));
    EXPECT_EQ(utf8->rangeOfStringOptions("xy", CLBackwardsSearch), (CLRange{4, 2}));
    EXPECT_EQ(utf8->rangeOfString("\xC3\xA4x"), (CLRange{0, 2}));
    std::string longText(300, 'a');
    longText = "\xC3\xA4" + longText + "b" + longText + "b";
    CLString* longString = CLString::stringWithUTF8String(longText.c_str());
    // The right-hand side above uses the old 300 letters twice, so the last "b" follows 1 + 300 +
    // 1 + 300 = 602 characters. Its byte offset would be 603.
    EXPECT_EQ(longString->rangeOfStringOptions("b", CLBackwardsSearch).location, 602u);
    EXPECT_STREQ(utf8->substringWithRange(CLRange{3, 2})->UTF8String(), "\xC3\xA4x");
    EXPECT_STREQ(utf8->substringFromIndex(4)->UTF8String(), "xy");
    EXPECT_STREQ(bytes->substringToIndex(2)->UTF8String(), "ab");
}

TEST_F(StringTest, SplitsByteAndUTF8Strings) {
    struct Case {
        CLString* string;
        std::vector<std::string> parts;
    };
    // The two forms split differently at the end. Byte strings drop an empty last part and give no
    // parts for empty text, while UTF-8 strings keep the empty part in both cases. An empty first
    // part is kept, as ",a" shows.
    const Case cases[] = {
        {CLString::stringWithCString("a,b,"), {"a", "b"}},
        {CLString::stringWithCString(",a"), {"", "a"}},
        {CLString::stringWithCString(""), {}},
        {CLString::stringWithUTF8String("\xC3\xA4,b,"), {"\xC3\xA4", "b", ""}},
        {CLString::stringWithUTF8String(""), {""}},
        {CLString::stringWithUTF8String("a, b, c"), {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        cl_string separator = strstr(c.string->UTF8String(), ", ") ? ", " : ",";
        EXPECT_EQ(texts(c.string->componentsSeparatedByString(separator)), c.parts) << c.string->UTF8String();
    }
    EXPECT_EQ(raisedText([] { CLString::stringWithCString("a")->componentsSeparatedByString(""); }),
              invalidArgument("separator && separator->length() > 0"));
}

TEST_F(StringTest, DerivedStrings) {
    // The result ends just after the last line ending inside the range: "\r\n" takes indexes 3 and
    // 4, so the unfinished line "c" at 5 is left out and the length is 5. Without a line ending,
    // as in the next case, the range comes back unchanged.
    EXPECT_EQ(CLString::stringWithCString("a\nb\r\nc")->lineRangeForRange(CLRange{0, 6}), (CLRange{0, 5}));
    EXPECT_EQ(CLString::stringWithCString("abc")->lineRangeForRange(CLRange{1, 1}), (CLRange{1, 1}));
    EXPECT_EQ(CLString::stringWithCString("a\nb\nc")->paragraphRangeForRange(CLRange{2, 3}), (CLRange{2, 2}));
    EXPECT_STREQ(CLString::stringWithCString("<a & b>")->stringByXMLEscapingEntities()->UTF8String(),
                 "&lt;a &amp; b&gt;");
    EXPECT_STREQ(CLString::stringWithCString("\"it's\"")->stringByXMLEscapingEntities()->UTF8String(),
                 "&quot;it&apos;s&quot;");
    // "\r\n" counts as one line ending and becomes a single space.
    EXPECT_STREQ(CLString::stringWithCString("a\r\nb\rc\nd")->stringByReplacingLineEndingsWithSpace()->UTF8String(),
                 "a b c d");
    CLString* plain = CLString::stringWithCString("abc");
    // With nothing to replace, the receiver itself is returned, so the result must not be taken
    // for a separate copy.
    EXPECT_EQ(plain->stringByReplacingLineEndingsWithSpace(), plain);
    EXPECT_STREQ(CLString::stringWithCString("ab")->stringByAppendingString("cd")->UTF8String(), "abcd");
    EXPECT_STREQ(CLString::stringWithUTF8String("\xC3\xA4")->stringByAppendingFormat("%d", 5)->UTF8String(), "\xC3\xA4"
                                                                                                             "5");
}

TEST_F(StringTest, PercentEscapes) {
    EXPECT_STREQ(CLString::stringWithCString("a b/c")->stringByAddingPercentEscapesUsingEncoding(2)->UTF8String(),
                 "a%20b/c");
    // Escaping works on encoded bytes, so one character can give several escapes, here %C3%A4.
    EXPECT_STREQ(
        CLString::stringWithUTF8String("\xC3\xA4#")->stringByAddingPercentEscapesUsingEncoding(2)->UTF8String(),
        "%C3%A4%23");
    struct Case {
        const char* escaped;
        const char* decoded;
    };
    // Malformed escapes don't fail. A wrong hex digit drops the percent sign and any good digit
    // before it, so "%zz" leaves "zz" and "%4z" leaves "z"; an escape cut off by the end of the
    // text stays as it is. Neighbouring escapes are decoded together, so "%c3%a4" forms one
    // character.
    const Case cases[] = {
        {"%41%zz", "Azz"}, {"100%%", "100%"},      {"%4", "%4"}, {"a%", "a%"},
        {"%4z", "z"},      {"%c3%a4", "\xC3\xA4"}, {"", ""},
    };
    for (const Case& c : cases) {
        CLString* decoded =
            CLString::stringWithCString(c.escaped)->stringByReplacingPercentEscapesUsingEncoding(CLUTF8StringEncoding);
        EXPECT_STREQ(decoded->UTF8String(), c.decoded) << c.escaped;
    }
}

TEST_F(StringTest, CaseMappingLeavesWideCodePointsAlone) {
    EXPECT_STREQ(CLString::stringWithCString("aBc1")->uppercaseString()->UTF8String(), "ABC1");
    EXPECT_STREQ(CLString::stringWithCString("aBc1")->lowercaseString()->UTF8String(), "abc1");
    // Mixes ASCII letters with U+4E2D, U+0100 and a code point beyond 16 bits. U+0100 does have a
    // lowercase form, yet lowercaseString() is expected to leave it alone.
    CLString* mixed = CLString::stringWithUTF8String("x\xE4\xB8\xAD\xC4\x80y\xF0\x9F\x98\x80");
    EXPECT_STREQ(mixed->uppercaseString()->UTF8String(), "X\xE4\xB8\xAD\xC4\x80Y\xF0\x9F\x98\x80");
    EXPECT_STREQ(mixed->lowercaseString()->UTF8String(), "x\xE4\xB8\xAD\xC4\x80y\xF0\x9F\x98\x80");
    EXPECT_TRUE(mixed->uppercaseString()->isUnicode());
}

TEST_F(StringTest, Identifiers) {
    CLString* uuid = CLString::UUID();
    EXPECT_EQ(uuid->length(), 36u);
    EXPECT_EQ(uuid->characterAtIndex(8), '-');
    CLString* bracketed = CLString::bracketedUUID();
    // The bracketed form is the 36-character one plus two braces; the unique id has 32 characters,
    // all uppercase hex digits, with no hyphens.
    EXPECT_EQ(bracketed->length(), 38u);
    EXPECT_TRUE(bracketed->hasPrefix("{"));
    CLString* unique = CLString::uniqueId();
    EXPECT_EQ(unique->length(), 32u);
    EXPECT_EQ(std::string(unique->UTF8String()).find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_FALSE(CLString::UUID()->isEqualToString(uuid));
}

TEST_F(StringTest, TextPropertyLists) {
    struct Case {
        const char* text;
        // Null marks text that must be rejected, for which propertyList() returns null.
        const char* description;
    };
    // The top level may be a bare list of pairs without braces, and there the last semicolon is
    // optional; inside braces it is required, so "{ a = 1 }" fails. An array may lack its closing
    // parenthesis, but text after a complete dictionary is an error. A backslash makes the next
    // character stand for itself, so "\n" in the quoted key comes out as "n".
    const Case cases[] = {
        {"\"a\" = \"1\";\n\"b\" = \"2\";\n", "{a = \"1\"; b = \"2\"}"},
        {"\"a\" = \"1\";\n\"b\" = \"2\"", "{a = \"1\"; b = \"2\"}"},
        {"{ a = 1; b = { c = x; }; }", "{a = \"1\"; b = \"{c = \"x\"}\"}"},
        {"(x, y", "(\"x\", \"y\")"},
        {"(x; y)", nullptr},
        {"x", "(\"x\")"},
        {"", "(\"0\")"},
        {"{ a = 1 }", nullptr},
        {"{} trailing", nullptr},
        {"\"q\\\"uote\\n\" = v; // comment", "{q\"uoten = \"v\"}"},
    };
    for (const Case& c : cases) {
        CLObject* plist = CLString::stringWithUTF8String(c.text)->propertyList();
        if (!c.description) {
            EXPECT_EQ(plist, nullptr) << c.text;
            continue;
        }
        // Stops the test on null, since the next line calls description() on the result.
        ASSERT_NE(plist, nullptr) << c.text;
        EXPECT_STREQ(plist->description()->UTF8String(), c.description) << c.text;
    }
}
