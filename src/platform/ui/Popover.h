#pragma once

#include "platform/foundation/Geometry.h"

#include <memory>

namespace platform {

class Popover;
class View;
class Window;

// Whether the window is a popover's: while it is key, actions take the standard route.
bool isPopoverWindow(const Window& window);

// The side of a rect a popover appears on (y up: MaxY is above).
enum class RectEdge { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };

class PopoverDelegate {
public:
    virtual ~PopoverDelegate() = default;
    // Asked before a close the popover's behaviour starts (never for an explicit close).
    virtual bool popoverShouldClose(Popover&) { return true; }
    virtual void popoverDidShow(Popover&) {}
    virtual void popoverDidClose(Popover&) {}
};

// Content shown in a small borderless child window next to a rect of a view, on the preferred edge or,
// when the screen has no room there, on the opposite one. A transient popover closes when its window
// stops being key (a click elsewhere); a semitransient one also stays while its parent window is key;
// an application-defined one only on request. Escape closes any but an application-defined one.
class Popover : public std::enable_shared_from_this<Popover> {
public:
    enum class Behavior { ApplicationDefined = 0, Transient = 1, Semitransient = 2 };

    Popover();
    ~Popover();

    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    void setContentView(std::shared_ptr<View> view);
    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    Behavior behavior() const { return m_behavior; }
    void setBehavior(Behavior behavior) { m_behavior = behavior; }
    PopoverDelegate* delegate() const { return m_delegate; }
    void setDelegate(PopoverDelegate* delegate) { m_delegate = delegate; }

    bool isShown() const { return m_shown; }
    // The edge it shows on, after any flip; meaningful while shown.
    RectEdge shownEdge() const { return m_edge; }
    // Shows next to `positioningRect` (in `view`'s coordinates); moves it when already shown.
    void showRelativeToRect(const Rect& positioningRect, View& view, RectEdge preferredEdge);
    void close();
    // A close the behaviour asks for: the delegate may refuse it.
    void performClose();
    Window* window() const { return m_window.get(); }

    static constexpr double arrowGap() { return 8; }

private:
    class PopoverWindow;
    friend bool isPopoverWindow(const Window& window);

    std::shared_ptr<View> m_contentView;
    Size m_contentSize{200, 120};
    Behavior m_behavior = Behavior::ApplicationDefined;
    PopoverDelegate* m_delegate = nullptr;
    std::shared_ptr<Window> m_window;
    Window* m_parent = nullptr;
    RectEdge m_edge = RectEdge::MaxY;
    bool m_shown = false;
};

} // namespace platform
