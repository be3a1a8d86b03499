#include "utilities/PlexmoraExtendedRTF.h"

#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

using platform::Range;

namespace {

const std::string field = "{\\field\\fldlock{\\*\\fldinst CITATION {AB-12} \\\\p 12-15}{\\fldrslt (Smith, 12-15)}}";

std::string at(const std::string& text, Range range) {
    // The texts here are ASCII, so UTF-16 units and bytes agree.
    return text.substr(range.location, range.length);
}

} // namespace

TEST(PlexmoraExtendedRTF, FirstRangeOfPattern) {
    struct Case {
        std::string text;
        std::string pattern;
        Range range;
    } cases[] = {
        {"abc abc", "b+c", {1, 2}},
        {"no match", "x+", Range()},
        {"empty match", "z*", Range()},
        {"caf\xC3\xA9 x", "\xE9 x", {3, 3}},   // searched as Windows-1252 bytes
        {"\xF0\x9F\x98\x80 ab", "ab", {3, 2}}, // no Windows-1252 form before the match
        {std::string("a\0b", 3), "b", {2, 1}},
        {"ab XX ab XX", " XX", {2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstRangeOfPattern(c.text, c.pattern), c.range) << c.text << " / " << c.pattern;
    try {
        firstRangeOfPattern("text", "(unclosed");
        FAIL() << "no exception";
    } catch (const platform::InternalInconsistencyException& e) {
        EXPECT_EQ(e.reason().rfind("regex error ", 0), 0u) << e.reason();
    }
}

TEST(PlexmoraExtendedRTF, CitationTags) {
    struct Case {
        std::string text;
        std::string tag;
    } cases[] = {
        {"{\\rtf1 before " + field + " after}", field},
        {field, field},
        // An escaped brace in the instruction does not close the field.
        {"x{\\field{\\*\\fldinst CITATION \\{A\\} \\\\p 1}{\\fldrslt \\}text}}y",
         "{\\field{\\*\\fldinst CITATION \\{A\\} \\\\p 1}{\\fldrslt \\}text}}"},
        {"{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt x}}", ""},
        {"{\\field{\\*\\fldinst CITATION a}{\\fldrslt unclosed", ""},
        {"{\\field{\\*\\fldinst CITATION", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        Range range = firstRangeOfRTFCitationTag(c.text);
        if (c.tag.empty())
            EXPECT_EQ(range, Range()) << c.text;
        else
            EXPECT_EQ(at(c.text, range), c.tag) << c.text;
    }
}

TEST(PlexmoraExtendedRTF, CitationParts) {
    std::string uid, info, text;
    EXPECT_TRUE(getUIDGetInfoGetText("{\\rtf1 " + field + "}", &uid, &info, &text));
    EXPECT_EQ(uid, "{AB-12}");
    EXPECT_EQ(info, "12-15");
    EXPECT_EQ(text, "{\\fldrslt (Smith, 12-15)}");
    EXPECT_TRUE(getUIDGetInfoGetText(field, nullptr, nullptr, nullptr));

    std::string escaped = "{\\field{\\*\\fldinst CITATION X1 \\\\p }{\\fldrslt {\\i a\\}b}}}";
    EXPECT_TRUE(getUIDGetInfoGetText(escaped, &uid, &info, &text));
    EXPECT_EQ(uid, "X1");
    EXPECT_EQ(info, "");
    EXPECT_EQ(text, "{\\fldrslt {\\i a\\}b}}");

    struct Failure {
        std::string text;
        std::string uid;
        std::string info;
    } failures[] = {
        {"{\\rtf1 no citation here}", "-", "-"},
        {"{\\field{\\*\\fldinst CITATION bad_id \\\\p 1}{\\fldrslt x}}", "-", "-"}, // underscores are not ids
        {"{\\field{\\*\\fldinst CITATION A1 \\p 1}{\\fldrslt x}}", "A1", "-"},      // no escaped switch
        {"{\\field{\\*\\fldinst CITATION A1 \\\\p 1}}", "A1", "-"},                 // no result group
        {"{\\field{\\*\\fldinst CITATION A1 \\\\p 1}{\\fldrslt x", "A1", "1"},      // result never closed
        {"{\\field{\\*\\fldinst CITATION A1 \\\\p 1}{\\fldrslt", "A1", "1"},
    };
    for (const Failure& f : failures) {
        uid = info = "-";
        EXPECT_FALSE(getUIDGetInfoGetText(f.text, &uid, &info, nullptr)) << f.text;
        EXPECT_EQ(uid, f.uid) << f.text;
        EXPECT_EQ(info, f.info) << f.text;
    }
}
