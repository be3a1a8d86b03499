#pragma once

#include "platform/text/AttributedString.h"
#include "platform/ui/Button.h"

#include <string>

// A button shown as a blue underlined hyperlink; a click sends its action, or, without a target for it,
// opens its address in the default handler. The address is kept as the alternate title.
class NCLinkButton : public platform::Button {
public:
    using Button::Button;

    void setURL(const std::string& url);
    std::string getURL() const { return buttonCell().alternateTitle(); }
    void setTitle(std::string title);
    void setAlternateTitle(std::string title);
    // The title with the link, blue and underlined over its whole length.
    const platform::AttributedString& attributedTitle() const { return m_attributedTitle; }
    void updateContents();

    void resetCursorRects() override;
    void setEnabled(bool enabled);
    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event&) override {}
    // A programmatic click: ignored while disabled.
    bool sendAction(const std::string& action, platform::Responder* target);
    void drawRect(const platform::Rect& rect) override;

private:
    platform::AttributedString m_attributedTitle;
};
