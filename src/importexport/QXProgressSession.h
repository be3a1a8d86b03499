#pragma once

#include "platform/ui/Application.h"
#include "utilities/HSProgressPanel.h"

#include <string>

// A progress panel shown for long work: label, animating bar and image, centred in front with a modal
// session begun for it; ended and closed when this goes away. With `cancellable` the cancel button keeps its
// state when pressed, which isCancelled() reads; otherwise the button is hidden.
class QXProgressSession {
public:
    // A progress panel titled for the work it shows.
    QXProgressSession(const std::string& title, const std::string& imageName, const std::string& label,
                      bool cancellable);
    ~QXProgressSession();
    QXProgressSession(const QXProgressSession&) = delete;
    QXProgressSession& operator=(const QXProgressSession&) = delete;

    void setLabel(const std::string& label);
    // Runs the session once; false when it was stopped or aborted.
    bool checkpoint();
    bool isCancelled();
    HSProgressPanel& panel() { return m_panel; }

private:
    HSProgressPanel m_panel;
    platform::Application::ModalSession* m_session = nullptr;
};
