#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/text/ParagraphStyle.h"

#include <optional>
#include <string>
#include <vector>

typedef struct _PangoItem PangoItem;

namespace platform {

enum class LineBreakMode { WordWrapping, CharWrapping, Clipping, TruncatingHead, TruncatingTail, TruncatingMiddle };
enum class LayoutUnderline { None, Single, Double };

// What a run of text is drawn with.
struct TextRunAttributes {
    std::optional<Font> font; // the system font when none
    Color foregroundColor = Color::blackColor();
    std::optional<Color> backgroundColor;
    LayoutUnderline underline = LayoutUnderline::None;
    bool strikethrough = false;
    double baselineOffset = 0; // points, upward
};

struct LayoutParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    double lineSpacing = 0; // extra points between lines
    double lineHeightMultiple = 0; // lines this many times the font's line height; 0 for the font's own
    double firstLineHeadIndent = 0;
};

// Text of UTF-8 runs laid out by pango: measured and drawn in a width with alignment, wrapping and
// truncation. The truncating and clipping modes keep each paragraph on one line.
class TextLayout {
public:
    TextLayout() = default;
    TextLayout(std::string text, TextRunAttributes attributes, LayoutParagraphStyle paragraph = {});

    void appendRun(const std::string& text, const TextRunAttributes& attributes);
    void setParagraphStyle(const LayoutParagraphStyle& paragraph) { m_paragraph = paragraph; }
    const std::string& text() const { return m_text; }

    // The size the text takes when laid out in `width` (0: no limit), rounded up to whole points.
    Size sizeWithWidth(double width = 0) const;
    // The unrounded logical size in `width`.
    Size exactSizeWithWidth(double width = 0) const;
    // The same from the full paragraph layout that drawing uses, whatever the text.
    Size paragraphSizeWithWidth(double width = 0) const;
    // Draws into the current context with the top of the first line at the rect's top edge
    // (maxY, or minY when flipped), laid out in the rect's width and clipped to the rect.
    void drawInRect(const Rect& rect) const;
    // Draws one layout in `width` (0: no limit) whose top-left corner is at the point, unclipped.
    void drawAtPoint(Point point, double width = 0) const;
    // Ascent of the first line, in points.
    double firstBaselineOffset(double width = 0) const;
    // Characters that no installed font can show (drawn as boxes).
    int unknownGlyphsCount() const;
    // The insertion caret before the byte at `byteIndex` (UTF-8), from the layout's top-left corner, y down.
    Rect caretRectAtIndex(size_t byteIndex, double width = 0) const;
    // The byte index of the character boundary nearest to a point from the top-left corner, y down.
    size_t indexAtPoint(Point point, double width = 0) const;

private:
    struct Run {
        size_t start;
        size_t end;
        TextRunAttributes attributes;
    };
    void* createLayout(double width) const;
    // A new PangoAttrList of the runs.
    void* newAttributeList() const;
    // The size of a text of one run that lies on one line in `width`, measured by shaping it without a paragraph
    // layout: exactly the full layout's size. None for any other text.
    std::optional<Size> singleLineSize(double width) const;
    struct AsciiRun;
    // How a text of printable ASCII in a left-to-right paragraph of these attributes is shaped: the one item it
    // makes, ready for it; none when the font leaves some such character to another font.
    static const AsciiRun* asciiRun(const TextRunAttributes& attributes, const std::string& text);

    std::string m_text;
    std::vector<Run> m_runs;
    LayoutParagraphStyle m_paragraph;
};

} // namespace platform
