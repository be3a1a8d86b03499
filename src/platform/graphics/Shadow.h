#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/GeometryTypes.h"

namespace platform {

// A shadow cast by what is drawn while it is set: an offset in the base (unscaled, y-up) space of the
// device, a blur radius in device pixels and a colour.
class Shadow {
public:
    Size shadowOffset() const { return m_offset; }
    void setShadowOffset(Size offset) { m_offset = offset; }
    double shadowBlurRadius() const { return m_blurRadius; }
    void setShadowBlurRadius(double radius) { m_blurRadius = radius < 0 ? 0 : radius; }
    const Color& shadowColor() const { return m_color; }
    void setShadowColor(const Color& color) { m_color = color; }

    static Color defaultColor() { return Color::gray(0, 1.0 / 3); }

    // Sets this shadow in the current graphics state.
    void set() const;

    friend bool operator==(const Shadow&, const Shadow&) = default;

private:
    Size m_offset;
    double m_blurRadius = 0;
    Color m_color = defaultColor();
};

} // namespace platform
