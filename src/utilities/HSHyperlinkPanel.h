#pragma once

#include "platform/ui/WindowController.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class TextField;
} // namespace platform

// A modal panel in which the user types a link address and a label. OK (tag 1) ends it only for an
// address that is safe to open: an absolute http, https or ftp address with a host, a mailto address
// or a file address with an absolute path, without spaces or control characters.
class HSHyperlinkPanel : public platform::WindowController {
public:
    static constexpr int64_t OKTag = 1;
    static constexpr int64_t CancelTag = 0;

    HSHyperlinkPanel();

    platform::Button& cancelButton();
    platform::Button& okButton();
    platform::TextField& labelTextField();
    platform::TextField& urlTextField();

    // Shows the address (or an empty field), runs modally and answers the ending button's tag.
    int64_t showModalHyperlinkPanelWithURL(const std::optional<std::string>& url);
    int64_t showModalHyperlinkPanel() { return showModalHyperlinkPanelWithURL(std::nullopt); }
    // The buttons' action: ends the panel with the button's tag (OK only for a safe address).
    void buttonAction(platform::Button& sender);

    std::string label();
    // The address of the field's text when it is safe to open; none otherwise.
    std::optional<std::string> link();
    std::string linkString();
    void setLinkString(const std::string& text);
    // Why the last OK was refused; empty when it was not.
    const std::string& refusal() const { return m_refusal; }

    // Whether a typed address is one the panel accepts; `reason` says why not.
    static bool isSafeLink(const std::string& text, std::string* reason = nullptr);

    void updateUI() {}
    void textAction() {}

protected:
    std::shared_ptr<platform::Window> makeWindow() override;

private:
    std::shared_ptr<platform::Button> m_cancelButton, m_okButton;
    std::shared_ptr<platform::TextField> m_labelTextField, m_urlTextField;
    std::string m_refusal;
};
