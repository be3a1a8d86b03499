#pragma once

#include <string>
#include <string_view>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle with its origin at the minimum corner; a rectangle with no width or no height is empty.
struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point origin, Size size) : origin(origin), size(size) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }

    bool isEmpty() const { return !(size.width > 0 && size.height > 0); }
    // Half-open: a point on the maximum edges is outside.
    bool contains(Point point) const;
    bool contains(const Rect& other) const;
    // True when both are non-empty and share some area.
    bool intersects(const Rect& other) const;
    // The shared area; the zero rectangle when there is none.
    Rect intersection(const Rect& other) const;
    // The smallest rectangle holding both; an empty rectangle does not count.
    Rect united(const Rect& other) const;
    // Shrinks each side by dx and dy (grows with negative values).
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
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
