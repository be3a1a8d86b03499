#pragma once

#include "platform/foundation/Geometry.h"

#include <cstdint>

namespace platform {

class Image;
class Pasteboard;
class View;
class Window;

// What a drag may do with its data.
enum DragOperation : uint64_t {
    DragOperationNone = 0,
    DragOperationCopy = 1,
    DragOperationLink = 2,
    DragOperationGeneric = 4,
    DragOperationPrivate = 8,
    DragOperationMove = 16,
    DragOperationDelete = 32,
    DragOperationEvery = ~uint64_t(0),
};

// A drag as its destination sees it: the drag pasteboard, where the mouse is (window coordinates), what
// the source allows and, for drags inside the application, the source view and the image it drags.
class DraggingInfo {
public:
    DraggingInfo(Pasteboard& pasteboard, Window* window, Point location, uint64_t sourceMask, View* source = nullptr)
        : m_pasteboard(pasteboard), m_window(window), m_location(location), m_mask(sourceMask), m_source(source) {}

    Pasteboard& draggingPasteboard() const { return m_pasteboard; }
    Window* draggingDestinationWindow() const { return m_window; }
    Point draggingLocation() const { return m_location; }
    void setDraggingLocation(Point location) { m_location = location; }
    uint64_t draggingSourceOperationMask() const { return m_mask; }
    // Null for drags from other programs.
    View* draggingSource() const { return m_source; }
    // The image following the mouse (null when the drag shows none) and its bottom-left corner in window
    // coordinates.
    const Image* draggedImage() const { return m_image; }
    Point draggedImageLocation() const { return m_imageLocation; }
    void setDraggedImage(const Image* image, Point location) {
        m_image = image;
        m_imageLocation = location;
    }

private:
    Pasteboard& m_pasteboard;
    Window* m_window;
    Point m_location;
    uint64_t m_mask;
    View* m_source;
    const Image* m_image = nullptr;
    Point m_imageLocation;
};

} // namespace platform
