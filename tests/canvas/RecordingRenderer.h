/*
 * Turns drawing into text that tests can compare. A renderer logs path operations in call order,
 * and free helpers format numbers, path elements and bounds. Both kinds of text pass through one
 * rounding helper, so tiny floating-point differences do not show.
 */
#pragma once

#include "canvas/QXShapeRenderer.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace canvastest {

using platform::BezierPath;
using platform::Color;
using platform::Rect;

inline std::string number(double v) {
    double r = std::round(v * 100) / 100;
    // Negative zero equals zero, so this replaces it with plain zero. Without it -0.001 would
    // print as "-0".
    if (r == 0)
        r = 0;
    std::ostringstream out;
    out << r;
    return out.str();
}

// The elements of a path: "M x y", "L x y", "C x1 y1 x2 y2 x y", "Z", separated by ", ".
inline std::string elements(const BezierPath& path) {
    std::string text;
    for (const auto& e : path.elements()) {
        if (!text.empty())
            text += ", ";
        switch (e.type) {
        case BezierPath::ElementType::MoveTo:
            text += "M " + number(e.points[0].x) + " " + number(e.points[0].y);
            break;
        case BezierPath::ElementType::LineTo:
            text += "L " + number(e.points[0].x) + " " + number(e.points[0].y);
            break;
        case BezierPath::ElementType::CurveTo:
            text += "C " + number(e.points[0].x) + " " + number(e.points[0].y) + " " + number(e.points[1].x) + " " +
                    number(e.points[1].y) + " " + number(e.points[2].x) + " " + number(e.points[2].y);
            break;
        case BezierPath::ElementType::ClosePath:
            text += "Z";
            break;
        }
    }
    return text;
}

inline std::string bounds(const BezierPath& path) {
    Rect r = path.bounds();
    return number(r.origin.x) + " " + number(r.origin.y) + " " + number(r.size.width) + " " + number(r.size.height);
}

// Records what a shape draws, one line per operation, with the path's control-point bounds.
class RecordingRenderer : public QXShapeRenderer {
public:
    std::vector<std::string> operations;
    // Filled only by record, while operations also gets shadow and antialias lines. After one of
    // those, the same index in the two lists no longer means the same call.
    std::vector<BezierPath> paths;

    void record(const std::string& what, const BezierPath& path) {
        operations.push_back(what + " " + bounds(path));
        paths.push_back(path);
    }
    void fillPath(const BezierPath& path, const std::optional<Color>&) override { record("fill", path); }
    void strokePath(const BezierPath& path, const std::optional<Color>&) override { record("stroke", path); }
    // The colours are dropped; an angle of 90 on a 10 by 20 path at the origin logs "gradient 90 0
    // 0 10 20".
    void fillPathWithGradient(const BezierPath& path, const Color&, const Color&, double angle) override {
        record("gradient " + number(angle), path);
    }
    void drawBlur(const BezierPath& path, const Color&, double radius) override {
        record("blur " + number(radius), path);
    }
    // Neither state call logs or saves anything, so an antialias value set in between outlasts
    // restoreState.
    void saveState() override {}
    void restoreState() override {}
    void clipToPath(const BezierPath& path) override { record("clip", path); }
    void setShadow(platform::Point, double, const Color&) override { operations.push_back("shadow"); }
    void setColor(const Color&) override {}
    bool shouldAntialias() const override { return antialias; }
    void setShouldAntialias(bool on) override {
        antialias = on;
        operations.push_back(on ? "antialias on" : "antialias off");
    }
    bool antialias = true;
    bool isDrawingToScreen() const override { return drawingToScreen; }
    bool drawingToScreen = true;
};

} // namespace canvastest
