#include "platform/graphics/Color.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"

namespace platform {

Color Color::withPatternImage(const Image& image) {
    Color c;
    c.m_pattern = std::make_shared<const Image>(image);
    return c;
}

Color Color::blendedWithFraction(double fraction, const Color& other) const {
    if (isPattern() || other.isPattern())
        return *this;
    double f = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    auto mix = [f](double a, double b) { return a * (1 - f) + b * f; };
    return rgb(mix(redComponent(), other.redComponent()), mix(greenComponent(), other.greenComponent()),
               mix(blueComponent(), other.blueComponent()), mix(alphaComponent(), other.alphaComponent()));
}

void Color::set() const {
    if (Graphics* g = Graphics::current()) {
        g->setFillColor(*this);
        g->setStrokeColor(*this);
    }
}

void Color::setFill() const {
    if (Graphics* g = Graphics::current())
        g->setFillColor(*this);
}

void Color::setStroke() const {
    if (Graphics* g = Graphics::current())
        g->setStrokeColor(*this);
}

} // namespace platform
