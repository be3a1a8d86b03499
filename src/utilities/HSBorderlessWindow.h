#pragma once

#include "platform/ui/Window.h"

// A borderless, transparent window that can become key, whatever style it is asked for.
class HSBorderlessWindow : public platform::Window {
public:
    HSBorderlessWindow(platform::Rect contentRect, uint64_t styleMask = Borderless);
    float alphaValue() const { return 1.0f; }
    bool isOpaque() const { return false; }
    bool canBecomeKeyWindow() const override { return true; }
};
