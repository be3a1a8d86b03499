#pragma once

#include "platform/ui/WindowController.h"

#include <memory>

namespace platform {
class Button;
class ImageView;
class ProgressIndicator;
class TextField;
} // namespace platform

// A panel with a label, a progress bar, an optional cancel button and an optional image; its users fill
// the controls, prepare() closes the gaps of the ones not in use.
class HSProgressPanel : public platform::WindowController {
public:
    HSProgressPanel();

    platform::Button& cancelButton();
    platform::ProgressIndicator& progressIndicator();
    platform::TextField& labelTextField();
    platform::ImageView& imageView();
    // A hidden cancel button gives its room to the bar; without an image the bar and the label start at
    // the image's left edge.
    void prepare();

protected:
    std::shared_ptr<platform::Window> makeWindow() override;

private:
    std::shared_ptr<platform::Button> m_cancelButton;
    std::shared_ptr<platform::ProgressIndicator> m_progressIndicator;
    std::shared_ptr<platform::TextField> m_labelTextField;
    std::shared_ptr<platform::ImageView> m_imageView;
};
