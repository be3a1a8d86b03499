/*
 * Keeps native widgets over the visible part of their views. Views join a shared list on arriving
 * in a window and leave it before moving out or when destroyed; the window walks that list to have
 * its views place their widgets again.
 */
#include "platform/ui/NativeHostingView.h"

#include "platform/ui/Backend.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// The hosting views that are in a window (main thread only); kept to the end of the process, past the views.
std::vector<NativeHostingView*>& viewsInWindows() {
    static auto* views = new std::vector<NativeHostingView*>;
    return *views;
}

} // namespace

NativeHostingView::~NativeHostingView() {
    // Only the list entry is dropped: nativeView() is pure virtual here, and the derived part is
    // already gone.
    std::erase(viewsInWindows(), this);
}

void NativeHostingView::placeNativeView() {
    NativeView* native = nativeView();
    if (!native)
        return;
    Window* host = window();
    const Rect shown = host ? convertRectToView(visibleRect(), nullptr) : Rect();
    if (!host || !host->isVisible() || isHiddenOrHasHiddenAncestor() || shown.isEmpty()) {
        native->place(host ? host->nativeWindow() : nullptr, {}, false);
        return;
    }
    // The y axis is flipped for the widget: in a window 600 high, a part from y 100 to 250 is
    // placed at 600 - 250 = 350.
    const double height = host->frame().height();
    native->place(host->nativeWindow(), {shown.minX(), height - shown.maxY(), shown.width(), shown.height()}, true);
}

void NativeHostingView::placeNativeViewsOfWindow(Window& window) {
    // Walks a copy, so a change to the list while placing can't invalidate the loop.
    for (NativeHostingView* view : std::vector(viewsInWindows()))
        if (view->window() == &window)
            view->placeNativeView();
}

void NativeHostingView::viewWillMoveToWindow(Window* window) {
    if (!this->window() || this->window() == window)
        return;
    std::erase(viewsInWindows(), this);
    if (NativeView* native = nativeView())
        native->place(nullptr, {}, false);
}

void NativeHostingView::viewDidMoveToWindow() {
    auto& views = viewsInWindows();
    if (window() && std::find(views.begin(), views.end(), this) == views.end())
        views.push_back(this);
}

} // namespace platform
