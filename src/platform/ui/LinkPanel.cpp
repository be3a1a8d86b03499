/*
 * Hands out one floating panel with an address field and two buttons. The first sharedLinkPanel()
 * call constructs it and then runs build(), which creates the field that linkTarget() and
 * setLinkTarget() dereference, so neither may be called on a panel that was not built. The buttons
 * carry action names alone, so a receiver has to ask the panel for the address.
 */
#include "platform/ui/LinkPanel.h"

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

namespace platform {

namespace {

std::shared_ptr<LinkPanel>& linkPanelSharedInstance() {
    // Never destroyed: receivers may ask it while the program ends.
    static auto* panel = new std::shared_ptr<LinkPanel>;
    return *panel;
}

} // namespace

LinkPanel& LinkPanel::sharedLinkPanel() {
    auto& panel = linkPanelSharedInstance();
    if (!panel) {
        panel = std::make_shared<LinkPanel>();
        panel->build();
    }
    return *panel;
}

LinkPanel::LinkPanel() : Panel({0, 0, 360, 84}, Titled | Closable | UtilityWindow) {
    setTitle("Link");
    setFloatingPanel(true);
    setWorksWhenModal(true);
}

void LinkPanel::build() {
    auto& content = *contentView();
    auto label = TextField::labelWithString("Address");
    label->setFrame({12, 51, 64, 18});
    content.addSubview(label);
    m_targetField = TextField::textFieldWithString("");
    m_targetField->setFrame({80, 48, 268, 22});
    content.addSubview(m_targetField);
    // Without a target the actions go along the chain of the window being edited.
    auto remove = Button::buttonWithTitle("Remove Link", RemoveLinkAction);
    remove->setFrame({80, 10, 130, 26});
    content.addSubview(remove);
    auto apply = Button::buttonWithTitle("Apply Link", SetLinkAction);
    apply->setFrame({218, 10, 130, 26});
    content.addSubview(apply);
}

std::string LinkPanel::linkTarget() const {
    std::string target = m_targetField->stringValue();
    const auto first = target.find_first_not_of(" \t\r\n");
    // A field that is empty or all white space has no first character to start from and gives an
    // empty string.
    if (first == std::string::npos)
        return {};
    // For "  a b " first is 2 and the last kept position is 4, so the length is 4 - 2 + 1 = 3 and
    // the inner space stays.
    return target.substr(first, target.find_last_not_of(" \t\r\n") - first + 1);
}

void LinkPanel::setLinkTarget(const std::string& target) {
    m_targetField->setStringValue(target);
}

} // namespace platform
