#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/ui/KeyCodes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class TrackingArea;
class Window;

enum class EventType : int {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    MouseEntered = 8,
    MouseExited = 9,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    ApplicationDefined = 15,
    // Sent while a tracking loop holds the mouse still, so it can repeat its work.
    Periodic = 16,
    CursorUpdate = 17,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
    Magnify = 30,
};

// Masks of event types, for asking the queue for the next matching event.
using EventMask = uint64_t;
constexpr EventMask eventMaskFromType(EventType type) {
    return EventMask(1) << static_cast<int>(type);
}
inline constexpr EventMask AnyEventMask = ~EventMask(0);

// Phases of a scroll or magnify gesture.
enum class EventPhase : int { None = 0, Began = 1, Stationary = 2, Changed = 4, Ended = 8, Cancelled = 16 };

// An input event: a small immutable value. Locations are in the window's base coordinates (y-up from the
// bottom-left corner of its content).
class Event {
public:
    Event() = default;

    static Event mouseEvent(EventType type, Point location, uint64_t modifierFlags = 0, double timestamp = 0,
                            Window* window = nullptr, int64_t clickCount = 1, double pressure = 1);
    static Event keyEvent(EventType type, Point location, uint64_t modifierFlags, double timestamp, Window* window,
                          std::string characters, std::string charactersIgnoringModifiers, bool isARepeat,
                          uint16_t keyCode);
    static Event scrollEvent(Point location, double deltaX, double deltaY, uint64_t modifierFlags = 0,
                             Window* window = nullptr, bool precise = false);
    static Event magnifyEvent(Point location, double magnification, uint64_t modifierFlags = 0,
                              Window* window = nullptr, EventPhase phase = EventPhase::Changed);
    static Event enterExitEvent(EventType type, Point location, Window* window, TrackingArea* area);

    EventType type() const { return m_type; }
    Point locationInWindow() const { return m_location; }
    uint64_t modifierFlags() const { return m_modifiers; }
    double timestamp() const { return m_timestamp; }
    // A non-owning link to the window the event belongs to; null for events of no window.
    Window* window() const { return m_window; }
    int64_t clickCount() const { return m_clickCount; }
    double pressure() const { return m_pressure; }
    int64_t buttonNumber() const;

    const std::string& characters() const { return m_characters; }
    const std::string& charactersIgnoringModifiers() const { return m_charactersIgnoringModifiers; }
    bool isARepeat() const { return m_repeat; }
    uint16_t keyCode() const { return m_keyCode; }

    double deltaX() const { return m_deltaX; }
    double deltaY() const { return m_deltaY; }
    double scrollingDeltaX() const { return m_deltaX; }
    double scrollingDeltaY() const { return m_deltaY; }
    bool hasPreciseScrollingDeltas() const { return m_precise; }
    double magnification() const { return m_magnification; }
    EventPhase phase() const { return m_phase; }
    TrackingArea* trackingArea() const { return m_trackingArea; }

    bool isMouseEvent() const;
    bool isKeyEvent() const { return m_type == EventType::KeyDown || m_type == EventType::KeyUp; }
    bool matches(EventMask mask) const { return (mask & eventMaskFromType(m_type)) != 0; }

    // The same event placed in another window at another location (used by backends and drag loops).
    Event withLocation(Point location, Window* window) const;

private:
    EventType m_type = EventType::ApplicationDefined;
    Point m_location;
    uint64_t m_modifiers = 0;
    double m_timestamp = 0;
    Window* m_window = nullptr;
    int64_t m_clickCount = 0;
    double m_pressure = 0;
    std::string m_characters;
    std::string m_charactersIgnoringModifiers;
    bool m_repeat = false;
    uint16_t m_keyCode = 0;
    double m_deltaX = 0, m_deltaY = 0;
    bool m_precise = false;
    double m_magnification = 0;
    EventPhase m_phase = EventPhase::None;
    TrackingArea* m_trackingArea = nullptr;
};

} // namespace platform
