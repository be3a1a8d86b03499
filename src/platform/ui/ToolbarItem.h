#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/UserInterfaceItem.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class Responder;
class Toolbar;
class View;

// One item of a window's toolbar: an identifier, labels, an image and an action sent to a target (none
// means the responder chain). Autovalidating items are enabled as their target's validation says.
class ToolbarItem : public UserInterfaceItem {
public:
    explicit ToolbarItem(std::string itemIdentifier) : m_identifier(std::move(itemIdentifier)) {}

    const std::string& itemIdentifier() const { return m_identifier; }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }
    const std::string& paletteLabel() const { return m_paletteLabel.empty() ? m_label : m_paletteLabel; }
    void setPaletteLabel(std::string label) { m_paletteLabel = std::move(label); }
    const std::string& toolTip() const { return m_toolTip; }
    void setToolTip(std::string toolTip) { m_toolTip = std::move(toolTip); }
    const std::optional<Image>& image() const { return m_image; }
    void setImage(std::optional<Image> image) { m_image = std::move(image); }
    // The desktop icon a native toolbar shows for the item (an icon-theme name); empty: the image or the label.
    const std::string& iconName() const { return m_iconName; }
    void setIconName(std::string name) { m_iconName = std::move(name); }

    const std::string& action() const override { return m_action; }
    void setAction(std::string action) { m_action = std::move(action); }
    int64_t tag() const override { return m_tag; }
    void setTag(int64_t tag) { m_tag = tag; }
    std::shared_ptr<Responder> target() const { return m_target.lock(); }
    void setTarget(std::weak_ptr<Responder> target) { m_target = std::move(target); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool autovalidates() const { return m_autovalidates; }
    void setAutovalidates(bool autovalidates) { m_autovalidates = autovalidates; }

    // A view shown in place of the image and clicked by itself (a search field, a pop-up button).
    const std::shared_ptr<View>& view() const { return m_view; }
    void setView(std::shared_ptr<View> view) { m_view = std::move(view); }
    // Enables the item as validation says (when it autovalidates).
    virtual void validate();
    // The toolbar holding the item (not owned); set while it is in one.
    Toolbar* toolbar() const { return m_toolbar; }
    void setToolbar(Toolbar* toolbar) { m_toolbar = toolbar; }

private:
    std::string m_identifier, m_label, m_paletteLabel, m_toolTip, m_action, m_iconName;
    std::optional<Image> m_image;
    std::shared_ptr<View> m_view;
    int64_t m_tag = 0;
    std::weak_ptr<Responder> m_target;
    bool m_enabled = true;
    bool m_autovalidates = true;
    Toolbar* m_toolbar = nullptr;
};

} // namespace platform
