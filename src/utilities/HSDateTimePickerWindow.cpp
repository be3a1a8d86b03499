#include "utilities/HSDateTimePickerWindow.h"

// The content starts at 200 x 100; the picker sizes it to the view it shows.
HSDateTimePickerWindow::HSDateTimePickerWindow() : Window({0, 0, 200, 100}, Borderless) {
    // The control light highlight colour.
    setBackgroundColor(platform::Color::whiteColor());
}
