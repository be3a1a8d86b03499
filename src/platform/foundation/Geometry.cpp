#include "platform/foundation/Geometry.h"

#include "platform/foundation/Format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform {

Rect Rect::integral() const {
    if (isEmpty())
        return {};
    double x0 = std::floor(minX());
    double y0 = std::floor(minY());
    return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
}

namespace {

std::string geometryNumber(double value) {
    return shortestNumberText(value);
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
    return "{" + geometryNumber(point.x) + ", " + geometryNumber(point.y) + "}";
}

std::string stringFromSize(Size size) {
    return "{" + geometryNumber(size.width) + ", " + geometryNumber(size.height) + "}";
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
