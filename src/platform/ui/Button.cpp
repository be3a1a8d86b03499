/*
 * Turns the ways of pressing a button into one click. A mouse press released inside, the space
 * key, a matching key equivalent and an accessibility press all end in performClick, which first
 * moves a stateful button to its next state and then sends the action. Title, type, state and
 * highlight are kept in the ButtonCell; the setters here that change the look pass the value on
 * and then ask for a redraw. Turning a radio button on also turns off the others of its group.
 */
#include "platform/ui/Button.h"

#include "platform/foundation/RunLoop.h"

#include "platform/ui/Window.h"

namespace platform {

Button::Button(Rect frame, std::string title) : Control(frame, std::make_shared<ButtonCell>(std::move(title))) {}

namespace {
// Type and title are in place before sizeToFit, since the size a ButtonCell asks for depends on
// both.
std::shared_ptr<Button> makeButton(std::string title, std::string action, ButtonType type) {
    auto button = std::make_shared<Button>(Rect{}, std::move(title));
    button->setButtonType(type);
    button->setAction(std::move(action));
    button->sizeToFit();
    return button;
}
} // namespace

std::shared_ptr<Button> Button::buttonWithTitle(std::string title, std::string action) {
    return makeButton(std::move(title), std::move(action), ButtonType::MomentaryPushIn);
}

std::shared_ptr<Button> Button::checkboxWithTitle(std::string title, std::string action) {
    return makeButton(std::move(title), std::move(action), ButtonType::Switch);
}

std::shared_ptr<Button> Button::radioButtonWithTitle(std::string title, std::string action) {
    return makeButton(std::move(title), std::move(action), ButtonType::Radio);
}

void Button::setTitle(std::string title) {
    // With an attributed title present the same characters are still set again, because a plain
    // title has to replace the attributed one.
    if (title == cell().title() && !buttonCell().hasAttributedTitle())
        return;
    buttonCell().setTitle(std::move(title));
    setNeedsDisplay(true);
}

void Button::setAttributedTitle(AttributedString title) {
    buttonCell().setAttributedTitle(std::move(title));
    setNeedsDisplay(true);
}

void Button::setButtonType(ButtonType type) {
    buttonCell().setButtonType(type);
    setNeedsDisplay(true);
}

void Button::setState(ControlStateValue state) {
    if (state == cell().state())
        return;
    cell().setState(state);
    // The walk over the group ends by itself: siblings are set to Off, so their own setState does
    // not reach this branch. With A on and B clicked, B turns on and A is set to Off.
    if (buttonCell().buttonType() == ButtonType::Radio && cell().state() == ControlStateValue::On)
        turnOffRadioSiblings();
    setNeedsDisplay(true);
}

void Button::setKeyEquivalent(std::string key) {
    buttonCell().setKeyEquivalent(std::move(key));
}

void Button::setImage(std::optional<Image> image) {
    cell().setImage(std::move(image));
    setNeedsDisplay(true);
}

void Button::highlight(bool highlighted) {
    if (highlighted == cell().isHighlighted())
        return;
    cell().setHighlighted(highlighted);
    setNeedsDisplay(true);
}

// The group is found anew at each call from the superview's direct subviews. Actions are compared
// as strings, so radio buttons that all have an empty action also form one group.
void Button::turnOffRadioSiblings() {
    if (!superview())
        return;
    for (auto& view : superview()->subviews()) {
        auto* other = dynamic_cast<Button*>(view.get());
        if (other && other != this && other->buttonCell().buttonType() == ButtonType::Radio &&
            other->action() == action())
            other->setState(ControlStateValue::Off);
    }
}

AccessibilityValue Button::accessibilityAttributeValue(const std::string& attribute) {
    if (attribute == AccessibilityTitleAttribute)
        return title();
    if (attribute == AccessibilityEnabledAttribute)
        return isEnabled();
    return Control::accessibilityAttributeValue(attribute);
}

// The click runs a moment later, once the press has been answered: what it does may close the window, and with
// it the accessible elements still answering the press.
void Button::accessibilityPerformAction(const std::string& action) {
    if (action != AccessibilityPressAction || !isEnabled())
        return;
    // Held weakly, so a button destroyed during the 0.05 seconds makes the pending click do
    // nothing. Whether it is enabled is asked again when the click runs, as that may have changed
    // meanwhile.
    std::weak_ptr<View> self = weak_from_this();
    RunLoop::main().performAfterDelay(
        nullptr,
        [self] {
            if (auto button = std::static_pointer_cast<Button>(self.lock()); button && button->isEnabled())
                button->performClick();
        },
        0.05);
}

// The state changes before the action is sent, so the receiver reads the new one. A radio button
// already on keeps its state but still sends its action.
void Button::performClick() {
    if (!isEnabled())
        return;
    if (buttonCell().keepsState()) {
        // A radio button that is on stays on.
        if (buttonCell().buttonType() == ButtonType::Radio)
            setState(ControlStateValue::On);
        else
            setState(cell().nextState());
    }
    sendAction();
}

void Button::mouseDown(const Event& event) {
    if (!isEnabled())
        return;
    bool inside = trackMouse(event, [this](bool in, Point) { highlight(in); });
    // The highlight is taken off before the click, so the action does not run with the button
    // still drawn as pressed.
    highlight(false);
    if (inside)
        performClick();
}

void Button::keyDown(const Event& event) {
    // The space key is used up here even when the button is disabled; performClick then does
    // nothing.
    if (event.characters() == " ") {
        performClick();
        return;
    }
    Control::keyDown(event);
}

bool Button::performKeyEquivalent(const Event& event) {
    const std::string& key = keyEquivalent();
    if (key.empty() || !isEnabled() || isHiddenOrHasHiddenAncestor())
        return false;
    // The modifiers must match exactly: a button wanting Command alone does not answer Command
    // with Shift. Only the four keys named below are taken from the event, so a state such as Caps
    // Lock does not prevent a match.
    uint64_t wanted = buttonCell().keyEquivalentModifierMask() & DeviceIndependentModifierFlagsMask;
    uint64_t have = event.modifierFlags() & (ShiftKeyMask | ControlKeyMask | AlternateKeyMask | CommandKeyMask);
    if (event.charactersIgnoringModifiers() != key || wanted != have)
        return false;
    performClick();
    return true;
}

} // namespace platform
