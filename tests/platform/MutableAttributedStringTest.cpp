#include "platform/text/MutableAttributedString.h"

#include "AttributedStringTestSupport.h"

#include <gtest/gtest.h>
#include <random>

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

TEST(MutableAttributedString, RunsAgreeWithAPerCharacterModelAfterManyEdits) {
    // Random edits on the string and on a plain per-character model; every index must agree afterwards.
    std::mt19937 random(7);
    MutableAttributedString text;
    std::u16string chars;
    std::vector<double> reds; // -1 where there is no colour
    for (int step = 0; step < 2000; ++step) {
        size_t location = chars.empty() ? 0 : random() % (chars.size() + 1);
        size_t length = location == chars.size() ? 0 : random() % std::min<size_t>(5, chars.size() - location + 1);
        double red = (random() % 3) / 2.0;
        switch (random() % 4) {
        case 0: {
            std::u16string inserted(random() % 4, static_cast<char16_t>(u'a' + random() % 26));
            text.replaceCharactersInRange({location, length}, AttributedString(inserted, colour(red)));
            chars.replace(location, length, inserted);
            reds.erase(reds.begin() + location, reds.begin() + location + length);
            reds.insert(reds.begin() + location, inserted.size(), red);
            break;
        }
        case 1:
            text.addAttribute(Attribute::ForegroundColor, Color::rgb(red, 0, 0), {location, length});
            std::fill(reds.begin() + location, reds.begin() + location + length, red);
            break;
        case 2:
            text.removeAttribute(Attribute::ForegroundColor, {location, length});
            std::fill(reds.begin() + location, reds.begin() + location + length, -1);
            break;
        default:
            text.deleteCharactersInRange({location, length});
            chars.erase(location, length);
            reds.erase(reds.begin() + location, reds.begin() + location + length);
            break;
        }
    }
    ASSERT_EQ(text.utf16(), chars);
    for (size_t i = 0; i < chars.size(); ++i) {
        Range run;
        const TextAttributes& a = text.attributesAtIndex(i, &run);
        EXPECT_EQ(a.foregroundColor ? a.foregroundColor->redComponent() : -1, reds[i]) << i;
        ASSERT_TRUE(run.contains(i));
        for (size_t k = run.location; k < run.end(); ++k)
            EXPECT_EQ(reds[k], reds[i]) << i;
        // Runs are as long as they can be.
        if (run.location > 0) {
            EXPECT_NE(reds[run.location - 1], reds[i]);
        }
        if (run.end() < chars.size()) {
            EXPECT_NE(reds[run.end()], reds[i]);
        }
    }
}
