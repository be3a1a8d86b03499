#include "utilities/QXApplicationExtensions.h"

#include "platform/ui/Application.h"

void makeKeyChildWindow(platform::Window& window) {
    platform::Application::shared().setKeyChildWindow(&window);
}

bool isKeyChildWindow(const platform::Window& window) {
    return platform::Application::shared().keyChildWindow() == &window;
}
