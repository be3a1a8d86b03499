#include "platform/graphics/TextLayout.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/PangoSupport.h"

#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

guint16 channel(double v) {
    return guint16(std::lround(v * 65535));
}

void insert(PangoAttrList* list, PangoAttribute* attribute, size_t start, size_t end) {
    attribute->start_index = guint(start);
    attribute->end_index = guint(end);
    pango_attr_list_insert(list, attribute);
}

} // namespace

TextLayout::TextLayout(std::string text, TextRunAttributes attributes, LayoutParagraphStyle paragraph)
    : m_paragraph(paragraph) {
    appendRun(text, attributes);
}

void TextLayout::appendRun(const std::string& text, const TextRunAttributes& attributes) {
    size_t start = m_text.size();
    m_text += text;
    m_runs.push_back({start, m_text.size(), attributes});
}

void* TextLayout::newAttributeList() const {
    PangoAttrList* list = pango_attr_list_new();
    for (const Run& run : m_runs) {
        const TextRunAttributes& a = run.attributes;
        Font font = a.font ? *a.font : Font::systemFont();
        PangoFontDescription* d = font.newPangoDescription();
        insert(list, pango_attr_font_desc_new(d), run.start, run.end);
        pango_font_description_free(d);
        const Color& fg = a.foregroundColor;
        insert(list,
               pango_attr_foreground_new(channel(fg.redComponent()), channel(fg.greenComponent()),
                                         channel(fg.blueComponent())),
               run.start, run.end);
        if (fg.alphaComponent() < 1)
            insert(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(fg.alphaComponent()))), run.start,
                   run.end);
        if (a.backgroundColor) {
            const Color& bg = *a.backgroundColor;
            insert(list,
                   pango_attr_background_new(channel(bg.redComponent()), channel(bg.greenComponent()),
                                             channel(bg.blueComponent())),
                   run.start, run.end);
        }
        if (a.underline != LayoutUnderline::None)
            insert(list,
                   pango_attr_underline_new(a.underline == LayoutUnderline::Double ? PANGO_UNDERLINE_DOUBLE
                                                                                   : PANGO_UNDERLINE_SINGLE),
                   run.start, run.end);
        if (a.strikethrough)
            insert(list, pango_attr_strikethrough_new(TRUE), run.start, run.end);
        if (a.baselineOffset != 0)
            insert(list, pango_attr_rise_new(int(std::lround(a.baselineOffset * PANGO_SCALE))), run.start, run.end);
    }
    return list;
}

void* TextLayout::createLayout(double width) const {
    PangoLayout* layout = pango_layout_new(pango_support::sharedContext());
    pango_layout_set_text(layout, m_text.c_str(), int(m_text.size()));
    auto* list = static_cast<PangoAttrList*>(newAttributeList());
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);

    switch (m_paragraph.alignment) {
    case TextAlignment::Right:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case TextAlignment::Center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case TextAlignment::Justified:
        pango_layout_set_justify(layout, TRUE);
        break;
    case TextAlignment::Left:
        pango_layout_set_auto_dir(layout, FALSE);
        break;
    case TextAlignment::Natural:
        break;
    }
    if (m_paragraph.lineSpacing > 0)
        pango_layout_set_spacing(layout, int(std::lround(m_paragraph.lineSpacing * PANGO_SCALE)));
    if (m_paragraph.lineHeightMultiple > 0)
        pango_layout_set_line_spacing(layout, float(m_paragraph.lineHeightMultiple));
    if (m_paragraph.firstLineHeadIndent != 0)
        pango_layout_set_indent(layout, int(std::lround(m_paragraph.firstLineHeadIndent * PANGO_SCALE)));
    if (width > 0)
        pango_layout_set_width(layout, int(std::lround(width * PANGO_SCALE)));
    switch (m_paragraph.lineBreakMode) {
    case LineBreakMode::WordWrapping:
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        break;
    case LineBreakMode::CharWrapping:
        pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
        break;
    case LineBreakMode::Clipping:
        // One line per paragraph: no width, so nothing wraps.
        pango_layout_set_width(layout, -1);
        break;
    case LineBreakMode::TruncatingHead:
    case LineBreakMode::TruncatingTail:
    case LineBreakMode::TruncatingMiddle:
        pango_layout_set_height(layout, -1);
        pango_layout_set_ellipsize(
            layout, m_paragraph.lineBreakMode == LineBreakMode::TruncatingHead   ? PANGO_ELLIPSIZE_START
                    : m_paragraph.lineBreakMode == LineBreakMode::TruncatingTail ? PANGO_ELLIPSIZE_END
                                                                                 : PANGO_ELLIPSIZE_MIDDLE);
        break;
    }
    return layout;
}

namespace {

// Whether the text lies on one line whatever pango's layout would do with it: no character that breaks a line or
// takes a tab stop, and no soft hyphen, whose drawing depends on where lines break.
bool isSingleLineText(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
        if (c == 0xC2 && i + 1 < text.size() && (text[i + 1] == '\x85' || text[i + 1] == '\xAD'))
            return false;
        if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9'))
            return false;
    }
    return !text.empty();
}

// Printable ASCII, and whether a letter is among it (a Latin item) or not (a common-script item).
struct AsciiKind {
    bool ascii = false;
    bool letters = false;
};

AsciiKind asciiKindOf(const std::string& text) {
    AsciiKind kind{true, false};
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7E)
            return {};
        kind.letters |= (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    }
    return kind;
}

} // namespace

namespace {

hb_buffer_t* reusedBuffer() {
    // Pango's objects belong to the thread's context: a buffer per thread serves every shaping on it.
    static thread_local const std::unique_ptr<hb_buffer_t, void (*)(hb_buffer_t*)> buffer(hb_buffer_create(),
                                                                                         hb_buffer_destroy);
    return buffer.get();
}

} // namespace

struct TextLayout::AsciiRun {
    std::unique_ptr<PangoItem, void (*)(PangoItem*)> item{nullptr, pango_item_free};
    // Shaping with the font's own HarfBuzz font as pango_shape_item does, without the throwaway font pango wraps
    // it in for each text: null unless the probe shaped to pango's glyphs and advances.
    hb_font_t* font = nullptr;
    hb_segment_properties_t properties = HB_SEGMENT_PROPERTIES_DEFAULT;
    std::vector<hb_feature_t> features;
    // Every glyph's logical rectangle, vertically.
    int logicalY = 0;
    int logicalHeight = 0;

    // Shapes the text into the reused buffer; its advances are pango's unrounded glyph widths.
    hb_buffer_t* shaped(const char* text, int length) const {
        hb_buffer_t* buffer = reusedBuffer();
        hb_buffer_clear_contents(buffer);
        hb_buffer_set_segment_properties(buffer, &properties);
        hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
        hb_buffer_set_flags(buffer, hb_buffer_flags_t(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
        hb_buffer_set_invisible_glyph(buffer, PANGO_GLYPH_EMPTY);
        hb_buffer_add_utf8(buffer, text, length, 0, length);
        hb_shape(font, buffer, features.data(), unsigned(features.size()));
        return buffer;
    }
    // The width pango's glyph string has: its glyphs' advances, a negative one turned round.
    int width(const char* text, int length) const {
        unsigned count = 0;
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(shaped(text, length), &count);
        int total = 0;
        for (unsigned i = 0; i < count; ++i)
            total += std::abs(positions[i].x_advance);
        return total;
    }
    // Takes the item's font for direct shaping if shaping the probe directly gives pango's glyphs, widths and one
    // logical height.
    void adoptFontIfShapedAlike(const std::string& probe) {
        PangoAnalysis& analysis = item->analysis;
        if (pango_context_get_round_glyph_positions(pango_support::sharedContext()) || analysis.level != 0 ||
            analysis.gravity != PANGO_GRAVITY_SOUTH || !analysis.font)
            return;
        hb_font_t* own = pango_font_get_hb_font(analysis.font);
        if (!own)
            return;
        hb_feature_t found[32];
        guint count = 0;
        pango_font_get_features(analysis.font, found, G_N_ELEMENTS(found), &count);
        // Attributes of the run that change shaping (features, letter spacing) are not among what runs carry.
        for (GSList* l = analysis.extra_attrs; l; l = l->next) {
            const PangoAttrType type = static_cast<PangoAttribute*>(l->data)->klass->type;
            if (type == PANGO_ATTR_FONT_FEATURES || type == PANGO_ATTR_LETTER_SPACING || type == PANGO_ATTR_SHOW ||
                type == PANGO_ATTR_TEXT_TRANSFORM || type == PANGO_ATTR_FONT_SCALE)
                return;
        }
        AsciiRun candidate;
        candidate.font = own;
        candidate.features.assign(found, found + count);
        candidate.properties.direction = HB_DIRECTION_LTR;
        candidate.properties.script = hb_script_t(g_unicode_script_to_iso15924(GUnicodeScript(analysis.script)));
        candidate.properties.language = hb_language_from_string(pango_language_to_string(analysis.language), -1);

        const std::unique_ptr<PangoGlyphString, void (*)(PangoGlyphString*)> glyphs(pango_glyph_string_new(),
                                                                                      pango_glyph_string_free);
        item->offset = 0;
        item->length = int(probe.size());
        item->num_chars = int(probe.size());
        pango_shape_item(item.get(), probe.data(), int(probe.size()), nullptr, glyphs.get(), PANGO_SHAPE_NONE);
        unsigned shapedCount = 0;
        hb_buffer_t* buffer = candidate.shaped(probe.data(), int(probe.size()));
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &shapedCount);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
        if (int(shapedCount) != glyphs->num_glyphs || shapedCount == 0)
            return;
        for (unsigned i = 0; i < shapedCount; ++i) {
            const PangoGlyphInfo& glyph = glyphs->glyphs[i];
            if (glyph.glyph != infos[i].codepoint || glyph.geometry.width != std::abs(positions[i].x_advance))
                return;
            PangoRectangle logical;
            pango_glyph_string_extents_range(glyphs.get(), int(i), int(i) + 1, analysis.font, nullptr, &logical);
            if (i == 0) {
                candidate.logicalY = logical.y;
                candidate.logicalHeight = logical.height;
            } else if (logical.y != candidate.logicalY || logical.height != candidate.logicalHeight) {
                return;
            }
        }
        font = candidate.font;
        properties = candidate.properties;
        features = std::move(candidate.features);
        logicalY = candidate.logicalY;
        logicalHeight = candidate.logicalHeight;
    }
};

const TextLayout::AsciiRun* TextLayout::asciiRun(const TextRunAttributes& attributes, const std::string& text) {
    const AsciiKind kind = asciiKindOf(text);
    if (!kind.ascii)
        return nullptr;
    // Itemizing printable ASCII in a left-to-right paragraph gives one item whose analysis depends only on the font
    // and on whether a letter makes it Latin: each font's two analyses are found once, by itemizing every such
    // character together, and serve every text of its kind. A font that leaves any of them to another font (one
    // item no longer covers the probe) keeps to itemizing.
    struct Entry {
        explicit Entry(const Font& font) : font(font) {}
        Font font;
        AsciiRun runs[2];
        bool probed[2] = {false, false};
    };
    // Pango's objects belong to the thread's context: so do the items.
    static thread_local std::vector<std::unique_ptr<Entry>> entries;
    static const Font systemFont = Font::systemFont();
    const Font& font = attributes.font ? *attributes.font : systemFont;
    Entry* entry = nullptr;
    for (auto& candidate : entries)
        if (candidate->font.identity() == font.identity() && candidate->font.pointSize() == font.pointSize()) {
            entry = candidate.get();
            break;
        }
    if (!entry) {
        if (entries.size() >= 64)
            entries.erase(entries.begin());
        entries.push_back(std::make_unique<Entry>(font));
        entry = entries.back().get();
    }
    const int slot = kind.letters ? 1 : 0;
    AsciiRun& run = entry->runs[slot];
    if (!entry->probed[slot]) {
        entry->probed[slot] = true;
        std::string probe;
        for (int c = 0x20; c <= 0x7E; ++c)
            if (kind.letters || !((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
                probe += char(c);
        TextRunAttributes probeRun;
        probeRun.font = font;
        const auto* list = static_cast<PangoAttrList*>(TextLayout(probe, probeRun).newAttributeList());
        GList* items = pango_itemize_with_base_dir(pango_support::sharedContext(), PANGO_DIRECTION_LTR, probe.data(),
                                                   0, int(probe.size()), const_cast<PangoAttrList*>(list), nullptr);
        pango_attr_list_unref(const_cast<PangoAttrList*>(list));
        if (items && !items->next) {
            auto* item = static_cast<PangoItem*>(items->data);
            if (item->length == int(probe.size()) && item->analysis.level == 0) {
                run.item.reset(pango_item_copy(item));
                run.adoptFontIfShapedAlike(probe);
            }
        }
        g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
    }
    PangoItem* item = run.item.get();
    if (!item)
        return nullptr;
    item->offset = 0;
    item->length = int(text.size());
    item->num_chars = int(text.size());
    return &run;
}

std::optional<Size> TextLayout::singleLineSize(double width) const {
    if (m_runs.size() != 1 || m_runs.front().attributes.baselineOffset != 0 ||
        m_paragraph.alignment == TextAlignment::Justified || m_paragraph.lineSpacing != 0 ||
        m_paragraph.firstLineHeadIndent != 0 ||
        (m_paragraph.lineBreakMode != LineBreakMode::WordWrapping &&
         m_paragraph.lineBreakMode != LineBreakMode::CharWrapping) ||
        !isSingleLineText(m_text) || !g_utf8_validate(m_text.data(), gssize(m_text.size()), nullptr))
        return std::nullopt;
    PangoContext* context = pango_support::sharedContext();
    // As the layout does: the paragraph's direction from its first strong character, unless aligned left.
    PangoDirection direction = pango_context_get_base_dir(context);
    if (m_paragraph.alignment != TextAlignment::Left) {
        // The layout's own rule, deprecated for callers only.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const PangoDirection found = pango_find_base_dir(m_text.data(), int(m_text.size()));
        G_GNUC_END_IGNORE_DEPRECATIONS
        if (found != PANGO_DIRECTION_NEUTRAL)
            direction = found;
    }
    const PangoShapeFlags flags =
        pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
    // The line's logical rectangle: the runs side by side, from the highest ascent to the lowest descent.
    int lineWidth = 0, top = 0, bottom = 0;
    // One glyph string serves every measuring: growing a new one for each text costs more than shaping it.
    static thread_local const std::unique_ptr<PangoGlyphString, void (*)(PangoGlyphString*)> reused(
        pango_glyph_string_new(), pango_glyph_string_free);
    PangoGlyphString* glyphs = reused.get();
    const auto addShaped = [&](PangoItem* item) {
        pango_shape_item(item, m_text.data(), int(m_text.size()), nullptr, glyphs, flags);
        PangoRectangle logical;
        pango_glyph_string_extents(glyphs, item->analysis.font, nullptr, &logical);
        lineWidth += logical.width;
        top = std::min(top, logical.y);
        bottom = std::max(bottom, logical.y + logical.height);
    };
    const AsciiRun* ascii = direction == PANGO_DIRECTION_LTR || direction == PANGO_DIRECTION_WEAK_LTR
                                ? asciiRun(m_runs.front().attributes, m_text)
                                : nullptr;
    if (ascii && ascii->font && !(flags & PANGO_SHAPE_ROUND_POSITIONS)) {
        lineWidth = ascii->width(m_text.data(), int(m_text.size()));
        top = std::min(0, ascii->logicalY);
        bottom = std::max(0, ascii->logicalY + ascii->logicalHeight);
    } else if (ascii) {
        addShaped(ascii->item.get());
    } else {
        auto* attributes = static_cast<PangoAttrList*>(newAttributeList());
        GList* items = pango_itemize_with_base_dir(context, direction, m_text.data(), 0, int(m_text.size()),
                                                   attributes, nullptr);
        pango_attr_list_unref(attributes);
        // Runs in fonts of different metrics can make the paragraph layout's line height differ from the runs'
        // extents: a text that needs more than one font is left to the full layout.
        bool oneFont = true;
        for (GList* l = items; l && oneFont; l = l->next)
            oneFont = static_cast<PangoItem*>(l->data)->analysis.font ==
                      static_cast<PangoItem*>(items->data)->analysis.font;
        if (oneFont)
            for (GList* l = items; l; l = l->next)
                addShaped(static_cast<PangoItem*>(l->data));
        g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
        if (!oneFont)
            return std::nullopt;
    }
    // A line wider than the layout wraps: the full layout measures it.
    if (width > 0 && lineWidth >= int(std::lround(width * PANGO_SCALE)))
        return std::nullopt;
    return Size{lineWidth / double(PANGO_SCALE), (bottom - top) / double(PANGO_SCALE)};
}

Size TextLayout::exactSizeWithWidth(double width) const {
    if (auto size = singleLineSize(width))
        return *size;
    return paragraphSizeWithWidth(width);
}

Size TextLayout::paragraphSizeWithWidth(double width) const {
    auto* layout = static_cast<PangoLayout*>(createLayout(width));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

Size TextLayout::sizeWithWidth(double width) const {
    Size s = exactSizeWithWidth(width);
    return {std::ceil(s.width - 1e-6), std::ceil(s.height - 1e-6)};
}

double TextLayout::firstBaselineOffset(double width) const {
    auto* layout = static_cast<PangoLayout*>(createLayout(width));
    double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    g_object_unref(layout);
    return baseline;
}

int TextLayout::unknownGlyphsCount() const {
    auto* layout = static_cast<PangoLayout*>(createLayout(0));
    int count = pango_layout_get_unknown_glyphs_count(layout);
    g_object_unref(layout);
    return count;
}

Rect TextLayout::caretRectAtIndex(size_t byteIndex, double width) const {
    auto* layout = static_cast<PangoLayout*>(createLayout(width));
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout, static_cast<int>(std::min(byteIndex, m_text.size())), &strong, nullptr);
    g_object_unref(layout);
    return {strong.x / double(PANGO_SCALE), strong.y / double(PANGO_SCALE), 1, strong.height / double(PANGO_SCALE)};
}

size_t TextLayout::indexAtPoint(Point point, double width) const {
    auto* layout = static_cast<PangoLayout*>(createLayout(width));
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout, int(std::lround(point.x * PANGO_SCALE)), int(std::lround(point.y * PANGO_SCALE)),
                             &index, &trailing);
    // `trailing` counts characters past the index: step over that many whole UTF-8 sequences.
    size_t offset = static_cast<size_t>(index);
    for (; trailing > 0 && offset < m_text.size(); --trailing) {
        ++offset;
        while (offset < m_text.size() && (static_cast<unsigned char>(m_text[offset]) & 0xC0) == 0x80)
            ++offset;
    }
    g_object_unref(layout);
    return offset;
}

void TextLayout::drawInRect(const Rect& r) const {
    Graphics* g = Graphics::current();
    if (!g || m_text.empty())
        return;
    Rect rect = r.standardized();
    auto* layout = static_cast<PangoLayout*>(createLayout(rect.width()));
    g->drawLayout(layout, {rect.minX(), g->isFlipped() ? rect.minY() : rect.maxY()}, rect, rect);
    g_object_unref(layout);
}

void TextLayout::drawAtPoint(Point point, double width) const {
    Graphics* g = Graphics::current();
    if (!g || m_text.empty())
        return;
    // Text whose fonts are all under a pixel high in pixels shows nothing: it is neither shaped nor drawn (the
    // preview of a large map has thousands of such titles).
    static const double systemSize = Font::systemFont().pointSize();
    double largest = 0;
    for (const Run& run : m_runs)
        largest = std::max(largest, run.attributes.font ? run.attributes.font->pointSize() : systemSize);
    if (const double pixels = g->pixelsPerUnit(); pixels > 0 && largest * pixels < 1)
        return;
    auto* layout = static_cast<PangoLayout*>(createLayout(width));
    // What the layout marks: its logical and ink rectangles, downwards from the point when flipped.
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const double left = std::min(ink.x, logical.x), top = std::min(ink.y, logical.y);
    const double right = std::max(ink.x + ink.width, logical.x + logical.width);
    const double bottom = std::max(ink.y + ink.height, logical.y + logical.height);
    const Rect marked(point.x + left, g->isFlipped() ? point.y + top : point.y - bottom, right - left, bottom - top);
    g->drawLayout(layout, point, {}, marked.insetBy(-1, -1));
    g_object_unref(layout);
}

} // namespace platform
