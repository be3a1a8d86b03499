#include "utilities/FillGradient.h"

#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>

using platform::AffineTransform;
using platform::BezierPath;
using platform::Color;
using platform::Graphics;
using platform::Point;

namespace {

struct QXShadingParams {
    float start[4];
    float difference[4];
};

QXShadingParams gShadingParams;

} // namespace

void QXCalculateShadingValues(void*, const double* input, double* output) {
    float t = float(input[0]);
    for (int k = 0; k < 4; ++k)
        output[k] = gShadingParams.start[k] + t * gShadingParams.difference[k];
}

void fillGradientFromPointToPointStartColorEndColor(const BezierPath& path, Point startPoint, Point endPoint,
                                                    const Color& startColor, const Color& endColor) {
    Graphics* g = Graphics::current();
    if (!g)
        return;
    Color a = startColor.toRGB(), b = endColor.toRGB();
    const float start[4] = {float(a.redComponent()), float(a.greenComponent()), float(a.blueComponent()),
                            float(a.alphaComponent())};
    const float end[4] = {float(b.redComponent()), float(b.greenComponent()), float(b.blueComponent()),
                          float(b.alphaComponent())};
    for (int k = 0; k < 4; ++k) {
        gShadingParams.start[k] = start[k];
        gShadingParams.difference[k] = end[k] - start[k];
    }
    Graphics::StateGuard guard(*g);
    path.addClip();
    g->drawAxialShading(startPoint, endPoint, [](double t) {
        std::array<double, 4> out;
        QXCalculateShadingValues(nullptr, &t, out.data());
        return out;
    });
}

void fillGradientFromToAngle(const BezierPath& path, const Color& startColor, const Color& endColor, float angle) {
    platform::Rect b = path.bounds();
    double extent = std::max(b.width(), b.height());
    // An empty path has no extent to divide by: only the rotated case applies to it.
    float tolerance = extent > 0 ? std::asin(0.5f / float(extent)) : 0.0f;
    float a = angle - 360.0f * std::trunc(angle / 360.0f);
    Point start, end;
    if (std::abs(a) < tolerance) {
        start = {b.minX(), b.minY()};
        end = {b.maxX(), b.minY()};
    } else if (std::abs(a - 90) < tolerance) {
        start = {b.minX(), b.minY()};
        end = {b.minX(), b.maxY()};
    } else if (std::abs(a - 180) < tolerance) {
        start = {b.maxX(), b.minY()};
        end = {b.minX(), b.minY()};
    } else if (std::abs(a - 270) < tolerance) {
        start = {b.minX(), b.maxY()};
        end = {b.minX(), b.minY()};
    } else {
        AffineTransform t;
        t.rotateByDegrees(-a);
        platform::Rect r = path.transformed(t).bounds();
        AffineTransform inverse = t.inverted();
        start = inverse.transformPoint({r.minX(), r.minY()});
        end = inverse.transformPoint({r.maxX(), r.minY()});
    }
    fillGradientFromPointToPointStartColorEndColor(path, start, end, startColor, endColor);
}
