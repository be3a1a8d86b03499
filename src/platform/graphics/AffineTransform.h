#pragma once

#include "platform/graphics/GeometryTypes.h"

namespace platform {

// A 2-D affine transform mapping (x, y) to (m11 x + m21 y + tX, m12 x + m22 y + tY).
// translate, scale and rotate act before the existing transform (they change the space that the
// transform maps from), so a sequence of calls reads like a sequence of drawing-space changes.
class AffineTransform {
public:
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, tX = 0, tY = 0;

    AffineTransform() = default;
    AffineTransform(double m11, double m12, double m21, double m22, double tX, double tY)
        : m11(m11), m12(m12), m21(m21), m22(m22), tX(tX), tY(tY) {}

    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotationByRadians(double radians);

    bool isIdentity() const { return *this == AffineTransform(); }

    void translate(double x, double y);
    void scale(double s) { scale(s, s); }
    void scale(double sx, double sy);
    void rotateByDegrees(double degrees);
    void rotateByRadians(double radians);
    // Applies `other` after this transform.
    void append(const AffineTransform& other);
    // Applies `other` before this transform.
    void prepend(const AffineTransform& other);
    // False (and no change) for a singular transform.
    bool invert();
    AffineTransform inverted() const;

    Point transformPoint(Point p) const { return {m11 * p.x + m21 * p.y + tX, m12 * p.x + m22 * p.y + tY}; }
    // A size maps like a vector: without the translation.
    Size transformSize(Size s) const { return {m11 * s.width + m21 * s.height, m12 * s.width + m22 * s.height}; }
    double determinant() const { return m11 * m22 - m12 * m21; }

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace platform
