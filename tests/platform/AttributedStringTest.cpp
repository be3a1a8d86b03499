#include "platform/text/AttributedString.h"

#include "platform/foundation/Exception.h"
#include "platform/text/MutableAttributedString.h"

#include "AttributedStringTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TextAttributes bold() {
    TextAttributes a;
    a.font = FontDescriptor{"Helvetica", "", 12, true, false};
    return a;
}

TextAttributes red() {
    TextAttributes a;
    a.foregroundColor = Color::rgb(1, 0, 0);
    return a;
}

} // namespace

TEST(AttributedString, CountsUTF16UnitsAndKeepsUTF8Text) {
    AttributedString text("a\xC3\xA9\xF0\x9F\x98\x80z"); // a, e-acute, an emoji outside the BMP, z
    EXPECT_EQ(text.length(), 5u);
    EXPECT_EQ(text.string(), "a\xC3\xA9\xF0\x9F\x98\x80z");
    EXPECT_EQ(text.substring({2, 2}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(text.substring({4, 1}), "z");
}

TEST(AttributedString, RunsAndLongestEffectiveRanges) {
    MutableAttributedString text("one two three");
    text.setAttributes(bold(), {0, 7});
    text.addAttribute(Attribute::ForegroundColor, Color::rgb(1, 0, 0), {4, 9});

    Range run;
    EXPECT_TRUE(text.attributesAtIndex(0, &run).font);
    EXPECT_EQ(run, (Range{0, 4}));
    text.attributesAtIndex(5, &run);
    EXPECT_EQ(run, (Range{4, 3}));

    Range longest;
    AttributeValue font = text.attributeAtIndex(Attribute::Font, 5, &longest);
    EXPECT_TRUE(std::holds_alternative<FontDescriptor>(font));
    EXPECT_EQ(longest, (Range{0, 7}));
    AttributeValue none = text.attributeAtIndex(Attribute::Font, 10, &longest);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(none));
    EXPECT_EQ(longest, (Range{7, 6}));

    std::vector<Range> colourRuns;
    text.enumerateAttribute(Attribute::ForegroundColor, {2, 9}, [&](const AttributeValue& v, Range r, bool&) {
        if (std::holds_alternative<Color>(v))
            colourRuns.push_back(r);
    });
    EXPECT_EQ(colourRuns, (std::vector<Range>{{4, 7}}));
}

TEST(AttributedString, EqualityComparesValuesAndIgnoresRunSplits) {
    MutableAttributedString a("abc", red());
    MutableAttributedString b("a", red());
    b.appendString(std::string_view("bc"), red());
    EXPECT_EQ(a, b);
    b.addAttribute(Attribute::UnderlineStyle, UnderlineStyle::Single, {2, 1});
    EXPECT_NE(a, b);
    EXPECT_NE(AttributedString("abc"), AttributedString("abd"));
}

TEST(AttributedString, SubstringKeepsAttributes) {
    MutableAttributedString text("hello world");
    text.setAttributes(red(), {3, 5});
    AttributedString part = text.attributedSubstringFromRange({2, 4});
    EXPECT_EQ(part.string(), "llo ");
    Range run;
    EXPECT_FALSE(part.attributesAtIndex(0, &run).foregroundColor);
    EXPECT_EQ(run, (Range{0, 1}));
    EXPECT_TRUE(part.attributesAtIndex(1, &run).foregroundColor);
    EXPECT_EQ(run, (Range{1, 3}));
}

TEST(AttributedString, RangesOutsideTheTextAreProgrammingErrors) {
    MutableAttributedString text("abc");
    EXPECT_THROW(text.attributesAtIndex(3), InternalInconsistencyException);
    EXPECT_THROW(text.substring({2, 2}), InternalInconsistencyException);
    EXPECT_THROW(text.addAttribute(Attribute::Superscript, int64_t(1), {4, 0}), InternalInconsistencyException);
    EXPECT_THROW(text.deleteCharactersInRange({1, SIZE_MAX}), InternalInconsistencyException);
    EXPECT_THROW(text.addAttribute(Attribute::Superscript, std::string("wrong kind"), {0, 1}),
                 InternalInconsistencyException);
}

TEST(AttributedString, ListMarkers) {
    struct Case {
        std::string format;
        int64_t number;
        std::string marker;
    } cases[] = {
        {"{disc}", 3, "\xE2\x80\xA2"},      {"{circle}", 1, "\xE2\x97\xA6"},
        {"{decimal}.", 12, "12."},          {"({lower-alpha})", 28, "(ab)"},
        {"{upper-roman}", 1994, "MCMXCIV"}, {"{lower-roman}", 4, "iv"},
        {"{no-such-format}", 1, ""},        {"plain", 1, "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ((TextList{c.format, 0, 1}.markerForItemNumber(c.number)), c.marker) << c.format;
}

TEST(AttributedString, PlainTextReadingAndWriting) {
    struct Case {
        std::string bytes;
        std::optional<StringEncoding> encoding;
        std::string text;
    } cases[] = {
        {"caf\xC3\xA9", std::nullopt, "caf\xC3\xA9"},           // valid UTF-8
        {"\xEF\xBB\xBFhi", std::nullopt, "hi"},                 // byte-order mark dropped
        {"caf\xE9", std::nullopt, "caf\xC3\xA9"},               // not UTF-8: Windows Latin 1
        {std::string("\xFF\xFEh\0i\0", 6), std::nullopt, "hi"}, // UTF-16 with its mark
        {"\x8E", StringEncoding::MacOSRoman, "\xC3\xA9"},
        {"just text {\\rtf", std::nullopt, "just text {\\rtf"}, // not at the start: not RTF
    };
    for (const Case& c : cases) {
        DocumentAttributes attributes;
        auto text = AttributedString::fromData(Data(c.bytes), {std::nullopt, c.encoding}, &attributes);
        ASSERT_TRUE(text) << c.bytes;
        EXPECT_EQ(text->string(), c.text);
        EXPECT_EQ(attributes.documentType, DocumentType::PlainText);
    }

    AttributedString text("caf\xC3\xA9 \xE2\x82\xAC");
    DocumentAttributes latin1;
    latin1.characterEncoding = StringEncoding::ISOLatin1;
    Error error;
    EXPECT_FALSE(text.dataFromRange(text.fullRange(), latin1, &error)); // no euro sign in Latin 1
    EXPECT_FALSE(error.description.empty());
    latin1.characterEncoding = StringEncoding::WindowsCP1252;
    EXPECT_EQ(text.dataFromRange({0, 4}, latin1)->string(), "caf\xE9");
    EXPECT_EQ(text.dataFromRange(text.fullRange(), {})->string(), text.string());
}

TEST(AttributedString, DetectsTheDocumentType) {
    struct Case {
        std::string bytes;
        DocumentType type;
    } cases[] = {
        {"{\\rtf1 x}", DocumentType::RTF},
        {"  \n{\\rtf1\\ansi x}", DocumentType::RTF},
        {"<html><body><p>x</p></body></html>", DocumentType::HTML},
        {"<!DOCTYPE html><p>x", DocumentType::HTML},
        {"< not markup", DocumentType::PlainText},
        {"plain", DocumentType::PlainText},
    };
    for (const Case& c : cases) {
        DocumentAttributes attributes;
        ASSERT_TRUE(AttributedString::fromData(Data(c.bytes), {}, &attributes)) << c.bytes;
        EXPECT_EQ(attributes.documentType, c.type) << c.bytes;
    }
}
