#include "utilities/HSControlsFrameBox.h"

#include "platform/ui/Control.h"

using namespace platform;

void HSControlsFrameBox::setEnabled(bool enabled) {
    m_enabled = enabled;
    setEnabled(enabled, subviews());
}

void HSControlsFrameBox::setEnabled(bool enabled, const std::vector<std::shared_ptr<View>>& views) {
    for (const auto& view : views) {
        if (auto* control = dynamic_cast<Control*>(view.get()))
            control->setEnabled(enabled);
        else if (auto* box = dynamic_cast<HSControlsFrameBox*>(view.get()))
            box->m_enabled = enabled;
        setEnabled(enabled, view->subviews());
    }
}

View* HSControlsFrameBox::hitTest(Point point) {
    if (!m_enabled)
        return frame().contains(point) && !isHidden() ? this : nullptr;
    return View::hitTest(point);
}
