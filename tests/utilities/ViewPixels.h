#pragma once

#include "platform/ControlGallery.h"
#include "platform/UITestSupport.h"

#include <memory>

namespace uitest {

// The view drawn alone on white in a flipped window content of its own size; pixel (x, y) is at the
// view's top-left plus (x, y).
inline std::shared_ptr<BitmapImageRep> paintView(const std::shared_ptr<View>& view,
                                                 const Color& background = Color::whiteColor()) {
    auto window = std::make_shared<Window>(Rect{{0, 0}, view->frame().size}, Window::Borderless);
    window->setBackgroundColor(background);
    auto content = std::make_shared<View>();
    content->setFlipped(true);
    window->setContentView(content);
    view->setFrameOrigin({0, 0});
    content->addSubview(view);
    window->display();
    auto bitmap = window->backingBitmap();
    view->removeFromSuperview();
    return bitmap;
}

// A fresh titled window (others closed) whose content view is flipped unless asked otherwise.
inline std::shared_ptr<Window> makeTestWindow(Rect frame, bool flipped = true) {
    closeAllWindows();
    auto window = std::make_shared<Window>(frame, Window::Titled);
    auto content = std::make_shared<View>();
    content->setFlipped(flipped);
    window->setContentView(content);
    return window;
}

// A flipped view that draws one cell over its bounds.
struct CellView : View {
    std::shared_ptr<Cell> cell;
    using View::View;
    bool isFlipped() const override { return true; }
    void drawRect(const Rect&) override { cell->drawWithFrame(bounds(), *this); }
};

inline std::shared_ptr<BitmapImageRep> paintCell(std::shared_ptr<Cell> cell, Size size,
                                                 const Color& background = Color::whiteColor()) {
    auto view = std::make_shared<CellView>(Rect{{0, 0}, size});
    view->cell = std::move(cell);
    return paintView(view, background);
}

} // namespace uitest
