#include "utilities/RawRepresentation.h"

#include <cmath>

using platform::Color;

namespace {

float component(uint32_t value, int shift) {
    return static_cast<float>((value >> shift) & 0xFF) / 255.0f;
}

uint32_t byte(double component, int shift) {
    return static_cast<uint32_t>(std::lround(component * 255)) << shift;
}

} // namespace

Color colorWithRawARGB(uint32_t value) {
    return Color::rgb(component(value, 16), component(value, 8), component(value, 0), component(value, 24));
}

Color colorWithRawRGB(uint32_t value) {
    return Color::rgb(component(value, 16), component(value, 8), component(value, 0));
}

uint32_t rawARGB(const Color& color) {
    return byte(color.toRGB().alphaComponent(), 24) | rawRGB(color);
}

uint32_t rawRGB(const Color& color) {
    Color rgb = color.toRGB();
    return byte(rgb.redComponent(), 16) | byte(rgb.greenComponent(), 8) | byte(rgb.blueComponent(), 0);
}
