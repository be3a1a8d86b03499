#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/Panel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Button;

enum class AlertStyle { Warning, Informational, Critical };

// A message with up to several buttons, shown in a panel of our own controls: modally (runModal) or as a
// sheet. The first button answers AlertFirstButtonReturn, the next one more, and so on; the first is the
// default (Return) and a button titled "Cancel" answers Escape. A scripted modal responder answers in
// place of a person; Alert::alertOfWindow gives it the alert behind the panel it is shown.
class Alert : public std::enable_shared_from_this<Alert> {
public:
    Alert();
    ~Alert();
    static std::shared_ptr<Alert> alertWithError(const Error& error);
    static Alert* alertOfWindow(const Window& window);

    const std::string& messageText() const { return m_message; }
    void setMessageText(std::string text) { m_message = std::move(text); }
    const std::string& informativeText() const { return m_informative; }
    void setInformativeText(std::string text) { m_informative = std::move(text); }
    AlertStyle alertStyle() const { return m_style; }
    void setAlertStyle(AlertStyle style) { m_style = style; }
    // Adds a button at the right end of the row; the first is the default.
    std::shared_ptr<Button> addButtonWithTitle(std::string title);
    const std::vector<std::shared_ptr<Button>>& buttons() const { return m_buttons; }
    bool showsSuppressionButton() const { return m_showsSuppression; }
    void setShowsSuppressionButton(bool shows) { m_showsSuppression = shows; }
    // The check box under the text ("Do not show this message again").
    const std::shared_ptr<Button>& suppressionButton();

    // The panel, laid out for the current texts and buttons.
    std::shared_ptr<Panel> window();
    void layout();

    int64_t runModal();
    void beginSheetModalForWindow(Window& window, std::function<void(int64_t)> completion);

private:
    class AlertPanel;
    void buttonPressed(int64_t code);

    std::string m_message, m_informative;
    AlertStyle m_style = AlertStyle::Warning;
    std::vector<std::shared_ptr<Button>> m_buttons;
    std::shared_ptr<Button> m_suppression;
    bool m_showsSuppression = false;
    std::shared_ptr<Panel> m_panel;
    std::shared_ptr<Responder> m_receiver;
    Window* m_sheetParent = nullptr;
};

} // namespace platform
