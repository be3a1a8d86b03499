#include "platform/graphics/AffineTransform.h"

#include <cmath>
#include <numbers>

namespace platform {

AffineTransform AffineTransform::rotationByRadians(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

void AffineTransform::translate(double x, double y) {
    prepend(translation(x, y));
}

void AffineTransform::scale(double sx, double sy) {
    prepend(scaling(sx, sy));
}

void AffineTransform::rotateByDegrees(double degrees) {
    rotateByRadians(degrees * std::numbers::pi / 180);
}

void AffineTransform::rotateByRadians(double radians) {
    prepend(rotationByRadians(radians));
}

void AffineTransform::append(const AffineTransform& o) {
    // this first, then o.
    AffineTransform r;
    r.m11 = m11 * o.m11 + m12 * o.m21;
    r.m12 = m11 * o.m12 + m12 * o.m22;
    r.m21 = m21 * o.m11 + m22 * o.m21;
    r.m22 = m21 * o.m12 + m22 * o.m22;
    r.tX = tX * o.m11 + tY * o.m21 + o.tX;
    r.tY = tX * o.m12 + tY * o.m22 + o.tY;
    *this = r;
}

void AffineTransform::prepend(const AffineTransform& other) {
    AffineTransform r = other;
    r.append(*this);
    *this = r;
}

bool AffineTransform::invert() {
    double det = determinant();
    if (det == 0 || !std::isfinite(det))
        return false;
    AffineTransform r;
    r.m11 = m22 / det;
    r.m12 = -m12 / det;
    r.m21 = -m21 / det;
    r.m22 = m11 / det;
    r.tX = (m21 * tY - m22 * tX) / det;
    r.tY = (m12 * tX - m11 * tY) / det;
    *this = r;
    return true;
}

AffineTransform AffineTransform::inverted() const {
    AffineTransform r = *this;
    r.invert();
    return r;
}

} // namespace platform
