#include "utilities/HSBorderlessWindow.h"

using namespace platform;

HSBorderlessWindow::HSBorderlessWindow(Rect contentRect, uint64_t) : Window(contentRect, Borderless) {
    setBackgroundColor(Color::clearColor());
}
