#pragma once

#include "platform/foundation/Geometry.h"

#include <optional>

// What a zoomable document view tells its scaling scroll view: the scale limits and the rectangle that fitting
// must show, and that it takes over the scroll view's scale factor.
class QXScaling {
public:
    virtual ~QXScaling() = default;
    virtual double scalingMinFactor() const = 0;
    virtual double scalingMaxFactor() const = 0;
    // In document-view coordinates.
    virtual platform::Rect scalingContentsRect() = 0;
    virtual void reflectScalingFactor() = 0;
    // What a document-view point shows, in terms that do not change with the scale, and back; zooming about a
    // point keeps that point where it is through them. Views without such terms answer none.
    virtual std::optional<platform::Point> unscaledPointForPoint(platform::Point) const { return std::nullopt; }
    virtual platform::Point pointForUnscaledPoint(platform::Point point) const { return point; }
};
