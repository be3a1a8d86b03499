#include "platform/graphics/AttributedStringDrawing.h"

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/MutableAttributedString.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

TextAttributes withFont(const std::string& family, double size, bool bold = false) {
    TextAttributes attributes;
    attributes.font = FontDescriptor{family, "", size, bold, false};
    return attributes;
}

TextAttributes coloured(const Color& color, double size = 20) {
    TextAttributes attributes = withFont("Helvetica", size);
    attributes.foregroundColor = color;
    return attributes;
}

TextAttributes inParagraph(TextAttributes attributes, const ParagraphStyle& style) {
    attributes.paragraphStyle = style;
    return attributes;
}

// The smallest pixel box (rows from the top) holding every pixel that passes; all -1 when none does.
struct Ink {
    int left = -1, top = -1, right = -1, bottom = -1;
    int count = 0;
    bool any() const { return left >= 0; }
};

Ink inkOf(const BitmapImageRep& bitmap, const std::function<bool(const Color&)>& passes) {
    Ink ink;
    for (int y = 0; y < bitmap.pixelsHigh(); ++y) {
        for (int x = 0; x < bitmap.pixelsWide(); ++x) {
            if (!passes(bitmap.colorAtPixel(x, y)))
                continue;
            ++ink.count;
            if (!ink.any()) {
                ink.left = ink.right = x;
                ink.top = ink.bottom = y;
                continue;
            }
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

bool anyInk(const Color& c) {
    return c.alphaComponent() > 0.5;
}

// Ink drawn by `draw` into a fresh bitmap of the size, made current for the call.
std::shared_ptr<BitmapImageRep> drawn(int width, int height, const std::function<void()>& draw, bool flipped = false) {
    auto bitmap = BitmapImageRep::make(width, height);
    auto graphics = Graphics::withBitmap(bitmap, flipped);
    Graphics::CurrentScope scope(*graphics);
    draw();
    return bitmap;
}

} // namespace

TEST(AttributedStringDrawing, FontsForDescriptors) {
    struct Case {
        FontDescriptor descriptor;
        const char* postScriptName;
        double size;
    } cases[] = {
        {{"Helvetica", "", 12, false, false}, "LiberationSans", 12},
        {{"Helvetica", "", 12, true, false}, "LiberationSans-Bold", 12},
        {{"Times", "", 9, false, true}, "LiberationSerif-Italic", 9},
        {{"Courier", "", 10, true, true}, "LiberationMono-BoldItalic", 10},
        {{"Liberation Sans", "bold italic", 14, false, false}, "LiberationSans-BoldItalic", 14},
        // A face that is not as bold or italic as asked gives way to the flags.
        {{"Helvetica", "Bold", 12, false, true}, "LiberationSans-Italic", 12},
        {{"Helvetica", "No Such Face", 12, true, false}, "LiberationSans-Bold", 12},
        // Unknown families fall back to the system font's family; no size is the default size.
        {{"No Such Family", "", 11, true, false}, "LiberationSans-Bold", 11},
        {{"", "", 0, false, false}, "LiberationSans", 12},
    };
    for (const Case& c : cases) {
        Font font = fontForDescriptor(c.descriptor);
        EXPECT_EQ(font.fontName(), c.postScriptName) << c.descriptor.family << "/" << c.descriptor.face;
        EXPECT_EQ(font.pointSize(), c.size) << c.descriptor.family;
    }
    // Every face comes back from its descriptor.
    for (const std::string family : {"Liberation Sans", "Liberation Serif", "DejaVu Sans"}) {
        for (const FontMember& member : FontManager::shared().availableMembersOfFontFamily(family)) {
            Font font = *Font::withName(member.postScriptName, 15);
            EXPECT_EQ(fontForDescriptor(fontDescriptorForFont(font)), font) << member.postScriptName;
        }
    }
}

TEST(AttributedStringDrawing, RunAttributes) {
    TextAttributes attributes = withFont("Helvetica", 12, true);
    attributes.foregroundColor = Color::rgb(1, 0, 0);
    attributes.backgroundColor = Color::rgb(0, 1, 0);
    attributes.underlineStyle = UnderlineStyle::Double | UnderlineStyle::PatternDash;
    attributes.strikethroughStyle = UnderlineStyle::Thick;
    attributes.baselineOffset = 2;
    attributes.superscript = 1;
    TextRunAttributes run = textRunAttributesForAttributes(attributes);
    EXPECT_EQ(run.font->fontName(), "LiberationSans-Bold");
    EXPECT_EQ(run.foregroundColor, Color::rgb(1, 0, 0));
    EXPECT_EQ(run.backgroundColor, Color::rgb(0, 1, 0));
    EXPECT_EQ(run.underline, LayoutUnderline::Double);
    EXPECT_TRUE(run.strikethrough);
    EXPECT_DOUBLE_EQ(run.baselineOffset, 2 + 12.0 / 3);

    TextRunAttributes plain = textRunAttributesForAttributes({});
    EXPECT_EQ(plain.font->fontName(), "LiberationSans");
    EXPECT_EQ(plain.font->pointSize(), 12);
    EXPECT_EQ(plain.foregroundColor, Color::blackColor());
    EXPECT_FALSE(plain.backgroundColor);
    EXPECT_EQ(plain.underline, LayoutUnderline::None);
    EXPECT_FALSE(plain.strikethrough);
    attributes = {};
    attributes.underlineStyle = UnderlineStyle::ByWord; // no line style
    attributes.superscript = -2;
    run = textRunAttributesForAttributes(attributes);
    EXPECT_EQ(run.underline, LayoutUnderline::None);
    EXPECT_DOUBLE_EQ(run.baselineOffset, -8);
}

TEST(AttributedStringDrawing, MeasuresRunsAndParagraphs) {
    AttributedString regular("Hello ", withFont("Helvetica", 12));
    AttributedString bold("world", withFont("Helvetica", 12, true));
    MutableAttributedString both;
    both.appendAttributedString(regular);
    both.appendAttributedString(bold);
    Size a = sizeOfAttributedString(regular), b = sizeOfAttributedString(bold), ab = sizeOfAttributedString(both);
    EXPECT_NEAR(ab.width, a.width + b.width, 0.01);
    EXPECT_DOUBLE_EQ(ab.height, a.height);
    EXPECT_GT(a.height, 12);
    EXPECT_GT(sizeOfAttributedString(AttributedString("world", withFont("Helvetica", 12, true))).width,
              sizeOfAttributedString(AttributedString("world", withFont("Helvetica", 12))).width);
    EXPECT_EQ(sizeOfAttributedString(AttributedString()), Size());

    // Wrapping in a width; one line per paragraph, a trailing terminator adding none.
    AttributedString words("one two three four five six", withFont("Helvetica", 12));
    Size wrapped = sizeOfAttributedString(words, 60);
    EXPECT_LE(wrapped.width, 60);
    EXPECT_GT(wrapped.height, 2.5 * a.height);
    for (const char* text : {"one\ntwo", "one\r\ntwo\n", "one\xE2\x80\xA9two"})
        EXPECT_DOUBLE_EQ(sizeOfAttributedString(AttributedString(text, withFont("Helvetica", 12))).height, 2 * a.height)
            << text;
    EXPECT_DOUBLE_EQ(sizeOfAttributedString(AttributedString("one\n\ntwo", withFont("Helvetica", 12))).height,
                     3 * a.height);

    // Indents, spacing between paragraphs, line spacing and tail indents.
    ParagraphStyle style;
    style.headIndent = 20;
    style.firstLineHeadIndent = 20;
    style.paragraphSpacing = 5;
    style.paragraphSpacingBefore = 3;
    AttributedString indented("one\ntwo", inParagraph(withFont("Helvetica", 12), style));
    Size plain = sizeOfAttributedString(AttributedString("one\ntwo", withFont("Helvetica", 12)));
    Size s = sizeOfAttributedString(indented);
    EXPECT_NEAR(s.width, plain.width + 20, 0.01);
    EXPECT_DOUBLE_EQ(s.height, plain.height + 8);
    style = {};
    style.lineSpacing = 4;
    EXPECT_NEAR(
        sizeOfAttributedString(AttributedString(words.string(), inParagraph(withFont("Helvetica", 12), style)), 60)
            .height,
        wrapped.height + 4 * (wrapped.height / a.height - 1), 0.5);
    style = {};
    style.tailIndent = 60; // the lines end 60 points from the leading margin
    EXPECT_EQ(sizeOfAttributedString(AttributedString(words.string(), inParagraph(withFont("Helvetica", 12), style))),
              wrapped);
    style.tailIndent = -40; // and here 40 points before the trailing one
    EXPECT_EQ(
        sizeOfAttributedString(AttributedString(words.string(), inParagraph(withFont("Helvetica", 12), style)), 100),
        wrapped);
}

TEST(AttributedStringDrawing, DrawsEachRunInItsColours) {
    MutableAttributedString text;
    text.appendAttributedString(AttributedString("MMM", coloured(Color::rgb(1, 0, 0))));
    text.appendAttributedString(AttributedString("MMM", coloured(Color::rgb(0, 0, 1))));
    TextAttributes highlighted = coloured(Color::rgb(1, 1, 1));
    highlighted.backgroundColor = Color::rgb(0, 1, 0);
    text.appendAttributedString(AttributedString("  ", highlighted));
    double split = sizeOfAttributedString(text.attributedSubstringFromRange({0, 3})).width;

    auto bitmap = drawn(200, 40, [&] { drawAttributedStringInRect(text, {0, 0, 200, 40}); });
    auto isRed = [](const Color& c) {
        return c.alphaComponent() > 0.9 && c.redComponent() > 0.9 && c.blueComponent() < 0.1;
    };
    auto isBlue = [](const Color& c) {
        return c.alphaComponent() > 0.9 && c.blueComponent() > 0.9 && c.redComponent() < 0.1;
    };
    auto isGreen = [](const Color& c) {
        return c.alphaComponent() > 0.9 && c.greenComponent() > 0.9 && c.redComponent() < 0.1;
    };
    Ink red = inkOf(*bitmap, isRed), blue = inkOf(*bitmap, isBlue), green = inkOf(*bitmap, isGreen);
    ASSERT_TRUE(red.any() && blue.any() && green.any());
    EXPECT_LT(red.right, split);
    EXPECT_GE(blue.left, split - 1);
    EXPECT_LT(blue.right, green.left + 1);
    EXPECT_LE(green.top, red.top); // the background fills the whole line height
    EXPECT_GE(green.bottom, red.bottom);
}

TEST(AttributedStringDrawing, AlignsIndentsAndClipsInTheRect) {
    auto inkFor = [](TextAlignment alignment, double headIndent = 0) {
        ParagraphStyle style;
        style.alignment = alignment;
        style.headIndent = style.firstLineHeadIndent = headIndent;
        AttributedString text("MM", inParagraph(coloured(Color::blackColor()), style));
        return inkOf(*drawn(200, 40, [&] { drawAttributedStringInRect(text, {0, 0, 200, 40}); }), anyInk);
    };
    Ink left = inkFor(TextAlignment::Left), right = inkFor(TextAlignment::Right),
        centre = inkFor(TextAlignment::Center);
    EXPECT_LT(left.left, 4);
    EXPECT_GT(right.right, 194);
    EXPECT_GT(right.left, 150);
    EXPECT_NEAR((centre.left + centre.right) / 2.0, 100, 3);
    EXPECT_NEAR(inkFor(TextAlignment::Left, 30).left, left.left + 30, 1);

    // Only what lies inside the rect is drawn; its top edge is where the first line starts.
    AttributedString lines("MMMMMMMMMM\nMMMMMMMMMM\nMMMMMMMMMM", coloured(Color::blackColor()));
    Ink clipped = inkOf(*drawn(200, 100, [&] { drawAttributedStringInRect(lines, {20, 30, 60, 40}); }), anyInk);
    EXPECT_GE(clipped.left, 20);
    EXPECT_LE(clipped.right, 79);
    EXPECT_GE(clipped.top, 30); // the rect's top edge (maxY 70) is pixel row 30
    EXPECT_LT(clipped.top, 36);
    EXPECT_LE(clipped.bottom, 69);
    Ink flipped = inkOf(*drawn(
                            200, 100,
                            [&] {
                                drawAttributedStringInRect(lines, {20, 30, 60, 40});
                            },
                            true),
                        anyInk);
    EXPECT_EQ(flipped.top, clipped.top);
}

TEST(AttributedStringDrawing, DrawsAtAPointAndMovesScriptsAndLines) {
    AttributedString text("Mx\nMx", coloured(Color::blackColor()));
    Size size = sizeOfAttributedString(text);
    // The point is the box's bottom-left corner, or its top-left one when flipped.
    Ink up = inkOf(*drawn(200, 100, [&] { drawAttributedStringAtPoint(text, {10, 10}); }), anyInk);
    EXPECT_GE(up.left, 10);
    EXPECT_GE(up.top, 90 - size.height);
    EXPECT_LE(up.bottom, 89);
    EXPECT_GT(up.bottom, 80); // the second line's baseline is just above the box's bottom
    Ink down = inkOf(*drawn(
                         200, 100,
                         [&] {
                             drawAttributedStringAtPoint(text, {10, 10});
                         },
                         true),
                     anyInk);
    EXPECT_GE(down.top, 10);
    EXPECT_LT(down.top, 16);
    EXPECT_LT(down.bottom, 10 + size.height);

    auto inkOfRun = [](const TextAttributes& attributes) {
        AttributedString run("x", attributes);
        return inkOf(*drawn(60, 60, [&] { drawAttributedStringInRect(run, {0, 0, 60, 60}); }), anyInk);
    };
    TextAttributes attributes = coloured(Color::blackColor());
    Ink plain = inkOfRun(attributes);
    // A raised letter sits a third of the font size above its neighbour, and the line grows to hold it.
    TextAttributes raisedAttributes = coloured(Color::rgb(1, 0, 0));
    raisedAttributes.superscript = 1;
    MutableAttributedString scripted;
    scripted.appendAttributedString(AttributedString("x", attributes));
    scripted.appendAttributedString(AttributedString("x", raisedAttributes));
    auto scriptedBitmap = drawn(60, 60, [&] { drawAttributedStringInRect(scripted, {0, 0, 60, 60}); });
    Ink base =
        inkOf(*scriptedBitmap, [](const Color& c) { return c.alphaComponent() > 0.5 && c.redComponent() < 0.5; });
    Ink raised =
        inkOf(*scriptedBitmap, [](const Color& c) { return c.alphaComponent() > 0.5 && c.redComponent() > 0.5; });
    EXPECT_NEAR(base.top - raised.top, 20.0 / 3, 1);
    EXPECT_NEAR(sizeOfAttributedString(scripted).height,
                sizeOfAttributedString(AttributedString("x", attributes)).height + 20.0 / 3, 1);
    attributes.superscript.reset();
    attributes.underlineStyle = UnderlineStyle::Single;
    Ink underlined = inkOfRun(attributes);
    EXPECT_GT(underlined.bottom, plain.bottom);
    attributes.underlineStyle.reset();
    attributes.strikethroughStyle = UnderlineStyle::Single;
    Ink struck = inkOfRun(attributes);
    EXPECT_EQ(struck.top, plain.top);
    EXPECT_EQ(struck.bottom, plain.bottom); // through the middle of the letter
    EXPECT_GT(struck.count, plain.count + 5);
}
