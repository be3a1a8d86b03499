#include "platform/graphics/TextLayout.h"

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace platform;

namespace {
TextRunAttributes helvetica(double size) {
    TextRunAttributes a;
    a.font = Font::withName("Helvetica", size);
    return a;
}
} // namespace

TEST(TextLayout, WrapsTruncatesAndAppendsRuns) {
    std::string text = "one two three four five six seven eight nine ten";
    TextLayout layout(text, helvetica(12));
    Size line = layout.sizeWithWidth();
    Size wrapped = layout.sizeWithWidth(80);
    EXPECT_LE(wrapped.width, 80);
    EXPECT_GT(wrapped.height, 2 * line.height - 1);

    for (auto mode : {LineBreakMode::TruncatingTail, LineBreakMode::TruncatingMiddle, LineBreakMode::TruncatingHead}) {
        TextLayout truncated(text, helvetica(12), {TextAlignment::Natural, mode});
        Size s = truncated.sizeWithWidth(80);
        EXPECT_LE(s.width, 80);
        EXPECT_EQ(s.height, line.height);
    }
    TextLayout clipped(text, helvetica(12), {TextAlignment::Natural, LineBreakMode::Clipping});
    EXPECT_EQ(clipped.sizeWithWidth(80), line);

    // A bigger run makes the line taller; the widths add up.
    TextLayout runs("ab", helvetica(12));
    double narrow = runs.exactSizeWithWidth().width;
    runs.appendRun("ab", helvetica(24));
    EXPECT_NEAR(runs.exactSizeWithWidth().width, 3 * narrow, 0.01);
    EXPECT_GT(runs.sizeWithWidth().height, line.height);
    EXPECT_EQ(TextLayout().sizeWithWidth().width, 0);
}

TEST(TextLayout, DrawsInsideTheRectFromItsTop) {
    auto bitmap = BitmapImageRep::make(100, 60);
    auto g = Graphics::withBitmap(bitmap);
    Graphics::CurrentScope scope(*g);
    TextRunAttributes red = helvetica(20);
    red.foregroundColor = Color::rgb(1, 0, 0);
    TextLayout("MMMM", red).drawInRect({10, 10, 80, 40}); // top edge at pixel row 10
    int inkTop = -1, inkBottom = -1, outside = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            uint32_t v = bitmap->pixelValue(x, y);
            if (v == 0)
                continue;
            if (x < 10 || x >= 90 || y < 10 || y >= 50)
                ++outside;
            EXPECT_EQ(v & 0x0000ffffu, 0u); // red only
            if (inkTop < 0)
                inkTop = y;
            inkBottom = y;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GE(inkTop, 10);
    EXPECT_LT(inkTop, 16);    // cap height below the ascent
    EXPECT_LT(inkBottom, 30); // the baseline at about 10 + 18
}

// Text scaled under a pixel high leaves no ink in a bitmap (it is not even shaped), and marks it from a pixel up; a
// PDF keeps it at any scale, as a reader may enlarge it.
TEST(TextLayout, TextUnderAPixelHighIsLeftOutOfBitmapsButKeptInPDF) {
    const TextLayout text("MMMM MMMM", helvetica(20));
    for (const auto& [scale, inked] : {std::pair{0.04, false}, std::pair{0.1, true}, std::pair{1.0, true}}) {
        auto bitmap = BitmapImageRep::make(200, 40);
        {
            auto g = Graphics::withBitmap(bitmap);
            Graphics::CurrentScope scope(*g);
            g->scale(scale, scale);
            text.drawAtPoint({0, 30 / scale});
        }
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                ink += bitmap->pixelValue(x, y) != 0;
        EXPECT_EQ(ink > 0, inked) << scale;
    }
    for (const double scale : {0.04, 1.0}) {
        auto pdf = Graphics::pdfWithData({200, 40});
        {
            Graphics::CurrentScope scope(*pdf);
            pdf->scale(scale, scale);
            text.drawAtPoint({0, 30 / scale});
        }
        const Data data = pdf->finish();
        const std::string bytes(reinterpret_cast<const char*>(data.bytes()), data.length());
        EXPECT_NE(bytes.find("/Font"), std::string::npos) << scale;
    }
}

TEST(TextLayout, TitlesInEveryScriptFindAFont) {
    // Texts in scripts the classic faces lack fall back to an installed font instead of boxes.
    for (const char* text : {"Plan for the week", "日本語のタイトル", "中文标题", "한국어 제목", "Ελληνικά", "Кириллица"})
        EXPECT_EQ(TextLayout(text, helvetica(12)).unknownGlyphsCount(), 0) << text;
}

TEST(TextLayout, OneLineTitlesMeasureAsTheParagraphLayoutDoes) {
    // Titles of one line are measured by shaping alone; every size must be the paragraph layout's to the unit.
    const char* titles[] = {
        "Plan for the week",
        "Topic 12.345 with a title of some ordinary length",
        " leading and trailing spaces  ",
        "日本語のタイトルと English mixed",
        "中文标题",
        "한국어 제목",
        "עברית ומספרים 123",
        "العنوان بالعربية (مع أقواس)",
        "Left then עברית then left",
        "Emoji 🎉👩‍👩‍👧 and flags 🇫🇷",
        "Tabs\tin\tthe title",
        "Two\nlines",
        "Soft\u00adhyphen",
        "Line\u2028separator",
        "Supercalifragilisticexpialidocious-antidisestablishmentarianism-pneumonoultramicroscopic",
        "Combining e\u0301 and ligatures ffi fl",
        "Ελληνικά Кириллица ไทย हिन्दी",
        "x",
        " ",
        // Printable ASCII: kerning pairs, texts without letters, characters that begin emoji sequences elsewhere.
        "AVATAR To Ty. WAVE Yo",
        "12345",
        "#1 *2 0",
        "...!? -- ::",
        "(brackets) [and] {braces} <angles>",
        "   ",
        "a",
        "~`^_|\\ @$%&'\"",
        "Plain then accented caf\u00e9",
        "Topic 7.40 with a title of some ordinary length",
    };
    TextRunAttributes plain = helvetica(12);
    TextRunAttributes bold;
    bold.font = Font::withName("Helvetica-Bold", 17);
    TextRunAttributes system;
    system.underline = LayoutUnderline::Single;
    // Faces of other designs and sizes, and faces that leave letters or digits to a fallback font.
    std::vector<TextRunAttributes> others;
    for (auto [name, size] : {std::pair{"Times-Roman", 9.5}, {"Courier", 30.0}, {"Liberation Sans Narrow", 11.0},
                              {"Z003", 14.0}, {"D050000L", 12.0}, {"Standard Symbols PS", 13.0}}) {
        TextRunAttributes run;
        run.font = Font::withName(name, size);
        ASSERT_TRUE(run.font) << name;
        others.push_back(run);
    }
    // Faces slanted or emboldened by a transform (none of the family's own), fixed pitch, and a CJK face's Latin.
    for (auto [family, traits, size] :
         {std::tuple{"DejaVu Math TeX Gyre", uint32_t(BoldFontMask | ItalicFontMask), 15.0},
          {"DejaVu Sans Mono", uint32_t(0), 10.5}, {"Noto Sans CJK JP", uint32_t(0), 12.25},
          {"DejaVu Sans", uint32_t(ItalicFontMask), 7.75}}) {
        TextRunAttributes run;
        run.font = Font::withFamily(family, traits, 5, size);
        ASSERT_TRUE(run.font) << family;
        others.push_back(run);
    }
    std::vector<const TextRunAttributes*> all = {&plain, &bold, &system};
    for (const auto& run : others)
        all.push_back(&run);
    for (const TextRunAttributes* attributes : all)
        for (auto alignment : {TextAlignment::Natural, TextAlignment::Left, TextAlignment::Center, TextAlignment::Right})
            for (double width : {0.0, 60.0, 1200.0})
                for (const char* title : titles) {
                    TextLayout layout(title, *attributes, {alignment});
                    EXPECT_EQ(layout.exactSizeWithWidth(width), layout.paragraphSizeWithWidth(width))
                        << title << " in " << width << ", alignment " << int(alignment) << ", "
                        << (attributes->font ? attributes->font->fontName() : "system font");
                }
}
