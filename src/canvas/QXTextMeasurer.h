#pragma once

#include "model/QXStyleNode.h"
#include "platform/graphics/GeometryTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// Lays text out in a container width for the canvas text cells: the rectangles its lines take, and drawing.
// Offsets are UTF-8 byte offsets; y grows downward from the container's top, as in a text container.
class QXTextMeasurer {
public:
    struct Line {
        size_t start = 0;  // first byte
        size_t length = 0; // bytes, the line break included
        double y = 0;      // top of the line fragment
        double height = 0;
        double usedWidth = 0;
    };
    // A layout's lines: most text is one line, kept in place; more lines go to the heap.
    class Lines {
    public:
        Lines() noexcept : m_one() {}
        Lines(const Lines& other) : Lines() { *this = other; }
        Lines(Lines&& other) noexcept : Lines() { *this = std::move(other); }
        Lines& operator=(const Lines& other);
        Lines& operator=(Lines&& other) noexcept;
        ~Lines() { release(); }

        void push_back(const Line& line);
        void clear() noexcept { m_size = 0; }
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        const Line* begin() const { return data(); }
        const Line* end() const { return data() + m_size; }
        const Line& operator[](size_t i) const { return data()[i]; }
        const Line& front() const { return data()[0]; }
        const Line& back() const { return data()[m_size - 1]; }

    private:
        bool onHeap() const { return m_capacity > 1; }
        const Line* data() const { return onHeap() ? m_many : &m_one; }
        void release() noexcept;

        uint32_t m_size = 0;
        uint32_t m_capacity = 1;
        union {
            Line m_one;
            Line* m_many;
        };
    };
    struct Layout {
        Lines lines;
        // The union of the lines' used rectangles, unrounded.
        platform::Size usedSize() const;
        // The union of the line fragments (each as wide as the container), unrounded.
        platform::Size fragmentSize(double containerWidth) const;
    };

    // A container width that never wraps a line of label text.
    static constexpr double UnboundedWidth = 100000;

    virtual ~QXTextMeasurer() = default;
    // Lines of the text wrapped at word boundaries within `width`.
    virtual Layout layout(const std::string& text, const QXTextAttributes& attributes, double width) const = 0;
    // The container rectangle of the bytes [start, start + length) within one line.
    virtual platform::Rect rectForRangeInLine(const std::string& text, const QXTextAttributes& attributes, double width,
                                              const Line& line, size_t start, size_t length) const;
    // The byte at a point of the container; text.size() when no line is there.
    virtual size_t byteIndexAtPoint(const std::string& text, const QXTextAttributes& attributes, double width,
                                    platform::Point point) const;
    // Draws the text with its top-left corner at `topLeft` (canvas space, y up).
    virtual void draw(const std::string& text, const QXTextAttributes& attributes, double width,
                      platform::Point topLeft) const = 0;

    // Pango at 72 dots per inch, through the platform's text layout.
    static QXTextMeasurer& shared();
};
