/*
 * Gives every control its common behaviour on top of a cell, which holds the value, font,
 * alignment, enabled state and action. Setters write to the cell and ask for a redraw; actions go
 * out through the application with the control as sender. trackMouse runs its own event loop for
 * subclasses that follow a press until its release.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace platform {

Control::Control(Rect frame, std::shared_ptr<Cell> cell) : View(frame), m_cell(std::move(cell)) {
    // Together with setCell ignoring null, this keeps m_cell set, so the other methods use it
    // unchecked.
    if (!m_cell)
        m_cell = std::make_shared<Cell>();
}

void Control::setCell(std::shared_ptr<Cell> cell) {
    if (!cell)
        return;
    m_cell = std::move(cell);
    setNeedsDisplay(true);
}

void Control::setObjectValue(PropertyValue value) {
    if (value == m_cell->objectValue())
        return;
    m_cell->setObjectValue(std::move(value));
    setNeedsDisplay(true);
}

void Control::setEnabled(bool enabled) {
    if (enabled == m_cell->isEnabled())
        return;
    m_cell->setEnabled(enabled);
    setNeedsDisplay(true);
}

void Control::setFont(Font font) {
    m_cell->setFont(std::move(font));
    setNeedsDisplay(true);
}

void Control::setAlignment(TextAlignment alignment) {
    m_cell->setAlignment(alignment);
    setNeedsDisplay(true);
}

bool Control::sendAction() {
    // The temporary shared pointer lasts until the call returns, so the target can't be destroyed
    // while it handles the action. A target that is gone arrives as null.
    return sendAction(action(), target().get());
}

bool Control::sendAction(const std::string& action, Responder* target) {
    return Application::shared().sendAction(action, target, this);
}

void Control::performClick() {
    if (isEnabled())
        sendAction();
}

void Control::sizeToFit() {
    Size size = m_cell->cellSize();
    setFrameSize(size);
}

void Control::drawRect(const Rect&) {
    m_cell->drawWithFrame(bounds(), *this);
}

bool Control::trackMouse(const Event& down, const std::function<void(bool inside, Point local)>& moved) {
    Point local = convertPointFromView(down.locationInWindow(), nullptr);
    bool inside = bounds().contains(local);
    moved(inside, local);
    if (!window())
        return inside;
    // Keeps the control alive if a callback or a handled event drops its last other owner. It
    // needs the control to be held by a shared_ptr already.
    auto keep = shared_from_this();
    while (auto event = window()->nextEventMatchingMask(eventMaskFromType(EventType::LeftMouseDragged) |
                                                        eventMaskFromType(EventType::LeftMouseUp))) {
        local = convertPointFromView(event->locationInWindow(), nullptr);
        inside = bounds().contains(local);
        moved(inside, local);
        if (event->type() == EventType::LeftMouseUp)
            return inside;
    }
    // No up came (headless, with nothing queued): the press ends where it began.
    return inside;
}

} // namespace platform
