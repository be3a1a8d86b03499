#include "utilities/HSHyperlinkPanel.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cctype>

using namespace platform;

namespace {
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
} // namespace

HSHyperlinkPanel::HSHyperlinkPanel() = default;

std::shared_ptr<Window> HSHyperlinkPanel::makeWindow() {
    auto panel = std::make_shared<Panel>(Rect{0, 0, 420, 150}, Window::Titled);
    panel->setTitle(localizedString("Hyperlink"));
    auto content = std::make_shared<View>();
    content->setFlipped(true);
    panel->setContentView(content);
    auto urlLabel = TextField::labelWithString(localizedString("Address:"));
    urlLabel->setFrame({20, 20, 80, 22});
    auto textLabel = TextField::labelWithString(localizedString("Label:"));
    textLabel->setFrame({20, 56, 80, 22});
    m_urlTextField = TextField::textFieldWithString("");
    m_urlTextField->setFrame({100, 20, 300, 22});
    m_labelTextField = TextField::textFieldWithString("");
    m_labelTextField->setFrame({100, 56, 300, 22});
    m_cancelButton = Button::buttonWithTitle(localizedString("Cancel"));
    m_cancelButton->setFrame({220, 100, 86, 28});
    m_cancelButton->setTag(CancelTag);
    m_okButton = Button::buttonWithTitle(localizedString("OK"));
    m_okButton->setFrame({314, 100, 86, 28});
    m_okButton->setTag(OKTag);
    m_okButton->setKeyEquivalent("\r");
    for (const auto& button : {m_cancelButton, m_okButton}) {
        Button* raw = button.get();
        button->setActionHandler("buttonAction:", [this, raw](UserInterfaceItem*) { buttonAction(*raw); });
        button->setAction("buttonAction:");
        button->setTarget(button);
    }
    for (const auto& view : std::initializer_list<std::shared_ptr<View>>{urlLabel, textLabel, m_urlTextField,
                                                                         m_labelTextField, m_cancelButton, m_okButton})
        content->addSubview(view);
    return panel;
}

Button& HSHyperlinkPanel::cancelButton() {
    window();
    return *m_cancelButton;
}

Button& HSHyperlinkPanel::okButton() {
    window();
    return *m_okButton;
}

TextField& HSHyperlinkPanel::labelTextField() {
    window();
    return *m_labelTextField;
}

TextField& HSHyperlinkPanel::urlTextField() {
    window();
    return *m_urlTextField;
}

bool HSHyperlinkPanel::isSafeLink(const std::string& text, std::string* reason) {
    auto refuse = [&](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (text.empty())
        return refuse("The address is empty.");
    if (text.size() > 2048)
        return refuse("The address is too long.");
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F)
            return refuse("The address contains spaces or control characters.");
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        return refuse("The address has no scheme (such as \"https:\").");
    const std::string scheme = lowercase(text.substr(0, colon));
    const std::string rest = text.substr(colon + 1);
    if (scheme == "http" || scheme == "https" || scheme == "ftp") {
        if (rest.rfind("//", 0) != 0)
            return refuse("The address has no host.");
        size_t end = rest.find_first_of("/?#", 2);
        std::string host = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        if (size_t at = host.rfind('@'); at != std::string::npos)
            host = host.substr(at + 1);
        if (host.empty() || host.front() == ':')
            return refuse("The address has no host.");
        return true;
    }
    if (scheme == "mailto") {
        size_t at = rest.find('@');
        if (at == std::string::npos || at == 0 || at + 1 >= rest.size())
            return refuse("The mail address is incomplete.");
        return true;
    }
    if (scheme == "file") {
        if (rest.rfind("///", 0) != 0 && rest.rfind("//localhost/", 0) != 0)
            return refuse("A file address must name an absolute path.");
        return true;
    }
    return refuse("Only http, https, ftp, mailto and file addresses can be linked.");
}

void HSHyperlinkPanel::buttonAction(Button& sender) {
    auto window = this->window();
    window->makeFirstResponder(&sender);
    if (sender.tag() == OKTag && !isSafeLink(linkString(), &m_refusal)) {
        // The panel stays up with the address selected for correction.
        window->makeFirstResponder(m_urlTextField.get());
        return;
    }
    m_refusal.clear();
    Application::shared().stopModalWithCode(sender.tag());
}

int64_t HSHyperlinkPanel::showModalHyperlinkPanelWithURL(const std::optional<std::string>& url) {
    auto window = this->window();
    window->center();
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(m_labelTextField.get());
    m_urlTextField->setStringValue(url ? *url : std::string());
    m_refusal.clear();
    int64_t code = Application::shared().runModalForWindow(*window);
    window->orderOut();
    // However the loop ended, an unsafe address never comes back confirmed.
    if (code == OKTag && !isSafeLink(linkString(), &m_refusal))
        return CancelTag;
    return code;
}

std::string HSHyperlinkPanel::label() {
    return labelTextField().stringValue();
}

std::optional<std::string> HSHyperlinkPanel::link() {
    std::string text = linkString();
    return isSafeLink(text) ? std::optional(text) : std::nullopt;
}

std::string HSHyperlinkPanel::linkString() {
    return urlTextField().stringValue();
}

void HSHyperlinkPanel::setLinkString(const std::string& text) {
    urlTextField().setStringValue(text);
}
