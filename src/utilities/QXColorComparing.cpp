#include "utilities/QXColorComparing.h"

#include "platform/foundation/Format.h"

#include <cctype>
#include <charconv>

using platform::Color;

namespace {

// The leading number of a text, white space skipped; 0 when there is none.
double leadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0;
    std::from_chars(text.data() + i, text.data() + text.size(), value);
    return value;
}

} // namespace

bool isTransparent(const Color& color) {
    return color.alphaComponent() < 0.01;
}

Color colorFromRGBACommaString(const std::string& text) {
    double c[4] = {0, 0, 0, 1};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = text.find(',', start);
        c[i] = float(leadingNumber(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return Color::rgb(c[0], c[1], c[2], c[3]);
}

std::optional<std::string> RGBACommaString(const Color& color) {
    if (color.isPattern())
        return std::nullopt;
    return platform::format("%f,%f,%f,%f", color.redComponent(), color.greenComponent(), color.blueComponent(),
                            color.alphaComponent());
}

Color lightenColorByValue(const Color& color, float amount) {
    return Color::rgb(float(color.redComponent()) + amount, float(color.greenComponent()) + amount,
                      float(color.blueComponent()) + amount, 1);
}

Color darkenColorByValue(const Color& color, float amount) {
    return lightenColorByValue(color, -amount);
}

Color blendedColor(const Color& color) {
    if (color.alphaComponent() >= 1)
        return color;
    if (isTransparent(color))
        return Color::whiteColor();
    double a = color.alphaComponent();
    return Color::rgb(color.redComponent() * a + 1 - a, color.greenComponent() * a + 1 - a,
                      color.blueComponent() * a + 1 - a, 1);
}
