#pragma once

#include "platform/foundation/Geometry.h"

#include <memory>

namespace platform {
class View;
class Window;
} // namespace platform

class HSPopoverBackView;
class HSPopoverWindow;

inline constexpr const char* HSPopoverWillHideNotification = "HSPopoverWillHide";
inline constexpr const char* HSPopoverDidHideNotification = "HSPopoverDidHide";

// What a popover can show for an inspector: the view it hosts in a popover.
class HSPopoverInspector {
public:
    virtual ~HSPopoverInspector() = default;
    virtual std::shared_ptr<platform::View> popoverView() = 0;
};

// The application's one popover of its own making: a borderless, shadowed window framed by images, with
// an arrow pointing at a rectangle of the screen. It closes as soon as its window stops being key.
class HSPopoverController {
public:
    // Where the popover goes for a target rectangle: the arrow's edge and offset and the window origin;
    // `taken` is false when no side had room (the origin is then the unmoved one above the rectangle).
    struct Placement {
        int32_t arrowDirection = 0;
        float arrowOffset = 0;
        platform::Point origin;
        bool taken = false;
    };

    static HSPopoverController& sharedInstance();
    HSPopoverController();
    ~HSPopoverController();
    HSPopoverController(const HSPopoverController&) = delete;
    HSPopoverController& operator=(const HSPopoverController&) = delete;

    const std::shared_ptr<platform::View>& contentView() const { return m_contentView; }
    void setContentView(std::shared_ptr<platform::View> view);
    HSPopoverInspector* contentInspector() const { return m_controller.get(); }
    void setContentInspector(std::shared_ptr<HSPopoverInspector> inspector);

    bool popoverVisible();
    int32_t popoverArrowDirection() const;
    HSPopoverBackView& frameView();
    HSPopoverWindow& window();

    static platform::Rect screenRectForRect(const platform::Rect& rect, const platform::View* view);
    static Placement placementForRect(const platform::Rect& screenRect, platform::Size windowSize,
                                      const platform::Rect& screenFrame);
    // Sets the back view's arrow and answers the window origin, against the main screen.
    platform::Point constructPopoverForRect(const platform::Rect& screenRect);
    void presentPopoverFromRect(const platform::Rect& rect, platform::View& view, bool animated = false);
    void presentPopoverFromRect(const platform::Rect& rect, platform::Window& window, bool animated = false);
    void dismissPopoverAnimated(bool animated = false);

private:
    void present(const platform::Rect& screenRect);

    std::shared_ptr<HSPopoverWindow> m_window;
    std::shared_ptr<HSPopoverBackView> m_frameView;
    std::shared_ptr<platform::View> m_contentView;
    std::shared_ptr<HSPopoverInspector> m_controller;
    uint64_t m_resignToken = 0;
};
