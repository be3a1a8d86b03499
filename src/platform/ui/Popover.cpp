/*
 * Shows a view in a borderless child window beside a rect and takes it down when the behaviour or
 * a caller asks. showRelativeToRect works out the frame, creates the window on first use and
 * reuses it later. Loss of key status and Escape travel from the window to performClose, where the
 * delegate may refuse, and then to close. The m_shown flag keeps repeated or nested closes from
 * running twice.
 */
#include "platform/ui/Popover.h"

#include "platform/graphics/Screen.h"
#include "platform/ui/Backend.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/ScreenOrigin.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

// The popover's window: it reports losing key status and Escape to the popover.
class Popover::PopoverWindow : public Window {
public:
    PopoverWindow(Rect frame, Popover& popover) : Window(frame, Borderless), m_popover(popover) {}
    // Closing on Escape or on loss of key status depends on this window being able to become key.
    bool canBecomeKeyWindow() const override { return true; }
    void resignKeyWindow() override {
        Window::resignKeyWindow();
        if (m_popover.m_behavior == Behavior::ApplicationDefined || !m_popover.m_shown)
            return;
        // A semitransient popover stays while its parent is key.
        if (m_popover.m_behavior == Behavior::Semitransient && m_popover.m_parent && m_popover.m_parent->isKeyWindow())
            return;
        m_popover.performClose();
    }
    void keyDown(const Event& event) override {
        if (event.keyCode() == keycode::Escape && m_popover.m_behavior != Behavior::ApplicationDefined) {
            m_popover.performClose();
            return;
        }
        Window::keyDown(event);
    }

private:
    // A plain reference, so the popover must still exist whenever its window handles an event.
    Popover& m_popover;
};

bool isPopoverWindow(const Window& window) {
    return dynamic_cast<const Popover::PopoverWindow*>(&window) != nullptr;
}

Popover::Popover() = default;

Popover::~Popover() {
    // This path never asks the delegate for permission but still sends popoverDidClose, so a
    // delegate that is set must outlive a shown popover or be reset first.
    if (m_shown)
        close();
}

void Popover::setContentView(std::shared_ptr<View> view) {
    m_contentView = std::move(view);
    // A null view leaves the stored size and the window's present content as they were.
    if (m_contentView)
        m_contentSize = m_contentView->frame().size;
    if (m_window && m_contentView)
        m_window->setContentView(m_contentView);
}

void Popover::setContentSize(Size size) {
    m_contentSize = size;
    // The origin is kept, so the popover is not placed against its anchor again until the next
    // showRelativeToRect.
    if (m_window)
        m_window->setFrame({m_window->frame().origin, size});
}

namespace {

// The anchor is in y-up screen coordinates. For an anchor at (100, 100) sized 40 by 20 and a 200
// by 120 popover, MaxY gives x = 120 - 100 = 20 and y = 120 + 8 = 128.
Rect placed(const Rect& anchor, Size size, RectEdge edge) {
    double gap = Popover::arrowGap();
    switch (edge) {
    case RectEdge::MaxY:
        return {anchor.midX() - size.width / 2, anchor.maxY() + gap, size.width, size.height};
    case RectEdge::MinY:
        return {anchor.midX() - size.width / 2, anchor.minY() - gap - size.height, size.width, size.height};
    case RectEdge::MaxX:
        return {anchor.maxX() + gap, anchor.midY() - size.height / 2, size.width, size.height};
    case RectEdge::MinX:
        break;
    }
    return {anchor.minX() - gap - size.width, anchor.midY() - size.height / 2, size.width, size.height};
}

RectEdge opposite(RectEdge edge) {
    switch (edge) {
    case RectEdge::MaxY:
        return RectEdge::MinY;
    case RectEdge::MinY:
        return RectEdge::MaxY;
    case RectEdge::MaxX:
        return RectEdge::MinX;
    case RectEdge::MinX:
        break;
    }
    return RectEdge::MaxX;
}

} // namespace

void Popover::showRelativeToRect(const Rect& positioningRect, View& view, RectEdge preferredEdge) {
    Window* parent = view.window();
    if (!parent)
        return;
    takeScreenOrigin(*parent);
    // Standardized again after the conversion, because the anchor pairs this origin with the size
    // and needs it to be the minimum corner.
    Rect inWindow = view.convertRectToView(positioningRect.standardized(), nullptr).standardized();
    Point origin = parent->convertPointToScreen(inWindow.origin);
    Rect anchor{origin, inWindow.size};
    Rect screen = Screen::mainScreen().visibleFrame();
    m_edge = preferredEdge;
    Rect frame = placed(anchor, m_contentSize, m_edge);
    // Flips only if the opposite side fits completely. When neither side does, the preferred edge
    // stays and the clamping below moves the frame.
    if (!screen.contains(frame) && screen.contains(placed(anchor, m_contentSize, opposite(m_edge)))) {
        m_edge = opposite(m_edge);
        frame = placed(anchor, m_contentSize, m_edge);
    }
    // Slide along the edge to stay on the screen.
    frame.origin.x = std::max(screen.minX(), std::min(frame.minX(), screen.maxX() - frame.width()));
    // The maximum is applied last, so a frame too big for the screen starts at the minimum edge:
    // height 700 on a screen from 0 to 600 gives min(y, -100), then 0.
    frame.origin.y = std::max(screen.minY(), std::min(frame.minY(), screen.maxY() - frame.height()));

    if (!m_window) {
        m_window = std::make_shared<PopoverWindow>(frame, *this);
        if (m_contentView)
            m_window->setContentView(m_contentView);
    }
    m_window->setFrame(frame);
    // Already showing: the window has moved, and the delegate gets no second popoverDidShow.
    if (m_shown) {
        m_window->makeKeyWindow();
        return;
    }
    // Parent and flag are set before the window becomes key, since resignKeyWindow reads both.
    m_parent = parent;
    m_shown = true;
    parent->addChildWindow(m_window);
    m_window->makeKeyAndOrderFront();
    if (m_delegate)
        m_delegate->popoverDidShow(*this);
}

void Popover::performClose() {
    if (!m_shown || (m_delegate && !m_delegate->popoverShouldClose(*this)))
        return;
    close();
}

void Popover::close() {
    if (!m_shown)
        return;
    // Cleared first, because ordering the window out can make it resign key and call performClose
    // again; that call now returns early and the delegate hears of one close.
    m_shown = false;
    if (m_parent)
        m_parent->removeChildWindow(m_window.get());
    m_window->orderOut();
    m_parent = nullptr;
    if (m_delegate)
        m_delegate->popoverDidClose(*this);
}

} // namespace platform
