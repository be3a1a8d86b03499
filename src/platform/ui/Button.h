#pragma once

#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"

namespace platform {

// A push button, check box or radio button. A click highlights it while the mouse is down and inside,
// moves a stateful button to its next state and sends the action. Radio buttons of one superview that
// share an action behave as a group. A button whose key equivalent is Return ("\r") is its window's default.
class Button : public Control {
public:
    explicit Button(Rect frame = {}, std::string title = {});
    static std::shared_ptr<Button> checkboxWithTitle(std::string title, std::string action = {});
    static std::shared_ptr<Button> radioButtonWithTitle(std::string title, std::string action = {});
    static std::shared_ptr<Button> buttonWithTitle(std::string title, std::string action = {});

    ButtonCell& buttonCell() const { return static_cast<ButtonCell&>(cell()); }
    const std::string& title() const { return cell().title(); }
    void setTitle(std::string title);
    AttributedString attributedTitle() const { return buttonCell().attributedTitle(); }
    void setAttributedTitle(AttributedString title);
    void setButtonType(ButtonType type);
    ControlStateValue state() const { return cell().state(); }
    void setState(ControlStateValue state);
    bool allowsMixedState() const { return cell().allowsMixedState(); }
    void setAllowsMixedState(bool allows) { cell().setAllowsMixedState(allows); }
    const std::string& keyEquivalent() const { return buttonCell().keyEquivalent(); }
    void setKeyEquivalent(std::string key);
    void setImage(std::optional<Image> image);
    void highlight(bool highlighted);

    void performClick() override;
    // Assistive applications see a button named by its title and press it as a click does.
    bool accessibilityIsIgnored() override { return false; }
    std::string accessibilityRole() const override { return AccessibilityButtonRole; }
    AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    std::vector<std::string> accessibilityActionNames() override { return {AccessibilityPressAction}; }
    void accessibilityPerformAction(const std::string& action) override;
    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    bool performKeyEquivalent(const Event& event) override;

private:
    void turnOffRadioSiblings();
};

} // namespace platform
