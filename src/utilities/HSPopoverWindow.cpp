#include "utilities/HSPopoverWindow.h"

using namespace platform;

HSPopoverWindow::HSPopoverWindow(Rect contentRect) : Window(contentRect, Borderless) {
    setBackgroundColor(Color::clearColor());
    setAcceptsMouseMovedEvents(true);
}
