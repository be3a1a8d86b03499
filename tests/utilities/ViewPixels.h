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

} // namespace uitest
