#include "platform/text/MutableAttributedString.h"

#include "AttributedStringTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using texttest::pngBytes;
using texttest::with;

namespace {

TextAttributes colour(double red) {
    TextAttributes a;
    a.foregroundColor = Color::rgb(red, 0, 0);
    return a;
}

// The runs as (text, red component or -1).
std::vector<std::pair<std::string, double>> runs(const AttributedString& text) {
    std::vector<std::pair<std::string, double>> out;
    text.enumerateAttributes(text.fullRange(), [&](const TextAttributes& a, Range r, bool&) {
        out.emplace_back(text.substring(r), a.foregroundColor ? a.foregroundColor->redComponent() : -1);
    });
    return out;
}

} // namespace

TEST(MutableAttributedString, InsertedTextTakesTheNeighbouringAttributes) {
    struct Case {
        Range range;
        std::string replacement;
        std::vector<std::pair<std::string, double>> runs;
    } cases[] = {
        {{0, 0}, "<", {{"<aa", 1}, {"bb", 0.5}}}, // at the start: the first character's
        {{2, 0}, "+", {{"aa+", 1}, {"bb", 0.5}}}, // inside: the character before
        {{2, 1}, "*", {{"aa", 1}, {"*b", 0.5}}},  // replacing: the first replaced character's
        {{4, 0}, ">", {{"aa", 1}, {"bb>", 0.5}}}, // at the end: the last character's
        {{1, 2}, "", {{"a", 1}, {"b", 0.5}}},     // deleting
        {{0, 4}, "", {}},
    };
    for (const Case& c : cases) {
        MutableAttributedString text("aa", colour(1));
        text.appendString(std::string_view("bb"), colour(0.5));
        text.replaceCharactersInRange(c.range, std::string_view(c.replacement));
        EXPECT_EQ(runs(text), c.runs) << c.range.location << "," << c.range.length << " " << c.replacement;
    }
}

TEST(MutableAttributedString, AttributedEditsAndRunMerging) {
    MutableAttributedString text("abcdef");
    text.addAttribute(Attribute::ForegroundColor, Color::rgb(1, 0, 0), {1, 2});
    text.addAttribute(Attribute::ForegroundColor, Color::rgb(1, 0, 0), {3, 2});
    EXPECT_EQ(runs(text), (std::vector<std::pair<std::string, double>>{{"a", -1}, {"bcde", 1}, {"f", -1}}));

    text.addAttributes(with(Attribute::Superscript, int64_t(1)), {0, 6});
    EXPECT_EQ(text.attributesAtIndex(2).superscript, 1);
    EXPECT_TRUE(text.attributesAtIndex(2).foregroundColor);

    text.removeAttribute(Attribute::ForegroundColor, {0, 6});
    Range run;
    text.attributesAtIndex(0, &run);
    EXPECT_EQ(run, (Range{0, 6}));

    text.insertAttributedString(AttributedString("XY", colour(0.25)), 3);
    EXPECT_EQ(text.string(), "abcXYdef");
    EXPECT_EQ(runs(text)[1], (std::pair<std::string, double>{"XY", 0.25}));
    text.appendAttributedString(text); // appending itself
    EXPECT_EQ(text.string(), "abcXYdefabcXYdef");
    text.setAttributes({}, {0, 16});
    EXPECT_TRUE(text.attributesAtIndex(15).empty());
}

TEST(MutableAttributedString, EachAttachmentIsItsOwnRun) {
    auto picture = std::make_shared<TextAttachment>(TextAttachment{"a.png", Data(std::string_view("x")), "image/png"});
    auto same = std::make_shared<TextAttachment>(*picture);
    MutableAttributedString text;
    text.appendString(std::u16string_view(u"\uFFFC"), with(Attribute::Attachment, AttachmentRef(picture)));
    text.appendString(std::u16string_view(u"\uFFFC"), with(Attribute::Attachment, AttachmentRef(same)));
    text.appendString(std::u16string_view(u"\uFFFC"), with(Attribute::Attachment, AttachmentRef(same)));
    Range run;
    text.attributesAtIndex(0, &run);
    EXPECT_EQ(run, (Range{0, 1}));
    text.attributesAtIndex(1, &run);
    EXPECT_EQ(run, (Range{1, 2})); // one attachment object over two characters
    // Equal contents compare equal even though the objects differ.
    EXPECT_EQ(text.attributedSubstringFromRange({0, 1}), text.attributedSubstringFromRange({1, 1}));
}
