#include "platform/graphics/AttributedStringDrawing.h"

#include "platform/graphics/Graphics.h"
#include "platform/text/TextUtilities.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace platform {

namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// One paragraph laid out in its style, placed below the ones before it.
struct PlacedParagraph {
    TextLayout layout;
    bool empty = false; // measured on a space for its line height, never drawn
    double x = 0;       // left edge, from the text's left edge
    double width = 0;   // the layout width; 0 for no limit
    double top = 0;     // from the text's top edge
    Size size;
};

// The paragraphs without their terminators (LF, CR, CR LF, U+2029). A terminator at the very end starts
// no further paragraph.
std::vector<Range> paragraphRanges(const std::u16string& text) {
    std::vector<Range> paragraphs;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c != u'\n' && c != u'\r' && c != paragraphSeparator)
            continue;
        paragraphs.emplace_back(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        paragraphs.emplace_back(start, text.size() - start);
    return paragraphs;
}

std::vector<PlacedParagraph> layOut(const AttributedString& string, double width) {
    std::vector<PlacedParagraph> placed;
    std::vector<Range> paragraphs = paragraphRanges(string.utf16());
    double y = 0;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        Range range = paragraphs[i];
        const TextAttributes& first = string.attributesAtIndex(range.location);
        ParagraphStyle style = first.paragraphStyle.value_or(ParagraphStyle());

        PlacedParagraph p;
        if (range.length == 0) {
            p.empty = true;
            p.layout.appendRun(" ", textRunAttributesForAttributes(first));
        } else {
            string.enumerateAttributes(range, [&](const TextAttributes& attributes, Range run, bool&) {
                p.layout.appendRun(string.substring(run), textRunAttributesForAttributes(attributes));
            });
        }
        // Lines start at the head indent, the first at its own indent; pango indents one relative to the other.
        p.x = std::max(0.0, std::min(style.firstLineHeadIndent, style.headIndent));
        std::optional<double> right;
        if (style.tailIndent > 0)
            right = style.tailIndent;
        else if (width > 0)
            right = width + style.tailIndent;
        p.width = right ? std::max(1.0, *right - p.x) : 0;
        LayoutParagraphStyle layoutStyle;
        layoutStyle.alignment = style.alignment;
        layoutStyle.lineSpacing = style.lineSpacing;
        layoutStyle.firstLineHeadIndent = style.firstLineHeadIndent - style.headIndent;
        p.layout.setParagraphStyle(layoutStyle);
        p.size = p.layout.exactSizeWithWidth(p.width);
        if (p.empty)
            p.size.width = 0;

        if (i > 0)
            y += style.paragraphSpacingBefore;
        p.top = y;
        y += p.size.height;
        if (i + 1 < paragraphs.size())
            y += style.paragraphSpacing;
        placed.push_back(std::move(p));
    }
    return placed;
}

Size sizeOf(const std::vector<PlacedParagraph>& paragraphs) {
    Size size;
    for (const PlacedParagraph& p : paragraphs) {
        size.width = std::max(size.width, p.x + p.size.width);
        size.height = std::max(size.height, p.top + p.size.height);
    }
    return size;
}

// Draws with the text's top-left corner at the point: its top edge at point.y, the text going down the
// page (towards smaller y unless the context is flipped).
void draw(const std::vector<PlacedParagraph>& paragraphs, Point topLeft, bool flipped) {
    for (const PlacedParagraph& p : paragraphs) {
        if (p.empty)
            continue;
        p.layout.drawAtPoint({topLeft.x + p.x, flipped ? topLeft.y + p.top : topLeft.y - p.top}, p.width);
    }
}

} // namespace

Font fontForDescriptor(const FontDescriptor& descriptor) {
    double size = descriptor.size > 0 ? descriptor.size : FontDescriptor::defaultSize;
    const std::string& name =
        descriptor.family.empty() ? std::string(FontDescriptor::defaultFamily) : descriptor.family;
    std::optional<Font> base = Font::withFamily(name, 0, 5, size);
    if (!base)
        base = Font::withName(name, size);
    if (!base)
        base = Font::systemFont(size);
    std::string family = base->familyName();

    uint32_t traits = 0;
    if (descriptor.bold)
        traits |= BoldFontMask;
    if (descriptor.italic)
        traits |= ItalicFontMask;
    if (!descriptor.face.empty()) {
        for (const FontMember& member : FontManager::shared().availableMembersOfFontFamily(family)) {
            if (!equalIgnoringCase(member.faceName, descriptor.face) || (member.traits & traits) != traits)
                continue;
            if (std::optional<Font> face = Font::withName(member.postScriptName, size))
                return *face;
        }
    }
    return Font::withFamily(family, traits, descriptor.bold ? 9 : 5, size).value_or(*base);
}

FontDescriptor fontDescriptorForFont(const Font& font) {
    return {font.familyName(), font.faceName(), font.pointSize(), (font.traits() & BoldFontMask) != 0,
            (font.traits() & ItalicFontMask) != 0};
}

TextRunAttributes textRunAttributesForAttributes(const TextAttributes& attributes) {
    TextRunAttributes run;
    FontDescriptor descriptor = attributes.font.value_or(
        FontDescriptor{FontDescriptor::defaultFamily, "", FontDescriptor::defaultSize, false, false});
    run.font = fontForDescriptor(descriptor);
    if (attributes.foregroundColor)
        run.foregroundColor = *attributes.foregroundColor;
    run.backgroundColor = attributes.backgroundColor;
    // The low byte is the line style; pattern and by-word bits draw as a solid line.
    int64_t underline = attributes.underlineStyle.value_or(UnderlineStyle::None) & 0xFF;
    run.underline = underline == UnderlineStyle::Double ? LayoutUnderline::Double
                    : underline != 0                    ? LayoutUnderline::Single
                                                        : LayoutUnderline::None;
    run.strikethrough = (attributes.strikethroughStyle.value_or(UnderlineStyle::None) & 0xFF) != 0;
    run.baselineOffset =
        attributes.baselineOffset.value_or(0) + double(attributes.superscript.value_or(0)) * run.font->pointSize() / 3;
    return run;
}

Size sizeOfAttributedString(const AttributedString& string, double width) {
    return sizeOf(layOut(string, width));
}

void drawAttributedStringInRect(const AttributedString& string, const Rect& r) {
    Graphics* g = Graphics::current();
    if (!g || string.empty())
        return;
    Rect rect = r.standardized();
    Graphics::StateGuard guard(*g);
    g->clipToRect(rect);
    draw(layOut(string, rect.width()), {rect.minX(), g->isFlipped() ? rect.minY() : rect.maxY()}, g->isFlipped());
}

void drawAttributedStringAtPoint(const AttributedString& string, Point point) {
    Graphics* g = Graphics::current();
    if (!g || string.empty())
        return;
    std::vector<PlacedParagraph> paragraphs = layOut(string, 0);
    double top = g->isFlipped() ? point.y : point.y + sizeOf(paragraphs).height;
    draw(paragraphs, {point.x, top}, g->isFlipped());
}

Rect caretRectInAttributedString(const AttributedString& string, size_t index, double width) {
    std::vector<Range> ranges = paragraphRanges(string.utf16());
    std::vector<PlacedParagraph> placed = layOut(string, width);
    for (size_t i = 0; i < ranges.size(); ++i) {
        Range r = ranges[i];
        if (index > r.location + r.length)
            continue;
        const PlacedParagraph& p = placed[i];
        size_t local =
            p.empty || index < r.location ? 0 : utf8OffsetFromUtf16Offset(p.layout.text(), index - r.location);
        Rect caret = p.layout.caretRectAtIndex(local, p.width);
        return {caret.minX() + p.x, caret.minY() + p.top, caret.width(), caret.height()};
    }
    // After a final line break, or in empty text: the start of a new line.
    TextAttributes last = string.empty() ? TextAttributes() : string.attributesAtIndex(string.length() - 1);
    double height = TextLayout(" ", textRunAttributesForAttributes(last)).exactSizeWithWidth().height;
    return {0, sizeOf(placed).height, 1, height};
}

size_t characterIndexInAttributedString(const AttributedString& string, Point point, double width) {
    std::vector<Range> ranges = paragraphRanges(string.utf16());
    std::vector<PlacedParagraph> placed = layOut(string, width);
    if (ranges.empty())
        return 0;
    size_t i = 0;
    while (i + 1 < placed.size() && point.y >= placed[i + 1].top)
        ++i;
    if (point.y >= placed[i].top + placed[i].size.height && i + 1 == placed.size() &&
        ranges[i].location + ranges[i].length < string.length())
        return string.length(); // below a final line break
    const PlacedParagraph& p = placed[i];
    if (p.empty)
        return ranges[i].location;
    size_t byte = p.layout.indexAtPoint({point.x - p.x, point.y - p.top}, p.width);
    return ranges[i].location + utf16OffsetFromUtf8Offset(p.layout.text(), byte);
}

} // namespace platform
