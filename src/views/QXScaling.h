#pragma once

#include "platform/foundation/Geometry.h"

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
};
