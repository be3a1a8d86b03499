#include "platform/graphics/CairoSupport.h"

namespace platform::cairo_support {

void setPath(cairo_t* cr, const BezierPath& path) {
    cairo_new_path(cr);
    appendPath(cr, path);
}

void appendPath(cairo_t* cr, const BezierPath& path) {
    for (const auto& e : path.elements()) {
        const auto& p = e.points;
        switch (e.type) {
        case BezierPath::ElementType::MoveTo:
            cairo_move_to(cr, p[0].x, p[0].y);
            break;
        case BezierPath::ElementType::LineTo:
            cairo_line_to(cr, p[0].x, p[0].y);
            break;
        case BezierPath::ElementType::CurveTo:
            cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        case BezierPath::ElementType::ClosePath:
            cairo_close_path(cr);
            break;
        }
    }
}

void applyStrokeAttributes(cairo_t* cr, const BezierPath& path) {
    cairo_set_line_width(cr, path.lineWidth());
    switch (path.lineCapStyle()) {
    case BezierPath::LineCap::Butt:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        break;
    case BezierPath::LineCap::Round:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        break;
    case BezierPath::LineCap::Square:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        break;
    }
    switch (path.lineJoinStyle()) {
    case BezierPath::LineJoin::Miter:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        break;
    case BezierPath::LineJoin::Round:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        break;
    case BezierPath::LineJoin::Bevel:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
        break;
    }
    cairo_set_miter_limit(cr, path.miterLimit());
    const auto& dash = path.lineDash();
    cairo_set_dash(cr, dash.empty() ? nullptr : dash.data(), static_cast<int>(dash.size()), path.lineDashPhase());
}

cairo_fill_rule_t fillRule(BezierPath::WindingRule rule) {
    return rule == BezierPath::WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

void setSourceColor(cairo_t* cr, const Color& color) {
    cairo_set_source_rgba(cr, color.redComponent(), color.greenComponent(), color.blueComponent(),
                          color.alphaComponent());
}

} // namespace platform::cairo_support
