/*
 * Shows a progress panel for the lifetime of one object. The constructor fills the panel, brings
 * it to the front and begins the modal session; the caller then runs checkpoint() between pieces
 * of work and asks isCancelled(), and the destructor ends the session and takes the window away.
 */
#include "importexport/QXProgressSession.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

QXProgressSession::QXProgressSession(const std::string& title, const std::string& imageName, const std::string& label,
                                     bool cancellable) {
    auto& cancel = m_panel.cancelButton();
    cancel.setState(platform::ControlStateValue::Off);
    cancel.setButtonType(platform::ButtonType::PushOnPushOff);
    cancel.setHidden(!cancellable);
    m_panel.labelTextField().setStringValue(label);
    auto& indicator = m_panel.progressIndicator();
    indicator.setIndeterminate(true);
    indicator.startAnimation();
    m_panel.imageView().setImage(platform::Image::named(imageName));
    m_panel.prepare();
    auto& window = *m_panel.window();
    window.setTitle(title);
    window.center();
    window.orderFront();
    m_session = platform::Application::shared().beginModalSessionForWindow(window);
}

QXProgressSession::~QXProgressSession() {
    m_panel.progressIndicator().stopAnimation();
    platform::Application::shared().endModalSession(m_session);
    m_panel.window()->orderOut();
}

void QXProgressSession::setLabel(const std::string& label) {
    m_panel.labelTextField().setStringValue(label);
}

bool QXProgressSession::checkpoint() {
    // Only the continue response gives true; a press of cancel is read separately through
    // isCancelled().
    return platform::Application::shared().runModalSession(m_session) == platform::ModalResponseContinue;
}

bool QXProgressSession::isCancelled() {
    // The button toggles, so a second press before this is read turns it off again.
    return m_panel.cancelButton().state() == platform::ControlStateValue::On;
}
