#include "utilities/NCLinkButton.h"

#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "utilities/QXReferenceOpener.h"

using namespace platform;

void NCLinkButton::setURL(const std::string& url) {
    setAlternateTitle(url);
}

void NCLinkButton::setTitle(std::string title) {
    Button::setTitle(std::move(title));
    updateContents();
}

void NCLinkButton::setAlternateTitle(std::string title) {
    buttonCell().setAlternateTitle(std::move(title));
    updateContents();
}

void NCLinkButton::updateContents() {
    TextAttributes attributes;
    attributes.font = fontDescriptorForFont(font());
    attributes.link = TextLink{getURL(), true};
    attributes.foregroundColor = Color::rgb(0, 0, 1);
    attributes.underlineStyle = 1;
    m_attributedTitle = AttributedString(title(), attributes);
    setNeedsDisplay(true);
}

void NCLinkButton::resetCursorRects() {
    discardCursorRects();
    if (isEnabled())
        addCursorRect(bounds(), Cursor::pointingHandCursor());
}

void NCLinkButton::setEnabled(bool enabled) {
    Button::setEnabled(enabled);
    resetCursorRects();
}

void NCLinkButton::mouseDown(const Event&) {
    if (!isEnabled())
        return;
    Responder* target = this->target().get();
    if (!action().empty() && target && target->respondsToAction(action()))
        Application::shared().sendAction(action(), target, this);
    else
        QXReferenceOpener::openURL(getURL());
}

bool NCLinkButton::sendAction(const std::string& action, Responder* target) {
    if (!isEnabled())
        return false;
    Event down = Event::mouseEvent(EventType::LeftMouseDown, {0, 0}, 0, 0, nullptr, 1);
    Event up = Event::mouseEvent(EventType::LeftMouseUp, {0, 0}, 0, 0, nullptr, 1);
    mouseDown(down);
    mouseUp(up);
    return Control::sendAction(action, target);
}

void NCLinkButton::drawRect(const Rect&) {
    drawAttributedStringInRect(m_attributedTitle, bounds());
}
