#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace platform {

// Plain geometry values in points. A Rect's origin is its minimum corner; its size may be negative
// only transiently (standardized() makes it positive).
struct Point {
    double x = 0, y = 0;
    constexpr Point() = default;
    constexpr Point(double x, double y) : x(x), y(y) {}
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(double width, double height) : width(width), height(height) {}
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point origin, Size size) : origin(origin), size(size) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double midX() const { return origin.x + size.width / 2; }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }

    // Empty: no area (a zero or negative extent).
    bool isEmpty() const { return !(size.width > 0 && size.height > 0); }
    Rect standardized() const { return {minX(), minY(), width(), height()}; }

    // Half-open containment: the maximum edges are outside.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool contains(const Rect& r) const {
        return !r.isEmpty() && r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
    }
    bool intersects(const Rect& r) const { return !intersection(r).isEmpty(); }

    // Empty operands give the zero rectangle.
    Rect intersection(const Rect& r) const {
        double x0 = std::max(minX(), r.minX()), x1 = std::min(maxX(), r.maxX());
        double y0 = std::max(minY(), r.minY()), y1 = std::min(maxY(), r.maxY());
        if (x1 <= x0 || y1 <= y0)
            return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // An empty operand leaves the other unchanged. Inlined: layouts unite every cell's frame.
    [[gnu::always_inline]] Rect united(const Rect& r) const {
        if (r.isEmpty())
            return *this;
        if (isEmpty())
            return r;
        double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        return {x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0};
    }
    Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    // The smallest rectangle with whole-number edges holding this one; the zero rectangle when empty.
    Rect integral() const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// "{x, y}", "{w, h}" and "{{x, y}, {w, h}}" with the shortest digits that read back exactly.
std::string stringFromPoint(Point point);
std::string stringFromSize(Size size);
std::string stringFromRect(const Rect& rect);
// Read the numbers of those forms in order, ignoring braces, commas and spaces; missing numbers are 0.
Point pointFromString(std::string_view text);
Size sizeFromString(std::string_view text);
Rect rectFromString(std::string_view text);

} // namespace platform
