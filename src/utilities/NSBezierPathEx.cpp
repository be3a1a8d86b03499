#include "utilities/NSBezierPathEx.h"

#include "platform/graphics/Graphics.h"
#include "utilities/ShadowEx.h"

using platform::BezierPath;
using platform::Color;
using platform::Graphics;

void drawBlurWithColorRadius(const BezierPath& path, const Color& color, double radius) {
    Graphics* g = Graphics::current();
    if (!g)
        return;
    double s = contextScale();
    platform::Rect r = path.bounds().insetBy(-radius, -radius);
    platform::Shadow shadow = shadowWithOffsetBlurRadiusColor({0, r.height() * s}, radius * s, color);
    BezierPath copy =
        path.transformed(platform::AffineTransform::translation(0, g->isFlipped() ? r.height() : -r.height()));
    Graphics::StateGuard guard(*g);
    shadow.set();
    Color::blackColor().set();
    g->clipToRect(r);
    copy.fill();
}

namespace {
void fillLinePattern(const BezierPath& path, float step, const Color& lines, const Color& background, bool horizontal) {
    Graphics* g = Graphics::current();
    if (!g)
        return;
    Graphics::StateGuard guard(*g);
    background.set();
    path.fill();
    path.addClip();
    platform::Rect b = path.bounds();
    BezierPath ruling;
    if (step > 0) {
        float from = float(horizontal ? b.minY() : b.minX()), to = float(horizontal ? b.maxY() : b.maxX());
        for (float v = from + step; v < to; v += step) {
            if (horizontal) {
                ruling.moveTo({b.minX(), v});
                ruling.lineTo({b.maxX(), v});
            } else {
                ruling.moveTo({v, b.minY()});
                ruling.lineTo({v, b.maxY()});
            }
            if (v + step == v)
                break; // the step no longer moves a float this large
        }
    }
    lines.set();
    ruling.stroke();
}
} // namespace

void fillHorizontalLinePatternStepColor1Color2(const BezierPath& path, float step, const Color& color1,
                                               const Color& color2) {
    fillLinePattern(path, step, color1, color2, true);
}

void fillVerticalLinePatternStepColor1Color2(const BezierPath& path, float step, const Color& color1,
                                             const Color& color2) {
    fillLinePattern(path, step, color1, color2, false);
}
