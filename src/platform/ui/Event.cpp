/*
 * Builds input events, one factory for each family, and answers questions about their type. Each
 * factory starts from a default Event and fills in just the fields that its family uses, so the
 * others keep the defaults from the class. There are no public setters: a changed event is a new
 * value made by withLocation. Windows and tracking areas are held as plain pointers, so copying an
 * event does not keep them alive.
 */
#include "platform/ui/Event.h"

namespace platform {

Event Event::mouseEvent(EventType type, Point location, uint64_t modifierFlags, double timestamp, Window* window,
                        int64_t clickCount, double pressure) {
    Event event;
    event.m_type = type;
    event.m_location = location;
    event.m_modifiers = modifierFlags;
    event.m_timestamp = timestamp;
    event.m_window = window;
    event.m_clickCount = clickCount;
    event.m_pressure = pressure;
    return event;
}

Event Event::keyEvent(EventType type, Point location, uint64_t modifierFlags, double timestamp, Window* window,
                      std::string characters, std::string charactersIgnoringModifiers, bool isARepeat,
                      uint16_t keyCode) {
    Event event;
    event.m_type = type;
    event.m_location = location;
    event.m_modifiers = modifierFlags;
    event.m_timestamp = timestamp;
    event.m_window = window;
    // The strings are taken by value and moved on, so a caller passing temporaries pays for no
    // extra copy.
    event.m_characters = std::move(characters);
    event.m_charactersIgnoringModifiers = std::move(charactersIgnoringModifiers);
    event.m_repeat = isARepeat;
    event.m_keyCode = keyCode;
    return event;
}

// Takes no timestamp, so timestamp() reads 0 for these events, as it does for magnify and enter or
// exit events.
Event Event::scrollEvent(Point location, double deltaX, double deltaY, uint64_t modifierFlags, Window* window,
                         bool precise) {
    Event event;
    event.m_type = EventType::ScrollWheel;
    event.m_location = location;
    event.m_modifiers = modifierFlags;
    event.m_window = window;
    event.m_deltaX = deltaX;
    event.m_deltaY = deltaY;
    event.m_precise = precise;
    return event;
}

Event Event::magnifyEvent(Point location, double magnification, uint64_t modifierFlags, Window* window,
                          EventPhase phase) {
    Event event;
    event.m_type = EventType::Magnify;
    event.m_location = location;
    event.m_modifiers = modifierFlags;
    event.m_window = window;
    event.m_magnification = magnification;
    event.m_phase = phase;
    return event;
}

Event Event::enterExitEvent(EventType type, Point location, Window* window, TrackingArea* area) {
    Event event;
    event.m_type = type;
    event.m_location = location;
    event.m_window = window;
    event.m_trackingArea = area;
    return event;
}

// Derived from the type alone. Every type outside the right and other groups gives 0, including
// keys and scrolling, so 0 means the left button only once the type is known to be a button event.
int64_t Event::buttonNumber() const {
    switch (m_type) {
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::RightMouseDragged:
        return 1;
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp:
    case EventType::OtherMouseDragged:
        return 2;
    default:
        return 0;
    }
}

// Covers presses, releases, drags and moves. MouseEntered, MouseExited, ScrollWheel and Magnify
// answer false although they also carry a location.
bool Event::isMouseEvent() const {
    switch (m_type) {
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp:
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::MouseMoved:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp:
    case EventType::OtherMouseDragged:
        return true;
    default:
        return false;
    }
}

// Everything but location and window is carried over, including the timestamp, click count and
// tracking area. The location must already be in the new window's coordinates, since nothing is
// converted here.
Event Event::withLocation(Point location, Window* window) const {
    Event event = *this;
    event.m_location = location;
    event.m_window = window;
    return event;
}

} // namespace platform
