#pragma once

#include "platform/ui/Window.h"

// The borderless child window that shows the date-time picker under a date field. It never becomes key
// or main, so the field keeps the keyboard.
class HSDateTimePickerWindow : public platform::Window {
public:
    HSDateTimePickerWindow();

    static constexpr int64_t level = 101;
    bool hasShadow() const { return true; }
    bool canBecomeKeyWindow() const override { return false; }
    bool canBecomeMainWindow() const override { return false; }
    // The background of lists and text to edit, in the current appearance.
    platform::Color backgroundColor() const override;
};
