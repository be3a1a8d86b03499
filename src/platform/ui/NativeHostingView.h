#pragma once

#include "platform/ui/View.h"

namespace platform {

class NativeView;

// A view whose content is a widget of the windowing system laid over the view's place in its window. The window
// places it after every paint (layout, scrolling and resizing all repaint), over the part of the view its
// ancestors show, and takes it away when the view or an ancestor is hidden or the view leaves the window.
// Without a native widget (the headless backend) the view is an ordinary view.
class NativeHostingView : public View {
public:
    using View::View;
    ~NativeHostingView() override;

    // Puts the native widget where the view is now.
    void placeNativeView();
    // Puts the native widgets of every such view in the window where their views are; the window calls it
    // after painting.
    static void placeNativeViewsOfWindow(Window& window);

    void viewWillMoveToWindow(Window* window) override;
    void viewDidMoveToWindow() override;

protected:
    // The hosted widget; null when there is none (yet).
    virtual NativeView* nativeView() const = 0;
};

} // namespace platform
