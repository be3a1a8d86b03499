#include "platform/graphics/Screen.h"

namespace platform {

namespace {
std::vector<Screen>& list() {
    static std::vector<Screen> screens{Screen::headless()};
    return screens;
}
} // namespace

Screen Screen::headless() {
    return Screen({0, 0, 1920, 1080}, {0, 0, 1920, 1055}, 1);
}

Screen Screen::mainScreen() {
    return list().empty() ? headless() : list().front();
}

std::vector<Screen> Screen::screens() {
    return list();
}

void Screen::setScreens(std::vector<Screen> screens) {
    list() = std::move(screens);
}

} // namespace platform
