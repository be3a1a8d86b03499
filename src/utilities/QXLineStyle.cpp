#include "utilities/QXLineStyle.h"

void applyDashStyle(platform::BezierPath& path, int32_t style) {
    double w = path.lineWidth();
    double b = path.lineCapStyle() == platform::BezierPath::LineCap::Butt ? 1 : 2;
    switch (style) {
    case 1:
        path.setLineDash({4 * w, b * w}, 0);
        break;
    case 2:
        path.setLineDash({w / b, b * w}, 0);
        break;
    case 3:
        path.setLineDash({4 * w, b * w, w / b, b * w}, 0);
        break;
    case 4:
        path.setLineDash({4 * w, b * w, w / b, b * w, w / b, b * w}, 0);
        break;
    default:
        break;
    }
}
