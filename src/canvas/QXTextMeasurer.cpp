#include "canvas/QXTextMeasurer.h"

#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <unordered_map>

using platform::Point;
using platform::Rect;
using platform::Size;

Size QXTextMeasurer::Layout::usedSize() const {
    Size size;
    for (const auto& line : lines) {
        size.width = std::max(size.width, line.usedWidth);
        size.height = std::max(size.height, line.y + line.height);
    }
    return size;
}

Size QXTextMeasurer::Layout::fragmentSize(double containerWidth) const {
    if (lines.empty())
        return {};
    return {containerWidth, lines.back().y + lines.back().height};
}

Rect QXTextMeasurer::rectForRangeInLine(const std::string& text, const QXTextAttributes& attributes, double width,
                                        const Line& line, size_t start, size_t length) const {
    size_t from = std::max(start, line.start) - line.start;
    size_t to = std::min(start + length, line.start + line.length) - line.start;
    std::string lineText = text.substr(line.start, line.length);
    double x0 = layout(lineText.substr(0, from), attributes, 0).usedSize().width;
    double x1 = layout(lineText.substr(0, to), attributes, 0).usedSize().width;
    (void)width;
    return {x0, line.y, x1 - x0, line.height};
}

size_t QXTextMeasurer::byteIndexAtPoint(const std::string& text, const QXTextAttributes& attributes, double width,
                                        Point point) const {
    for (const auto& line : layout(text, attributes, width).lines) {
        if (point.y < line.y || point.y >= line.y + line.height)
            continue;
        std::string lineText = text.substr(line.start, line.length);
        for (size_t i = 1; i <= lineText.size(); ++i) {
            if ((lineText[i - 1] & 0xC0) == 0x80 && i < lineText.size())
                continue;
            if (layout(lineText.substr(0, i), attributes, 0).usedSize().width > point.x) {
                size_t begin = i - 1;
                while (begin > 0 && (lineText[begin] & 0xC0) == 0x80)
                    --begin;
                return line.start + begin;
            }
        }
    }
    return text.size();
}

namespace {

class PangoTextMeasurer : public QXTextMeasurer {
public:
    // The height of one line, by font.
    double lineHeightOf(const QXTextAttributes& attributes) const {
        std::string key = attributes.font
                              ? attributes.font->fontName() + "/" + std::to_string(attributes.font->pointSize())
                              : std::string();
        auto it = m_lineHeights.find(key);
        if (it != m_lineHeights.end())
            return it->second;
        double height = textLayout("X", attributes).exactSizeWithWidth(0).height;
        m_lineHeights.emplace(key, height);
        return height;
    }

    static platform::TextLayout textLayout(const std::string& text, const QXTextAttributes& a) {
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
        return platform::TextLayout(text, run, paragraph);
    }

    // Maps repeat titles and each cell lays its text out more than once: a text is measured once per font and the
    // attributes the measuring reads, and again only for a width that wraps it, until the cache grows past its bound
    // and starts again. A width no narrower than the widest paragraph lays the text out as no width does.
    Layout layout(const std::string& text, const QXTextAttributes& attributes, double width) const override {
        if (text.empty())
            return {};
        std::string key = text;
        key += '\0';
        if (attributes.font) {
            key += attributes.font->fontName();
            appendNumber(key, attributes.font->traits());
            appendNumber(key, attributes.font->pointSize());
        }
        appendNumber(key, attributes.paragraphStyle ? int(attributes.paragraphStyle->alignment) : -1);
        appendNumber(key, attributes.underlineStyle);
        appendNumber(key, attributes.strikethroughStyle);
        std::lock_guard lock(m_mutex);
        auto natural = m_layouts.find(key);
        if (natural == m_layouts.end()) {
            Unwrapped entry;
            entry.layout = measured(text, attributes, 0, &entry.widest);
            if (m_layouts.size() >= MaximumCachedLayouts)
                m_layouts.clear();
            natural = m_layouts.emplace(key, std::move(entry)).first;
        }
        if (width <= 0 || width >= natural->second.widest)
            return natural->second.layout;
        appendNumber(key, width);
        if (auto found = m_wrapped.find(key); found != m_wrapped.end())
            return found->second;
        Layout result = measured(text, attributes, width);
        if (m_wrapped.size() >= MaximumCachedLayouts)
            m_wrapped.clear();
        m_wrapped.emplace(std::move(key), result);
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

    // A separator and the number, shortest form that reads back the same.
    template <class Number> static void appendNumber(std::string& key, Number value) {
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, value);
        key += '/';
        key.append(text, written.ptr);
    }

    Layout measured(const std::string& text, const QXTextAttributes& attributes, double width,
                    double* widest = nullptr) const {
        Layout result;
        const double lineHeight = lineHeightOf(attributes);
        // Each paragraph is measured alone; wrapped paragraphs become lines of equal height.
        size_t start = 0;
        double y = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            size_t stop = end == std::string::npos ? text.size() : end;
            std::string paragraph = text.substr(start, stop - start);
            auto layout = textLayout(paragraph.empty() ? " " : paragraph, attributes);
            Size natural = layout.exactSizeWithWidth(0);
            if (widest)
                *widest = std::max(*widest, natural.width);
            Size wrapped = width > 0 && natural.width > width ? layout.exactSizeWithWidth(width) : natural;
            int count = lineHeight > 0 ? std::max(1, int(wrapped.height / lineHeight + 0.5)) : 1;
            size_t length = (end == std::string::npos ? stop : stop + 1) - start;
            for (int i = 0; i < count; ++i) {
                Line line;
                line.start = start;
                line.length = i == count - 1 ? length : 0;
                line.y = y;
                line.height = wrapped.height / count;
                line.usedWidth = paragraph.empty() ? 0 : std::min(natural.width, wrapped.width);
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
    mutable std::unordered_map<std::string, Unwrapped> m_layouts;
    mutable std::unordered_map<std::string, Layout> m_wrapped;
    mutable std::map<std::string, double> m_lineHeights;
};

} // namespace

QXTextMeasurer& QXTextMeasurer::shared() {
    static PangoTextMeasurer measurer;
    return measurer;
}
