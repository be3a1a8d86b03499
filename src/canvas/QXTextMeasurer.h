#pragma once

#include "model/QXStyleNode.h"
#include "platform/graphics/GeometryTypes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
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
    // A layout's lines, as small as a vector's handle: the usual single line from the text's start at the top is
    // kept in place (its length, height and used width), other lines on the heap. Lines are read by value.
    class Lines {
    public:
        class Iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = Line;
            using difference_type = std::ptrdiff_t;
            using pointer = const Line*;
            using reference = Line;
            Iterator(const Lines* lines, size_t index) : m_lines(lines), m_index(index) {}
            Line operator*() const { return (*m_lines)[m_index]; }
            Iterator& operator++() {
                ++m_index;
                return *this;
            }
            Iterator operator++(int) { return {m_lines, m_index++}; }
            bool operator==(const Iterator& other) const { return m_index == other.m_index; }

        private:
            const Lines* m_lines;
            size_t m_index;
        };

        Lines() noexcept : m_one{} {}
        Lines(const Lines& other) : Lines() { *this = other; }
        Lines(Lines&& other) noexcept : Lines() { *this = std::move(other); }
        Lines& operator=(const Lines& other);
        Lines& operator=(Lines&& other) noexcept;
        ~Lines() { clear(); }

        void push_back(const Line& line) {
            // Kept in place exactly: the start and top it leaves out are zero, positive zero for the top.
            if (m_size == 0 && line.start == 0 && line.y == 0 && !std::signbit(line.y) && line.length < OnHeap) {
                m_size = 1;
                m_length = uint32_t(line.length);
                m_one = {line.height, line.usedWidth};
                return;
            }
            pushOnHeap(line);
        }
        void clear() noexcept;
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        Iterator begin() const { return {this, 0}; }
        Iterator end() const { return {this, m_size}; }
        Line operator[](size_t i) const {
            if (onHeap())
                return m_many[i];
            Line line;
            line.length = m_length;
            line.height = m_one.height;
            line.usedWidth = m_one.usedWidth;
            return line;
        }
        Line back() const { return (*this)[m_size - 1]; }

    private:
        static constexpr uint32_t OnHeap = UINT32_MAX;
        bool onHeap() const { return m_length == OnHeap; }
        void pushOnHeap(const Line& line);

        uint32_t m_size = 0;
        uint32_t m_length = 0; // of the line kept in place; OnHeap when the lines are on the heap
        union {
            struct {
                double height;
                double usedWidth;
            } m_one;
            Line* m_many; // as many as the size rounded up to a power of two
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
