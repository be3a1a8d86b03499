#include "platform/graphics/AttributedStringDrawing.h"

#include "platform/graphics/BezierPath.h"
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
    // A cell of a table row: its column of the row's columns, and its frame from the text's top-left corner.
    std::optional<TextTableBlock> row;
    int64_t column = 0;
    Rect cellBox;
};

constexpr double CellPadding = 3;
// A table's width when the text has no width limit.
constexpr double UnlimitedTableWidth = 400;

bool isTableRow(const ParagraphStyle& style) {
    return !style.textBlocks.empty();
}

// The cells of a table row's paragraph: the pieces ended by tabs, and what follows the last tab when it is not
// empty (or when there is no tab at all).
std::vector<Range> cellRanges(const std::u16string& text, Range paragraph) {
    std::vector<Range> cells;
    size_t start = paragraph.location;
    for (size_t i = paragraph.location; i < paragraph.location + paragraph.length; ++i)
        if (text[i] == u'\t') {
            cells.emplace_back(start, i - start);
            start = i + 1;
        }
    if (start < paragraph.location + paragraph.length || cells.empty())
        cells.emplace_back(start, paragraph.location + paragraph.length - start);
    return cells;
}

// Places one table row's cells, placed[begin, end), side by side from the top `y`, each column an equal share of
// the width, and answers the row's bottom.
double placeRow(std::vector<PlacedParagraph>& placed, size_t begin, size_t end, double y, double width) {
    const double tableWidth = width > 0 ? width : UnlimitedTableWidth;
    double bottom = y;
    for (size_t i = begin; i < end; ++i) {
        PlacedParagraph& p = placed[i];
        const double columnWidth = tableWidth / double(std::max<int64_t>(1, p.row->columns));
        const double left = columnWidth * double(p.column);
        p.x += left + CellPadding;
        p.top = y + CellPadding;
        p.cellBox = {left, y, columnWidth, 0};
        bottom = std::max(bottom, p.top + p.size.height + CellPadding);
    }
    for (size_t i = begin; i < end; ++i)
        placed[i].cellBox.size.height = bottom - y;
    return bottom;
}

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

// Lays the text out a paragraph at a time, and each table row a cell at a time; `laidOut` gets the range of
// each placed piece.
std::vector<PlacedParagraph> layOut(const AttributedString& string, double width,
                                    std::vector<Range>* laidOut = nullptr) {
    std::vector<PlacedParagraph> placed;
    std::vector<Range> paragraphs = paragraphRanges(string.utf16());
    std::vector<Range> ranges;
    double y = 0;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        Range range = paragraphs[i];
        const TextAttributes& first = string.attributesAtIndex(range.location);
        ParagraphStyle style = first.paragraphStyle.value_or(ParagraphStyle());
        if (isTableRow(style)) {
            const TextTableBlock row = style.textBlocks.front();
            std::vector<Range> cells = cellRanges(string.utf16(), range);
            const int64_t columns = std::max<int64_t>({1, row.columns, int64_t(cells.size())});
            const double cellWidth =
                std::max(1.0, (width > 0 ? width : UnlimitedTableWidth) / double(columns) - 2 * CellPadding);
            const size_t begin = placed.size();
            for (size_t k = 0; k < cells.size(); ++k) {
                PlacedParagraph p;
                const Range cell = cells[k];
                const TextAttributes& attributes = string.attributesAtIndex(std::min(cell.location, string.length() - 1));
                if (cell.length == 0) {
                    p.empty = true;
                    p.layout.appendRun(" ", textRunAttributesForAttributes(attributes));
                } else {
                    string.enumerateAttributes(cell, [&](const TextAttributes& a, Range run, bool&) {
                        p.layout.appendRun(string.substring(run), textRunAttributesForAttributes(a));
                    });
                }
                LayoutParagraphStyle layoutStyle;
                layoutStyle.alignment = style.alignment;
                layoutStyle.lineSpacing = style.lineSpacing;
                layoutStyle.lineHeightMultiple = style.lineHeightMultiple;
                p.layout.setParagraphStyle(layoutStyle);
                p.width = cellWidth;
                p.size = p.layout.exactSizeWithWidth(p.width);
                if (p.empty)
                    p.size.width = 0;
                p.row = TextTableBlock{columns, row.row};
                p.column = int64_t(k);
                placed.push_back(std::move(p));
                ranges.push_back(cell);
            }
            if (i > 0)
                y += style.paragraphSpacingBefore;
            y = placeRow(placed, begin, placed.size(), y, width);
            if (i + 1 < paragraphs.size())
                y += style.paragraphSpacing;
            continue;
        }
        ranges.push_back(range);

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
        layoutStyle.lineHeightMultiple = style.lineHeightMultiple;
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
    if (laidOut)
        *laidOut = std::move(ranges);
    return placed;
}

Size sizeOf(const std::vector<PlacedParagraph>& paragraphs) {
    Size size;
    for (const PlacedParagraph& p : paragraphs) {
        size.width = std::max(size.width, p.x + p.size.width);
        size.height = std::max(size.height, p.top + p.size.height);
        if (p.row) {
            size.width = std::max(size.width, p.cellBox.maxX());
            size.height = std::max(size.height, p.cellBox.maxY());
        }
    }
    return size;
}

// Draws with the text's top-left corner at the point: its top edge at point.y, the text going down the
// page (towards smaller y unless the context is flipped).
void draw(const std::vector<PlacedParagraph>& paragraphs, Point topLeft, bool flipped) {
    Graphics* g = Graphics::current();
    for (const PlacedParagraph& p : paragraphs) {
        if (p.row && g) {
            // A cell's frame: one point of grey inside its box.
            const Rect box = p.cellBox;
            const double top = flipped ? topLeft.y + box.minY() : topLeft.y - box.maxY();
            Graphics::StateGuard guard(*g);
            Color::gray(0.6).setStroke();
            BezierPath frame =
                BezierPath::withRect({topLeft.x + box.minX() + 0.5, top + 0.5, box.width() - 1, box.height() - 1});
            frame.setLineWidth(1);
            frame.stroke();
        }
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
    std::vector<Range> ranges;
    std::vector<PlacedParagraph> placed = layOut(string, width, &ranges);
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
    std::vector<Range> ranges;
    std::vector<PlacedParagraph> placed = layOut(string, width, &ranges);
    if (ranges.empty())
        return 0;
    size_t i = 0;
    while (i + 1 < placed.size() && point.y >= placed[i + 1].top)
        ++i;
    // In a table row, the cell under the point.
    for (size_t k = 0; k < placed.size(); ++k)
        if (placed[k].row && placed[k].cellBox.minY() <= point.y && point.y < placed[k].cellBox.maxY() &&
            placed[k].cellBox.minX() <= point.x && (point.x < placed[k].cellBox.maxX() || k + 1 == placed.size() ||
                                                    !placed[k + 1].row || placed[k + 1].top != placed[k].top)) {
            i = k;
            break;
        }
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
