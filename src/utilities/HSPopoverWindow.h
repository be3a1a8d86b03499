#pragma once

#include "platform/ui/Window.h"

// The borderless window of the application's own popover: pop-up-menu level, key but never main.
class HSPopoverWindow : public platform::Window {
public:
    static constexpr int64_t PopUpMenuLevel = 101;

    explicit HSPopoverWindow(platform::Rect contentRect);
    int64_t level() const { return PopUpMenuLevel; }
    bool hasShadow() const { return true; }
    bool canBecomeKeyWindow() const override { return true; }
    bool canBecomeMainWindow() const override { return false; }
};
