#pragma once

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/GeometryTypes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {
class Event;
class Image;
class Pasteboard;
} // namespace platform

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
    // Makes the hosting view its window's first responder (a tool is about to start).
    virtual void makeFirstResponder() {}
    virtual void synchronizeWindowTitleWithDocumentName() {}
    // A small tag of text with its top-left corner at a window point, as a tooltip; hiding fades it out.
    virtual void showInfoTag(const std::string& /*text*/, platform::Point /*windowTopLeft*/) {}
    virtual void hideInfoTag() {}

    // What the window and the application do for the cells' mouse handling.
    virtual bool isPresentationMode() const { return false; }
    // Adds a sub-branch to the selected branch.
    virtual void addSubbranch() {}
    // The quick preview of a file or an image, opened from a rectangle in view space.
    virtual void showQuickViewWithPath(const std::string& /*path*/, const platform::Rect& /*rect*/) {}
    virtual void showQuickViewWithImage(const platform::Image& /*image*/, const platform::Rect& /*rect*/) {}
    // The icon chooser for the selection, beside a rectangle in view space.
    virtual void showIcons(const platform::Rect& /*rect*/) {}
    virtual void autoscroll(const platform::Event& /*event*/) {}
    // Runs a drag of the pasteboard from a press, showing the image from a point in view space; the operation.
    virtual uint64_t dragPasteboard(platform::Pasteboard& /*pasteboard*/, const platform::Image& /*image*/,
                                    platform::Point /*at*/, const platform::Event& /*event*/) {
        return 0;
    }
};
