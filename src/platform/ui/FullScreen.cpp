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

// Windows whose full screen leaves out their bars.
std::vector<std::weak_ptr<const Window>>& barlessWindows() {
    static std::vector<std::weak_ptr<const Window>> windows;
    std::erase_if(windows, [](const auto& window) { return window.expired(); });
    return windows;
}

bool barsHidden(const Window& window) {
    const auto& windows = barlessWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [&window](const auto& entry) { return entry.lock().get() == &window; });
}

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
            handler()(window, true, barsHidden(window));
        window.setFrame(Screen::mainScreen().frame());
        return;
    }
    const Rect before = found->frameBefore;
    windows.erase(found);
    // The frame first: the window system then brings the window back at it as it leaves full screen.
    window.setFrame(before);
    if (handler())
        handler()(window, false, false);
}

void setFullScreenBarsHidden(Window& window, bool hidden) {
    if (barsHidden(window) == hidden)
        return;
    auto& windows = barlessWindows();
    if (hidden)
        windows.push_back(window.weak_from_this());
    else
        std::erase_if(windows, [&window](const auto& entry) { return entry.lock().get() == &window; });
    if (isFullScreen(window) && handler())
        handler()(window, true, hidden);
}

} // namespace platform
