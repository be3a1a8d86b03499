#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/foundation/PropertyValue.h"

#include <cstdint>

namespace platform {

class Responder;

// A region of a view whose owner hears the mouse enter, leave and move over it.
class TrackingArea {
public:
    enum Options : uint64_t {
        MouseEnteredAndExited = 0x01,
        MouseMoved = 0x02,
        CursorUpdate = 0x04,
        ActiveWhenFirstResponder = 0x10,
        ActiveInKeyWindow = 0x20,
        ActiveInActiveApp = 0x40,
        ActiveAlways = 0x80,
        AssumeInside = 0x100,
        InVisibleRect = 0x200,
        EnabledDuringMouseDrag = 0x400,
    };

    // `owner` is not owned; it must outlive the area's time in a view.
    TrackingArea(Rect rect, uint64_t options, Responder* owner, PropertyValue userInfo = {})
        : m_rect(rect), m_options(options), m_owner(owner), m_userInfo(std::move(userInfo)) {}

    Rect rect() const { return m_rect; }
    uint64_t options() const { return m_options; }
    Responder* owner() const { return m_owner; }
    const PropertyValue& userInfo() const { return m_userInfo; }

private:
    Rect m_rect;
    uint64_t m_options;
    Responder* m_owner;
    PropertyValue m_userInfo;
};

} // namespace platform
