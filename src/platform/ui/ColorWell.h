#pragma once

#include "platform/ui/Control.h"

namespace platform {

inline constexpr const char* ColorWellDidActivateNotification = "ColorWellDidActivateNotification";

// A swatch of a colour. A click, or Space or Return while it has the keyboard, activates it (one active well at a
// time, announced so that a colour panel can follow it) and brings up the colour panel; a second one deactivates it.
// Colours the user picks arrive through takeColorFromUser, which sends the action.
class ColorWell : public Control {
public:
    explicit ColorWell(Rect frame = {});
    ~ColorWell() override;

    const Color& color() const { return m_color; }
    void setColor(const Color& color);
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered);
    bool isActive() const { return m_active; }
    void activate(bool exclusive);
    void deactivate();
    static ColorWell* activeWell();
    // A colour chosen by the user (from a colour panel or a drop): set and sent.
    void takeColorFromUser(const Color& color);

    // What a click does.
    void performClick() override;

    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void drawRect(const Rect& dirtyRect) override;

private:
    Color m_color = Color::whiteColor();
    bool m_bordered = true;
    bool m_active = false;
};

} // namespace platform
