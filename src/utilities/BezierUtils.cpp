#include "utilities/BezierUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::BezierPath;
using platform::Point;
using Type = BezierPath::ElementType;

namespace {

// Differences, squares and sum in single precision; the root in double.
double bezierDistance(Point a, Point b) {
    float dx = float(b.x - a.x), dy = float(b.y - a.y);
    return std::sqrt(double(dx * dx + dy * dy));
}

double boundedError(double maxError) {
    return maxError > kBezierMinimumError ? maxError : kBezierMinimumError;
}

Point mix(Point a, Point b, double t) {
    return {a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t};
}

void splitAt(const BezierSegment& b, double t, BezierSegment& left, BezierSegment& right) {
    Point p01 = mix(b[0], b[1], t), p12 = mix(b[1], b[2], t), p23 = mix(b[2], b[3], t);
    Point p012 = mix(p01, p12, t), p123 = mix(p12, p23, t), mid = mix(p012, p123, t);
    left = {b[0], p01, p012, mid};
    right = {mid, p123, p23, b[3]};
}

// Deep enough for any curve within double range; guards against inputs that never flatten (NaN).
constexpr int kMaximumDepth = 48;

double lengthOfBezier(const BezierSegment& b, double maxError, int depth) {
    double chord = bezierDistance(b[0], b[3]);
    double polygon = bezierDistance(b[0], b[1]) + bezierDistance(b[1], b[2]) + bezierDistance(b[2], b[3]);
    if (polygon - chord > maxError && depth < kMaximumDepth) {
        BezierSegment left, right;
        splitAt(b, 0.5, left, right);
        return lengthOfBezier(left, maxError, depth + 1) + lengthOfBezier(right, maxError, depth + 1);
    }
    return (chord + polygon) / 2;
}

Point along(Point from, Point to, double fraction) {
    return {from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction};
}

BezierPath emptyLike(const BezierPath& path) {
    BezierPath out = path;
    out.removeAllPoints();
    return out;
}

} // namespace

double lengthOfBezier(const BezierSegment& bez, double maxError) {
    return lengthOfBezier(bez, boundedError(maxError), 0);
}

void subdivideBezierAtLength(const BezierSegment& bez, BezierSegment& bez1, BezierSegment& bez2, double length,
                             double maxError) {
    maxError = boundedError(maxError);
    float t = 0.5f, low = 0, high = 1;
    // Single-precision bisection ends once t stops changing; the count is a guard only.
    for (int i = 0; i < 200; ++i) {
        splitAt(bez, t, bez1, bez2);
        double len = lengthOfBezier(bez1, maxError / 2);
        if (std::abs(length - len) < maxError)
            return;
        float next = t;
        if (length > len) {
            low = t;
            next = (high + t) / 2;
        } else if (length < len) {
            high = t;
            next = (low + t) / 2;
        }
        if (next == t)
            return;
        t = next;
    }
}

double lengthWithMaximumError(const BezierPath& path, double maxError) {
    maxError = boundedError(maxError);
    double total = 0;
    Point current, start;
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case Type::MoveTo:
            current = start = e.points[0];
            break;
        case Type::LineTo:
            total += bezierDistance(current, e.points[0]);
            current = e.points[0];
            break;
        case Type::CurveTo:
            total += lengthOfBezier({current, e.points[0], e.points[1], e.points[2]}, maxError);
            current = e.points[2];
            break;
        case Type::ClosePath:
            total += bezierDistance(current, start);
            current = start;
            break;
        }
    }
    return total;
}

double length(const BezierPath& path) {
    return lengthWithMaximumError(path, kBezierDefaultMaximumError);
}

BezierPath bezierPathByTrimmingToLengthWithMaximumError(const BezierPath& path, double trimLength, double maxError) {
    maxError = boundedError(maxError);
    BezierPath out = emptyLike(path);
    double acc = 0;
    Point current, start;
    // A line or the closing line: kept whole when it fits, else cut; true when the path ends here.
    auto straightTo = [&](Point target, bool close) {
        double d = bezierDistance(current, target);
        if (trimLength >= acc + d) {
            close ? out.closePath() : out.lineTo(target);
            acc += d;
            current = target;
            return false;
        }
        out.lineTo(along(current, target, d > 0 ? std::max(0.0, (trimLength - acc) / d) : 0));
        return true;
    };
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case Type::MoveTo:
            out.moveTo(e.points[0]);
            current = start = e.points[0];
            break;
        case Type::LineTo:
            if (straightTo(e.points[0], false))
                return out;
            break;
        case Type::CurveTo: {
            BezierSegment segment{current, e.points[0], e.points[1], e.points[2]};
            double s = lengthOfBezier(segment, maxError);
            if (trimLength >= acc + s) {
                out.curveTo(e.points[2], e.points[0], e.points[1]);
                acc += s;
                current = e.points[2];
                break;
            }
            BezierSegment left, right;
            subdivideBezierAtLength(segment, left, right, trimLength - acc, maxError);
            out.curveTo(left[3], left[1], left[2]);
            return out;
        }
        case Type::ClosePath:
            if (straightTo(start, true))
                return out;
            break;
        }
    }
    return out;
}

BezierPath bezierPathByTrimmingFromLengthWithMaximumError(const BezierPath& path, double trimLength, double maxError) {
    maxError = boundedError(maxError);
    BezierPath out = emptyLike(path);
    double acc = 0;
    Point current, start;
    // A line or the closing line: kept whole past the length, its remainder where the length falls in it.
    auto straightFrom = [&](Point target, bool close) {
        double before = acc, d = bezierDistance(current, target);
        acc += d;
        if (before > trimLength)
            close ? out.closePath() : out.lineTo(target);
        else if (acc > trimLength) {
            out.moveTo(along(current, target, (trimLength - before) / d));
            out.lineTo(target);
        }
        current = target;
    };
    for (const auto& e : path.elements()) {
        double before = acc;
        switch (e.type) {
        case Type::MoveTo:
            out.moveTo(e.points[0]);
            current = start = e.points[0];
            break;
        case Type::LineTo:
            straightFrom(e.points[0], false);
            break;
        case Type::CurveTo: {
            BezierSegment segment{current, e.points[0], e.points[1], e.points[2]};
            double s = lengthOfBezier(segment, maxError);
            if (acc > trimLength) {
                out.curveTo(e.points[2], e.points[0], e.points[1]);
                acc += s;
            } else {
                acc += s;
                if (acc > trimLength) {
                    BezierSegment left, right;
                    subdivideBezierAtLength(segment, left, right, trimLength - before, maxError);
                    out.moveTo(right[0]);
                    out.curveTo(right[3], right[1], right[2]);
                }
            }
            current = e.points[2];
            break;
        }
        case Type::ClosePath:
            straightFrom(start, true);
            break;
        }
    }
    return out;
}

bool subpathContainingElementIsClosed(const BezierPath& path, int64_t elementIndex) {
    const auto& elements = path.elements();
    for (size_t i = size_t(std::max<int64_t>(elementIndex, 0)); i < elements.size(); ++i)
        if (elements[i].type == Type::ClosePath)
            return true;
    return false;
}

bool isPathClosed(const BezierPath& path) {
    return subpathContainingElementIsClosed(path, 0);
}

Point firstPoint(const BezierPath& path) {
    if (path.isEmpty() || path.elementAt(0).type != Type::MoveTo)
        return {};
    return path.elementAt(0).points[0];
}

Point lastPoint(const BezierPath& path) {
    return firstPoint(path.reversed());
}

void appendBezierPathRemovingInitialMoveToPoint(BezierPath& path, const BezierPath& other) {
    const auto& elements = other.elements();
    for (size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[i];
        switch (e.type) {
        case Type::MoveTo:
            if (i != 0)
                path.moveTo(e.points[0]);
            break;
        case Type::LineTo:
            path.lineTo(e.points[0]);
            break;
        case Type::CurveTo:
            path.curveTo(e.points[2], e.points[0], e.points[1]);
            break;
        case Type::ClosePath:
            path.closePath();
            break;
        }
    }
}

BezierPath bezierPathWithArrowHeadForStartOfLengthAngleShift(const BezierPath& path, double headLength, double angle,
                                                             double shift) {
    BezierPath piece = bezierPathByTrimmingToLength(path, headLength);
    BezierPath back = piece.reversed();
    Point tip = firstPoint(path);
    auto rotation = [&](double degrees) {
        platform::AffineTransform t;
        t.translate(tip.x, tip.y);
        t.rotateByDegrees(degrees);
        t.translate(-tip.x, -tip.y);
        return t;
    };
    piece.transform(rotation(angle));
    back.transform(rotation(-angle));
    BezierPath head = back;
    appendBezierPathRemovingInitialMoveToPoint(head, piece);
    if (shift == 0)
        return head;
    if (shift != 1)
        head.lineTo(lastPoint(bezierPathByTrimmingToLength(path, headLength * shift)));
    head.closePath();
    return head;
}

BezierPath bezierPathWithArrowHeadForEndOfLengthAngleShift(const BezierPath& path, double headLength, double angle,
                                                           double shift) {
    return bezierPathWithArrowHeadForStartOfLengthAngleShift(path.reversed(), headLength, angle, shift);
}

BezierPath bezierPathByTrimmingToLength(const BezierPath& path, double trimLength) {
    return bezierPathByTrimmingToLengthWithMaximumError(path, trimLength, kBezierDefaultMaximumError);
}

BezierPath bezierPathByTrimmingFromLength(const BezierPath& path, double trimLength) {
    return bezierPathByTrimmingFromLengthWithMaximumError(path, trimLength, kBezierDefaultMaximumError);
}

BezierPath bezierPathWithArrowHeadForStartOfLengthAngle(const BezierPath& path, double headLength, double angle) {
    return bezierPathWithArrowHeadForStartOfLengthAngleShift(path, headLength, angle, 0);
}

BezierPath bezierPathWithArrowHeadForEndOfLengthAngle(const BezierPath& path, double headLength, double angle) {
    return bezierPathWithArrowHeadForEndOfLengthAngleShift(path, headLength, angle, 0);
}

float RadiantoDegree(float radians) {
    return radians / std::numbers::pi_v<float> * 180;
}

float DegreetoRadian(float degrees) {
    return degrees / 180 * std::numbers::pi_v<float>;
}
