#pragma once

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/GeometryTypes.h"

#include <optional>
#include <string>

// What a layout context needs of the view that hosts it: its transform from canvas to view space (zoom and
// scrolling), which parts it redraws, and the window title. A context without an owner draws off-screen in
// canvas coordinates.
class QXLayoutContextOwner {
public:
    virtual ~QXLayoutContextOwner() = default;

    // Canvas to view; none means the identity.
    virtual std::optional<platform::AffineTransform> documentViewTransform() const { return std::nullopt; }
    virtual platform::Rect visibleRect() const = 0;
    // A point in the window's base coordinates in view space; the identity for an owner without a window.
    virtual platform::Point convertPointFromWindow(platform::Point point) const { return point; }
    virtual void setNeedsDisplay() {}
    virtual void setNeedsDisplayInRect(const platform::Rect& /*rect*/) {}
    virtual bool needsToDrawRect(const platform::Rect& /*rect*/) const { return true; }
    virtual bool hasKeyFocus() const { return false; }
    virtual void synchronizeWindowTitleWithDocumentName() {}
    // A small tag of text with its top-left corner at a window point, as a tooltip; hiding fades it out.
    virtual void showInfoTag(const std::string& /*text*/, platform::Point /*windowTopLeft*/) {}
    virtual void hideInfoTag() {}
};
