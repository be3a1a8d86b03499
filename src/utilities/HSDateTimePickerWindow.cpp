#include "utilities/HSDateTimePickerWindow.h"

#include "platform/ui/SystemColors.h"

// The content starts at 200 x 100; the picker sizes it to the view it shows.
HSDateTimePickerWindow::HSDateTimePickerWindow() : Window({0, 0, 200, 100}, Borderless) {}

platform::Color HSDateTimePickerWindow::backgroundColor() const {
    return platform::systemColor::controlBackground();
}
