/*
 * Checks the shared text measurer against the platform's own paragraph layout, and checks that its
 * layouts survive being copied, moved and assigned. The first test measures a grid of texts,
 * styles and widths twice through the one shared measurer and compares each size with a paragraph
 * laid out afresh from the same attributes. The second takes layouts of none, one, two and more
 * lines from that measurer and passes them through each pairing of source and target.
 */
#include "canvas/QXTextMeasurer.h"

#include "platform/graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using platform::Font;
using platform::Size;
using platform::TextAlignment;

namespace {

struct Styled {
    const char* name;
    QXTextAttributes attributes;
};

QXTextAttributes withFont(const char* name, double size) {
    QXTextAttributes a;
    a.font = Font::withName(name, size);
    return a;
}

// The paragraph layout's size of one paragraph in the attributes the measurer draws with.
Size paragraphSize(const std::string& text, const QXTextAttributes& a, double width) {
    platform::TextRunAttributes run;
    // Without a font the system font is taken, which gives the entry with empty attributes its
    // expected size.
    run.font = a.font ? *a.font : Font::systemFont();
    if (a.underlineStyle)
        run.underline = platform::LayoutUnderline::Single;
    run.strikethrough = a.strikethroughStyle != 0;
    platform::LayoutParagraphStyle paragraph;
    if (a.paragraphStyle)
        paragraph.alignment = a.paragraphStyle->alignment;
    return platform::TextLayout(text, run, paragraph).paragraphSizeWithWidth(width);
}

} // namespace

TEST(QXTextMeasurer, EachTextFontAndWidthMeasuresAsItsOwnParagraphLayout) {
    // The shared measurer keeps what it measured: texts of equal characters in other faces, sizes, alignments or
    // widths must each get their own size, whether first measured or found again.
    std::vector<Styled> styles = {{"Helvetica 12", withFont("Helvetica", 12)},
                                  {"Helvetica 24", withFont("Helvetica", 24)},
                                  {"Helvetica 12.5", withFont("Helvetica", 12.5)},
                                  {"Helvetica-Bold 12", withFont("Helvetica-Bold", 12)},
                                  {"Times-Roman 12", withFont("Times-Roman", 12)},
                                  {"system font", {}},
                                  {"Helvetica 12 centred", withFont("Helvetica", 12)},
                                  {"Helvetica 12 underlined", withFont("Helvetica", 12)}};
    // Indices 6 and 7 count from the top of the list, so an entry inserted above them must shift
    // them too.
    styles[6].attributes.paragraphStyle.emplace().alignment = TextAlignment::Center;
    styles[7].attributes.underlineStyle = 1;
    for (const auto& style : styles)
        if (style.name != std::string("system font")) {
            // An empty font here would make the expected size that of the system font, and the
            // named face would go untested.
            ASSERT_TRUE(style.attributes.font) << style.name;
        }
    const char* texts[] = {"Topic", "Topic 1", "Topic 12 with a title of some ordinary length", "W", "日本語のタイトル",
                           "עברית ומספרים 123", "Emoji 🎉 title"};
    QXTextMeasurer& measurer = QXTextMeasurer::shared();
    // Each round covers 3 widths, 7 texts and 8 styles, 168 combinations, so the second round asks
    // for each one after the others have been measured.
    for (int round = 0; round < 2; ++round)
        for (double width : {0.0, 60.0, 1200.0})
            for (const char* text : texts)
                for (const auto& style : styles) {
                    Size measured = measurer.layout(text, style.attributes, width).usedSize();
                    Size expected = paragraphSize(text, style.attributes, width);
                    EXPECT_NEAR(measured.width, expected.width, 1e-9)
                        << text << " in " << style.name << ", width " << width << ", round " << round;
                    EXPECT_NEAR(measured.height, expected.height, 1e-9)
                        << text << " in " << style.name << ", width " << width << ", round " << round;
                }
}

TEST(QXTextMeasurer, LayoutsKeepTheirLinesThroughCopiesAndMoves) {
    // One line is kept in place and more on the heap: every copy, move and assignment between layouts of each
    // number of lines must hand over exactly the lines laid out, and leave a moved-from layout empty.
    const QXTextAttributes attributes = withFont("Helvetica", 12);
    const char* texts[] = {"", "Topic", "Two\nlines", "Wrapped at a narrow width, this title takes several lines",
                           "\n\n\nFour\n"};
    std::vector<QXTextMeasurer::Layout> layouts;
    // The line counts at width 60 are asserted below because the pairings need no lines, one line
    // and several. The last text gives 5: three empty lines, "Four" and the empty line after its
    // final break.
    for (const char* text : texts)
        layouts.push_back(QXTextMeasurer::shared().layout(text, attributes, 60));
    ASSERT_EQ(layouts[0].lines.size(), 0u);
    ASSERT_EQ(layouts[1].lines.size(), 1u);
    ASSERT_EQ(layouts[2].lines.size(), 2u);
    ASSERT_GT(layouts[3].lines.size(), 2u);
    ASSERT_EQ(layouts[4].lines.size(), 5u);

    // The four-iterator form of std::equal also fails on unequal counts. Values are compared
    // exactly, since a copy involves no arithmetic.
    const auto sameLines = [](const QXTextMeasurer::Layout& a, const QXTextMeasurer::Layout& b) {
        return std::equal(a.lines.begin(), a.lines.end(), b.lines.begin(), b.lines.end(),
                          [](const QXTextMeasurer::Line& x, const QXTextMeasurer::Line& y) {
                              return x.start == y.start && x.length == y.length && x.y == y.y &&
                                     x.height == y.height && x.usedWidth == y.usedWidth;
                          });
    };
    for (size_t from = 0; from < layouts.size(); ++from) {
        const QXTextMeasurer::Layout& original = layouts[from];
        QXTextMeasurer::Layout copied(original);
        EXPECT_TRUE(sameLines(copied, original)) << texts[from];
        for (size_t to = 0; to < layouts.size(); ++to) {
            // The target already holds the lines of its own text, so the assignment must drop
            // them: 5 lines over 1, 1 over 5, or none over several.
            QXTextMeasurer::Layout assigned = layouts[to];
            assigned = original;
            EXPECT_TRUE(sameLines(assigned, original)) << texts[to] << " assigned " << texts[from];
            QXTextMeasurer::Layout moved = layouts[to];
            // Moving from a second copy keeps the original whole for the comparison and for the
            // next targets.
            QXTextMeasurer::Layout source = original;
            moved = std::move(source);
            EXPECT_TRUE(sameLines(moved, original)) << texts[to] << " moved into by " << texts[from];
            EXPECT_TRUE(source.lines.empty());
            // A layout moved from takes lines again.
            source.lines.push_back(original.lines.empty() ? QXTextMeasurer::Line{} : original.lines.back());
            EXPECT_EQ(source.lines.size(), 1u);
        }
        // Added one at a time, the second line takes the container past its in-place slot. Nothing
        // but lines is set, so the used size has to come out of them.
        QXTextMeasurer::Layout built;
        for (const auto& line : original.lines)
            built.lines.push_back(line);
        EXPECT_TRUE(sameLines(built, original)) << texts[from];
        EXPECT_EQ(built.usedSize(), original.usedSize()) << texts[from];
    }
}
