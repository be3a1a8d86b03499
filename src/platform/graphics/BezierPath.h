#pragma once

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/GeometryTypes.h"

#include <array>
#include <cstddef>
#include <vector>

namespace platform {

// A path of move, line, cubic curve and close elements with the attributes it is stroked and filled
// with. Quadratic curves are stored as the equal cubic. Drawing goes to Graphics::current().
class BezierPath {
public:
    enum class ElementType { MoveTo, LineTo, CurveTo, ClosePath };
    enum class LineCap { Butt, Round, Square };
    enum class LineJoin { Miter, Round, Bevel };
    enum class WindingRule { NonZero, EvenOdd };

    // Points: one for move and line; control 1, control 2 and end for a curve; for a close, the
    // start of its subpath.
    struct Element {
        ElementType type = ElementType::MoveTo;
        std::array<Point, 3> points{};
    };

    static BezierPath withRect(const Rect& rect);
    static BezierPath withOval(const Rect& rect);
    static BezierPath withRoundedRect(const Rect& rect, double xRadius, double yRadius);

    // Conveniences drawing into the current context with the default attributes.
    static void fillRect(const Rect& rect);
    static void strokeRect(const Rect& rect);
    static void strokeLine(Point from, Point to);
    static void clipRect(const Rect& rect);

    // Construction.
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    void quadCurveTo(Point end, Point control);
    void closePath();
    void removeAllPoints() { m_elements.clear(); }

    void appendRect(const Rect& rect);
    void appendOval(const Rect& rect);
    void appendRoundedRect(const Rect& rect, double xRadius, double yRadius);
    // An arc by angles in degrees, counter-clockwise in a y-up space unless `clockwise`. Starts with
    // a line from the current point to the arc's start, or a move when the path is empty.
    void appendArc(Point center, double radius, double startAngle, double endAngle, bool clockwise = false);
    // An arc of `radius` tangent to the lines current point → p1 and p1 → p2, preceded by a line to
    // its first tangent point; a plain line to p1 when the three points are collinear or the radius
    // is not positive. Without a current point it starts with a move to p1.
    void appendArcFromPoint(Point p1, Point p2, double radius);
    void appendPath(const BezierPath& other);

    // Elements.
    bool isEmpty() const { return m_elements.empty(); }
    size_t elementCount() const { return m_elements.size(); }
    const Element& elementAt(size_t index) const { return m_elements.at(index); }
    const std::vector<Element>& elements() const { return m_elements; }
    // The end of the last element (the subpath start after a close); (0, 0) for an empty path.
    Point currentPoint() const;
    void setElementPoints(size_t index, const std::array<Point, 3>& points);

    // Geometry.
    Rect bounds() const;             // tight around the curves
    Rect controlPointBounds() const; // all points, control points included
    BezierPath reversed() const;
    BezierPath flattened() const; // lines only, within flatness()
    void transform(const AffineTransform& t);
    BezierPath transformed(const AffineTransform& t) const;
    // Inside the filled area under windingRule().
    bool containsPoint(Point p) const;
    // On the stroke drawn with this path's own attributes.
    bool strokeContainsPoint(Point p) const;

    // Attributes.
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    LineCap lineCapStyle() const { return m_lineCap; }
    void setLineCapStyle(LineCap cap) { m_lineCap = cap; }
    LineJoin lineJoinStyle() const { return m_lineJoin; }
    void setLineJoinStyle(LineJoin join) { m_lineJoin = join; }
    double miterLimit() const { return m_miterLimit; }
    void setMiterLimit(double limit) { m_miterLimit = limit; }
    double flatness() const { return m_flatness; }
    void setFlatness(double flatness) { m_flatness = flatness > 0 ? flatness : 0.6; }
    WindingRule windingRule() const { return m_windingRule; }
    void setWindingRule(WindingRule rule) { m_windingRule = rule; }
    const std::vector<double>& lineDash() const { return m_dash; }
    double lineDashPhase() const { return m_dashPhase; }
    void setLineDash(std::vector<double> pattern, double phase);

    // Drawing into Graphics::current(); nothing without a current context.
    void fill() const;
    void stroke() const;
    void addClip() const;

    static double defaultLineWidth() { return 1.0; }

private:
    void appendArcSegments(Point center, double radius, double startRadians, double sweepRadians);

    std::vector<Element> m_elements;
    double m_lineWidth = 1.0;
    LineCap m_lineCap = LineCap::Butt;
    LineJoin m_lineJoin = LineJoin::Miter;
    double m_miterLimit = 10.0;
    double m_flatness = 0.6;
    WindingRule m_windingRule = WindingRule::NonZero;
    std::vector<double> m_dash;
    double m_dashPhase = 0;
};

} // namespace platform
