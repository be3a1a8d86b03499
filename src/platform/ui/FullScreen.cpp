#include "platform/ui/FullScreen.h"

#include "platform/graphics/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

namespace {

struct FullScreenWindow {
    std::weak_ptr<const Window> window;
    Rect frameBefore;
};

std::vector<FullScreenWindow>& fullScreenWindows() {
    static std::vector<FullScreenWindow> windows;
    // Windows that are gone leave no entry behind.
    std::erase_if(windows, [](const FullScreenWindow& entry) { return entry.window.expired(); });
    return windows;
}

FullScreenHandler& handler() {
    static FullScreenHandler installed = nullptr;
    return installed;
}

} // namespace

void setFullScreenHandler(FullScreenHandler installed) {
    handler() = installed;
}

bool isFullScreen(const Window& window) {
    const auto& windows = fullScreenWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [&window](const FullScreenWindow& entry) { return entry.window.lock().get() == &window; });
}

void toggleFullScreen(Window& window) {
    auto& windows = fullScreenWindows();
    auto found = std::find_if(windows.begin(), windows.end(), [&window](const FullScreenWindow& entry) {
        return entry.window.lock().get() == &window;
    });
    if (found == windows.end()) {
        windows.push_back({window.weak_from_this(), window.frame()});
        if (handler())
            handler()(window, true);
        window.setFrame(Screen::mainScreen().frame());
        return;
    }
    const Rect before = found->frameBefore;
    windows.erase(found);
    // The frame first: the window system then brings the window back at it as it leaves full screen.
    window.setFrame(before);
    if (handler())
        handler()(window, false);
}

} // namespace platform
