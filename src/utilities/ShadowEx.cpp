#include "utilities/ShadowEx.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"

#include <cmath>

using platform::BezierPath;
using platform::Graphics;
using platform::Shadow;
using platform::Size;

double contextScale() {
    Graphics* g = Graphics::current();
    if (!g)
        return 1;
    auto t = g->currentTransform();
    return std::sqrt(t.m11 * t.m11 + t.m21 * t.m21);
}

Shadow shadowWithOffsetBlurRadiusColorUseContextScale(Size offset, double blurRadius,
                                                      const std::optional<platform::Color>& color,
                                                      bool useContextScale) {
    double s = useContextScale ? contextScale() : 1;
    Shadow shadow;
    shadow.setShadowOffset({offset.width * s, offset.height * s});
    shadow.setShadowBlurRadius(blurRadius * s);
    if (color)
        shadow.setShadowColor(*color);
    return shadow;
}

Shadow shadowWithOffsetBlurRadiusColor(Size offset, double blurRadius, const std::optional<platform::Color>& color) {
    return shadowWithOffsetBlurRadiusColorUseContextScale(offset, blurRadius, color, false);
}

Shadow shadowWithAngleDistanceBlurRadiusColorUseContextScale(double angleValue, double distanceValue, double blurRadius,
                                                             const std::optional<platform::Color>& color,
                                                             bool useContextScale) {
    double s = useContextScale ? contextScale() : 1;
    Shadow shadow;
    setDistance(shadow, distanceValue * s);
    setAngle(shadow, angleValue);
    shadow.setShadowBlurRadius(blurRadius * s);
    if (color)
        shadow.setShadowColor(*color);
    return shadow;
}

Shadow shadowWithAngleDistanceBlurRadiusColor(double angleValue, double distanceValue, double blurRadius,
                                              const std::optional<platform::Color>& color) {
    return shadowWithAngleDistanceBlurRadiusColorUseContextScale(angleValue, distanceValue, blurRadius, color, false);
}

double angle(const Shadow& shadow) {
    Size o = shadow.shadowOffset();
    return std::atan2(float(o.height), float(o.width));
}

double distance(const Shadow& shadow) {
    Size o = shadow.shadowOffset();
    return std::hypot(float(o.width), float(o.height));
}

void setAngle(Shadow& shadow, double angleValue) {
    float d = float(distance(shadow)), a = float(angleValue);
    shadow.setShadowOffset({d * std::cos(a), d * std::sin(a)});
}

void setDistance(Shadow& shadow, double distanceValue) {
    float d = float(distanceValue), a = float(angle(shadow));
    shadow.setShadowOffset({d * std::cos(a), d * std::sin(a)});
}

void drawUsingBezierPathAlpha(const Shadow& shadow, const BezierPath& path, double alpha) {
    Graphics* g = Graphics::current();
    if (!g)
        return;
    Graphics::StateGuard guard(*g);
    platform::Rect b = path.bounds();
    double r = shadow.shadowBlurRadius();
    platform::Rect area = b.insetBy(-r, -r);
    if (area.isEmpty())
        return;
    Shadow moved = shadow;
    moved.setShadowOffset({0, -area.height()});
    platform::AffineTransform place =
        platform::AffineTransform::translation(-area.minX(), -area.minY() + area.height());
    platform::Image image = platform::Image::withSize(area.size, false, [&](const platform::Rect&) {
        moved.set();
        platform::Color::blackColor().set();
        path.transformed(place).fill();
    });
    image.drawAtPoint({b.minX() - r + shadow.shadowOffset().width, b.minY() - r + shadow.shadowOffset().height}, {},
                      platform::CompositingOperation::SourceOver, alpha);
}

void drawUsingBezierPath(const Shadow& shadow, const BezierPath& path) {
    drawUsingBezierPathAlpha(shadow, path, 1);
}
