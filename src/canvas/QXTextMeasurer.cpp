/*
 * Turns a string, its attributes and a container width into positioned lines, answers range and
 * point queries about them, and draws text. Both queries lay out prefixes of a line through the
 * virtual layout(), so they rest on the measurer returned by shared(). That measurer lays out each
 * paragraph by itself and keeps two caches, one for unwrapped text and one by wrapping width, plus
 * a short list of line heights. One mutex, taken in layout(), covers them during measuring.
 * Layouts are handed out as copies, so emptying a cache leaves earlier results intact.
 */
#include "canvas/QXTextMeasurer.h"

#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

using platform::Point;
using platform::Rect;
using platform::Size;

// Copies the line kept in place directly, or pushes the heap lines one by one, which builds an
// array of this object's own. Without the self test, clear() would destroy the source.
QXTextMeasurer::Lines& QXTextMeasurer::Lines::operator=(const Lines& other) {
    if (this == &other)
        return *this;
    clear();
    if (!other.onHeap()) {
        m_size = other.m_size;
        m_length = other.m_length;
        m_one = other.m_one;
        return *this;
    }
    for (const Line& line : other)
        push_back(line);
    return *this;
}

// Takes over the heap array by pointer. Setting the other's m_length to 0 ends its onHeap() state,
// so its destructor does not delete the array now owned here.
QXTextMeasurer::Lines& QXTextMeasurer::Lines::operator=(Lines&& other) noexcept {
    if (this == &other)
        return *this;
    clear();
    m_size = std::exchange(other.m_size, 0);
    m_length = std::exchange(other.m_length, 0);
    if (onHeap())
        m_many = other.m_many;
    else
        m_one = other.m_one;
    return *this;
}

// onHeap() reads m_length, so the array has to be deleted before that is reset. Assigning m_one
// makes it the union's active member again.
void QXTextMeasurer::Lines::clear() noexcept {
    if (onHeap())
        delete[] m_many;
    m_size = 0;
    m_length = 0;
    m_one = {};
}

// After one line kept in place, a second allocates room for 2, a third for 4, a fourth fits, and a
// fifth allocates 8.
void QXTextMeasurer::Lines::pushOnHeap(const Line& line) {
    // A heap of a power of two lines is full.
    if (!onHeap() || std::has_single_bit(m_size)) {
        const uint32_t size = m_size;
        Line* grown = new Line[size == 0 ? 1 : size_t(size) * 2];
        for (uint32_t i = 0; i < size; ++i)
            grown[i] = (*this)[i];
        // Frees the old array and zeroes m_size, so the lines are copied and the size saved before
        // this.
        clear();
        m_many = grown;
        m_length = OnHeap;
        m_size = size;
    }
    m_many[m_size++] = line;
}

Size QXTextMeasurer::Layout::usedSize() const {
    Size size;
    for (const auto& line : lines) {
        size.width = std::max(size.width, line.usedWidth);
        size.height = std::max(size.height, line.y + line.height);
    }
    return size;
}

Size QXTextMeasurer::Layout::fragmentSize(double containerWidth) const {
    // back() reads index m_size - 1, which would wrap around for no lines.
    if (lines.empty())
        return {};
    return {containerWidth, lines.back().y + lines.back().height};
}

Rect QXTextMeasurer::rectForRangeInLine(const std::string& text, const QXTextAttributes& attributes, double width,
                                        const Line& line, size_t start, size_t length) const {
    // Cuts the range to the line and makes it relative to the line's start; the range must reach
    // into the line. For a line of bytes 10 to 15, start 12 and length 10 give from 2 and to 5.
    size_t from = std::max(start, line.start) - line.start;
    size_t to = std::min(start + length, line.start + line.length) - line.start;
    std::string lineText = text.substr(line.start, line.length);
    // The unwrapped width of a prefix is the x at which it ends, so two prefixes give both edges.
    // A line break at the end adds an empty line of no used width and changes neither.
    double x0 = layout(lineText.substr(0, from), attributes, 0).usedSize().width;
    double x1 = layout(lineText.substr(0, to), attributes, 0).usedSize().width;
    (void)width;
    return {x0, line.y, x1 - x0, line.height};
}

size_t QXTextMeasurer::byteIndexAtPoint(const std::string& text, const QXTextAttributes& attributes, double width,
                                        Point point) const {
    for (const auto& line : layout(text, attributes, width).lines) {
        // The lower edge belongs to the next line, so a point on the border matches one line.
        if (point.y < line.y || point.y >= line.y + line.height)
            continue;
        std::string lineText = text.substr(line.start, line.length);
        for (size_t i = 1; i <= lineText.size(); ++i) {
            if ((lineText[i - 1] & 0xC0) == 0x80 && i < lineText.size())
                continue;
            // Each prefix is a text of its own to layout(), so one query can add many entries to
            // the unwrapped cache.
            if (layout(lineText.substr(0, i), attributes, 0).usedSize().width > point.x) {
                size_t begin = i - 1;
                // Bytes of the form 10xxxxxx continue a UTF-8 character; stepping back over them
                // yields the character's first byte.
                while (begin > 0 && (lineText[begin] & 0xC0) == 0x80)
                    --begin;
                return line.start + begin;
            }
        }
    }
    return text.size();
}

namespace {

// What a text is measured by: the text, the font's face and size and the attributes measuring reads, and the
// width of a wrapped layout (0 for none). Lookups go by a view; stored keys own the text and keep the face alive,
// so that its identity stays its own.
struct MeasureKeyView {
    std::string_view text;
    const void* face = nullptr;
    double pointSize = 0;
    int alignment = -1;
    int underline = 0;
    int strikethrough = 0;
    double width = 0;

    // The text still points into the caller's string, so a view built here serves a lookup and
    // must not outlive that string.
    MeasureKeyView(std::string_view text, const QXTextAttributes& attributes, double width)
        : text(text), face(attributes.font ? attributes.font->identity() : nullptr),
          pointSize(attributes.font ? attributes.font->pointSize() : 0),
          alignment(attributes.paragraphStyle ? int(attributes.paragraphStyle->alignment) : -1),
          underline(attributes.underlineStyle), strikethrough(attributes.strikethroughStyle), width(width) {}
};

struct MeasureKey {
    std::string text;
    std::optional<platform::Font> font;
    MeasureKeyView numbers; // all but the text

    MeasureKey(const MeasureKeyView& view, const QXTextAttributes& attributes)
        : text(view.text), font(attributes.font), numbers(view) {
        // The view's text refers to the caller's string; view() puts the key's own text in its
        // place.
        numbers.text = {};
    }
    MeasureKey(const MeasureKey&) = delete;
    MeasureKey& operator=(const MeasureKey&) = delete;
    MeasureKeyView view() const {
        MeasureKeyView v = numbers;
        v.text = text;
        return v;
    }
};

// Both overloads hash through the view, so a stored key and a view of equal content get the same
// hash. Lookup by view depends on that.
struct MeasureKeyHash {
    using is_transparent = void;
    size_t operator()(const MeasureKeyView& k) const {
        size_t h = std::hash<std::string_view>()(k.text);
        for (size_t part : {std::hash<const void*>()(k.face), std::hash<double>()(k.pointSize),
                            size_t(k.alignment) * 31 + size_t(k.underline) * 7 + size_t(k.strikethrough),
                            std::hash<double>()(k.width)})
            h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
    size_t operator()(const MeasureKey& k) const { return (*this)(k.view()); }
};

// Widths and point sizes are compared exactly, so 120 and 120.5 are separate entries. The text,
// the costliest part, comes last.
struct MeasureKeyEqual {
    using is_transparent = void;
    static bool same(const MeasureKeyView& a, const MeasureKeyView& b) {
        return a.face == b.face && a.pointSize == b.pointSize && a.alignment == b.alignment &&
               a.underline == b.underline && a.strikethrough == b.strikethrough && a.width == b.width &&
               a.text == b.text;
    }
    bool operator()(const MeasureKey& a, const MeasureKey& b) const { return same(a.view(), b.view()); }
    bool operator()(const MeasureKeyView& a, const MeasureKey& b) const { return same(a, b.view()); }
    bool operator()(const MeasureKey& a, const MeasureKeyView& b) const { return same(a.view(), b); }
};

// Colours are not part of the keys, so texts that differ just in colour share one layout. draw()
// builds its own text layout and touches no cache.
class PangoTextMeasurer : public QXTextMeasurer {
public:
    // The height of one line, by font.
    double lineHeightOf(const QXTextAttributes& attributes) const {
        const void* face = attributes.font ? attributes.font->identity() : nullptr;
        const double size = attributes.font ? attributes.font->pointSize() : 0;
        for (const auto& known : m_lineHeights)
            if ((known.font ? known.font->identity() : nullptr) == face &&
                (known.font ? known.font->pointSize() : 0) == size)
                return known.height;
        double height = textLayout("X", attributes).exactSizeWithWidth(0).height;
        // At 64 fonts the entry added first makes room.
        if (m_lineHeights.size() >= 64)
            m_lineHeights.erase(m_lineHeights.begin());
        m_lineHeights.push_back({attributes.font, height});
        return height;
    }

    static platform::TextLayout textLayout(std::string text, const QXTextAttributes& a) {
        // The system font is resolved once rather than for every text without a font of its own.
        static const platform::Font systemFont = platform::Font::systemFont();
        platform::TextRunAttributes run;
        run.font = a.font ? a.font : systemFont;
        if (a.foregroundColor)
            run.foregroundColor = *a.foregroundColor;
        run.backgroundColor = a.backgroundColor;
        if (a.underlineStyle)
            run.underline = platform::LayoutUnderline::Single;
        run.strikethrough = a.strikethroughStyle != 0;
        platform::LayoutParagraphStyle paragraph;
        if (a.paragraphStyle)
            paragraph.alignment = a.paragraphStyle->alignment;
        return platform::TextLayout(std::move(text), run, paragraph);
    }

    // Maps repeat titles and each cell lays its text out more than once: a text is measured once per font and the
    // attributes the measuring reads, and again only for a width that wraps it, until the cache grows past its bound
    // and starts again. A width no narrower than the widest paragraph lays the text out as no width does.
    Layout layout(const std::string& text, const QXTextAttributes& attributes, double width) const override {
        // An empty text has no lines, whereas "\n" has two empty ones.
        if (text.empty())
            return {};
        // Held while measuring as well, since measured() can change m_lineHeights.
        std::lock_guard lock(m_mutex);
        // The unwrapped layout is needed even for a wrapping width, because its widest paragraph
        // decides whether wrapping is needed.
        const MeasureKeyView naturalKey(text, attributes, 0);
        auto natural = m_layouts.find(naturalKey);
        if (natural == m_layouts.end()) {
            Unwrapped entry;
            entry.layout = measured(text, attributes, 0, &entry.widest);
            if (m_layouts.size() >= MaximumCachedLayouts)
                m_layouts.clear();
            natural = m_layouts.emplace(std::piecewise_construct, std::forward_as_tuple(naturalKey, attributes),
                                        std::forward_as_tuple(std::move(entry)))
                          .first;
        }
        // With a widest paragraph of 80, a width of 200 gets the unwrapped layout and a width of
        // 50 goes on to the wrapped cache. UnboundedWidth therefore shares the unwrapped entry for
        // text up to that width.
        if (width <= 0 || width >= natural->second.widest)
            return natural->second.layout;
        const MeasureKeyView wrappedKey(text, attributes, width);
        if (auto found = m_wrapped.find(wrappedKey); found != m_wrapped.end())
            return found->second;
        Layout result = measured(text, attributes, width);
        if (m_wrapped.size() >= MaximumCachedLayouts)
            m_wrapped.clear();
        m_wrapped.emplace(std::piecewise_construct, std::forward_as_tuple(wrappedKey, attributes),
                          std::forward_as_tuple(result));
        return result;
    }

    void draw(const std::string& text, const QXTextAttributes& attributes, double width, Point topLeft) const override {
        textLayout(text, attributes).drawAtPoint(topLeft, width);
    }

private:
    static constexpr size_t MaximumCachedLayouts = 100'000;

    // A text laid out in no width, and the natural width of its widest paragraph (an empty one measured as a space).
    struct Unwrapped {
        Layout layout;
        double widest = 0;
    };

    struct LineHeight {
        std::optional<platform::Font> font;
        double height = 0;
    };

    // The lengths of the lines add up to the text's size. `widest`, if given, receives the largest
    // natural paragraph width.
    Layout measured(const std::string& text, const QXTextAttributes& attributes, double width,
                    double* widest = nullptr) const {
        Layout result;
        const double lineHeight = lineHeightOf(attributes);
        // Each paragraph is measured alone; wrapped paragraphs become lines of equal height.
        size_t start = 0;
        double y = 0;
        // The test includes the end so that a closing line break yields a last empty line: "a\n"
        // gives one line of length 2 and one of length 0 starting at byte 2.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            size_t stop = end == std::string::npos ? text.size() : end;
            const bool empty = stop == start;
            // A space lends an empty paragraph its height; its used width is still set to 0 below.
            auto layout = textLayout(empty ? std::string(" ") : text.substr(start, stop - start), attributes);
            Size natural = layout.exactSizeWithWidth(0);
            if (widest)
                *widest = std::max(*widest, natural.width);
            Size wrapped = width > 0 && natural.width > width ? layout.exactSizeWithWidth(width) : natural;
            // Rounds to whole lines: a wrapped height of 41.6 with lines of 14 gives 3, each then
            // 41.6 / 3 high, so the heights still add up.
            int count = lineHeight > 0 ? std::max(1, int(wrapped.height / lineHeight + 0.5)) : 1;
            size_t length = (end == std::string::npos ? stop : stop + 1) - start;
            for (int i = 0; i < count; ++i) {
                Line line;
                line.start = start;
                // The last line of a wrapped paragraph carries all its bytes, the line break
                // included; the lines before it have length 0.
                line.length = i == count - 1 ? length : 0;
                line.y = y;
                line.height = wrapped.height / count;
                line.usedWidth = empty ? 0 : std::min(natural.width, wrapped.width);
                result.lines.push_back(line);
                y += line.height;
            }
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return result;
    }

    mutable std::mutex m_mutex;
    mutable std::unordered_map<MeasureKey, Unwrapped, MeasureKeyHash, MeasureKeyEqual> m_layouts;
    mutable std::unordered_map<MeasureKey, Layout, MeasureKeyHash, MeasureKeyEqual> m_wrapped;
    mutable std::vector<LineHeight> m_lineHeights;
};

} // namespace

QXTextMeasurer& QXTextMeasurer::shared() {
    // Never taken apart: freeing a large map's cached layouts at the process's exit gains nothing.
    static auto& measurer = *new PangoTextMeasurer;
    return measurer;
}
