#include "platform/foundation/Geometry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform {

bool Rect::contains(Point point) const {
    return !isEmpty() && point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

bool Rect::contains(const Rect& other) const {
    return !isEmpty() && !other.isEmpty() && other.minX() >= minX() && other.maxX() <= maxX() &&
           other.minY() >= minY() && other.maxY() <= maxY();
}

bool Rect::intersects(const Rect& other) const {
    return !intersection(other).isEmpty();
}

Rect Rect::intersection(const Rect& other) const {
    if (isEmpty() || other.isEmpty())
        return {};
    double x0 = std::max(minX(), other.minX());
    double y0 = std::max(minY(), other.minY());
    double x1 = std::min(maxX(), other.maxX());
    double y1 = std::min(maxY(), other.maxY());
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::united(const Rect& other) const {
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    double x0 = std::min(minX(), other.minX());
    double y0 = std::min(minY(), other.minY());
    double x1 = std::max(maxX(), other.maxX());
    double y1 = std::max(maxY(), other.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
}

Rect Rect::offsetBy(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width, size.height};
}

Rect Rect::integral() const {
    if (isEmpty())
        return {};
    double x0 = std::floor(minX());
    double y0 = std::floor(minY());
    return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
}

namespace {

std::string number(double value) {
    std::array<char, 32> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// Reads up to N numbers in order, skipping anything that cannot start one.
template <size_t N> std::array<double, N> scanNumbers(std::string_view text) {
    std::string copy(text);
    std::array<double, N> values{};
    const char* p = copy.c_str();
    for (size_t i = 0; i < N && *p;) {
        char* end = nullptr;
        double value = std::strtod(p, &end);
        if (end == p) {
            ++p;
            continue;
        }
        values[i++] = value;
        p = end;
    }
    return values;
}

} // namespace

std::string stringFromPoint(Point point) {
    return "{" + number(point.x) + ", " + number(point.y) + "}";
}

std::string stringFromSize(Size size) {
    return "{" + number(size.width) + ", " + number(size.height) + "}";
}

std::string stringFromRect(const Rect& rect) {
    return "{" + stringFromPoint(rect.origin) + ", " + stringFromSize(rect.size) + "}";
}

Point pointFromString(std::string_view text) {
    auto v = scanNumbers<2>(text);
    return {v[0], v[1]};
}

Size sizeFromString(std::string_view text) {
    auto v = scanNumbers<2>(text);
    return {v[0], v[1]};
}

Rect rectFromString(std::string_view text) {
    auto v = scanNumbers<4>(text);
    return {v[0], v[1], v[2], v[3]};
}

} // namespace platform
