#include "platform/graphics/Color.h"

#include <algorithm>

namespace platform {

namespace {
double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
} // namespace

Color Color::rgb(double red, double green, double blue, double alpha) {
    Color c;
    c.m_space = Space::RGB;
    c.m_c = {clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha), 0};
    return c;
}

Color Color::gray(double white, double alpha) {
    Color c;
    c.m_space = Space::Gray;
    c.m_c = {clamp01(white), clamp01(alpha), 0, 0, 0};
    return c;
}

Color Color::cmyk(double cyan, double magenta, double yellow, double black, double alpha) {
    Color c;
    c.m_space = Space::CMYK;
    c.m_c = {clamp01(cyan), clamp01(magenta), clamp01(yellow), clamp01(black), clamp01(alpha)};
    return c;
}

size_t Color::numberOfComponents() const {
    switch (m_space) {
    case Space::RGB:
        return 3;
    case Space::Gray:
        return 1;
    case Space::CMYK:
        return 4;
    }
    return 3;
}

double Color::redComponent() const {
    switch (m_space) {
    case Space::RGB:
        return m_c[0];
    case Space::Gray:
        return m_c[0];
    case Space::CMYK:
        return (1 - m_c[0]) * (1 - m_c[3]);
    }
    return 0;
}

double Color::greenComponent() const {
    switch (m_space) {
    case Space::RGB:
        return m_c[1];
    case Space::Gray:
        return m_c[0];
    case Space::CMYK:
        return (1 - m_c[1]) * (1 - m_c[3]);
    }
    return 0;
}

double Color::blueComponent() const {
    switch (m_space) {
    case Space::RGB:
        return m_c[2];
    case Space::Gray:
        return m_c[0];
    case Space::CMYK:
        return (1 - m_c[2]) * (1 - m_c[3]);
    }
    return 0;
}

double Color::whiteComponent() const {
    if (m_space == Space::Gray)
        return m_c[0];
    // Rec. 601 luma, the usual grey of an RGB colour.
    return 0.299 * redComponent() + 0.587 * greenComponent() + 0.114 * blueComponent();
}

double Color::blackComponent() const {
    if (m_space == Space::CMYK)
        return m_c[3];
    return 1 - std::max({redComponent(), greenComponent(), blueComponent()});
}

static double cmyComponent(double channel, double k) {
    return k >= 1 ? 0 : (1 - channel - k) / (1 - k);
}

double Color::cyanComponent() const {
    return m_space == Space::CMYK ? m_c[0] : cmyComponent(redComponent(), blackComponent());
}

double Color::magentaComponent() const {
    return m_space == Space::CMYK ? m_c[1] : cmyComponent(greenComponent(), blackComponent());
}

double Color::yellowComponent() const {
    return m_space == Space::CMYK ? m_c[2] : cmyComponent(blueComponent(), blackComponent());
}

Color Color::inSpace(Space space) const {
    if (space == m_space)
        return *this;
    switch (space) {
    case Space::RGB:
        return rgb(redComponent(), greenComponent(), blueComponent(), alphaComponent());
    case Space::Gray:
        return gray(whiteComponent(), alphaComponent());
    case Space::CMYK:
        return cmyk(cyanComponent(), magentaComponent(), yellowComponent(), blackComponent(), alphaComponent());
    }
    return *this;
}

Color Color::withAlpha(double newAlpha) const {
    Color c = *this;
    c.m_c[numberOfComponents()] = clamp01(newAlpha);
    return c;
}

} // namespace platform
