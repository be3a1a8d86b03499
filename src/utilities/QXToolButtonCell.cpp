#include "utilities/QXToolButtonCell.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

using namespace platform;

Size QXToolButtonCell::cellSize() const {
    Size size = ButtonCell::cellSize();
    double imageWidth = image() ? image()->size().width : 0;
    return {std::max(size.width, double(float(3 * imageWidth))), size.height};
}

Rect QXToolButtonCell::imageRectForBounds(const Rect& f) const {
    if (!image())
        return {};
    Size s = image()->size();
    double y = title().empty() ? f.minY() + std::floor((f.height() - s.height) / 2) : f.minY() + 2;
    return {f.minX() + std::floor((f.width() - s.width) / 2), y, s.width, s.height};
}

Rect QXToolButtonCell::titleRectForBounds(const Rect& f) const {
    Rect image = imageRectForBounds(f);
    double top = image.isEmpty() ? f.minY() : image.maxY();
    return {f.minX(), top, f.width(), f.maxY() - top};
}

void QXToolButtonCell::drawWithFrame(const Rect& f, View& view) {
    if (state() == ControlStateValue::On) {
        Graphics::StateGuard guard;
        Color::whiteColor().setFill();
        BezierPath::withRoundedRect(f.insetBy(1, 1).offsetBy(0.5, -1.5), 4, 4).fill();
    }
    if (image())
        image()->drawInRect(imageRectForBounds(f), {}, CompositingOperation::SourceOver, 1.0, true);
    if (!title().empty())
        controlLook::drawLabel(title(), titleRectForBounds(f), font(), controlLook::text(isEnabled()));
    (void)view;
}
