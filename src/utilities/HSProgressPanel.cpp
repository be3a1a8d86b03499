#include "utilities/HSProgressPanel.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"

using namespace platform;

HSProgressPanel::HSProgressPanel() = default;

std::shared_ptr<Window> HSProgressPanel::makeWindow() {
    auto panel = std::make_shared<Panel>(Rect{0, 0, 420, 100}, Window::Titled);
    auto content = std::make_shared<View>();
    content->setFlipped(true);
    panel->setContentView(content);
    m_imageView = std::make_shared<ImageView>(Rect{20, 20, 48, 48});
    m_labelTextField = TextField::labelWithString("");
    m_labelTextField->setFrame({80, 20, 320, 20});
    m_progressIndicator = std::make_shared<ProgressIndicator>(Rect{80, 50, 220, 20});
    m_cancelButton = Button::buttonWithTitle(localizedString("Cancel"));
    m_cancelButton->setFrame({310, 46, 90, 28});
    content->addSubview(m_imageView);
    content->addSubview(m_labelTextField);
    content->addSubview(m_progressIndicator);
    content->addSubview(m_cancelButton);
    return panel;
}

Button& HSProgressPanel::cancelButton() {
    window();
    return *m_cancelButton;
}

ProgressIndicator& HSProgressPanel::progressIndicator() {
    window();
    return *m_progressIndicator;
}

TextField& HSProgressPanel::labelTextField() {
    window();
    return *m_labelTextField;
}

ImageView& HSProgressPanel::imageView() {
    window();
    return *m_imageView;
}

void HSProgressPanel::prepare() {
    window();
    if (m_cancelButton->isHidden()) {
        Rect bar = m_progressIndicator->frame();
        bar.size.width += m_cancelButton->frame().maxX() - bar.maxX();
        m_progressIndicator->setFrame(bar);
    }
    if (!m_imageView->image()) {
        double left = m_imageView->frame().minX();
        for (View* view : {static_cast<View*>(m_progressIndicator.get()), static_cast<View*>(m_labelTextField.get())}) {
            Rect frame = view->frame();
            view->setFrame({left, frame.minY(), frame.width() + frame.minX() - left, frame.height()});
        }
    }
}
