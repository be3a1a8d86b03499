#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/UserInterfaceItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Menu;
class Responder;

// The state a menu item or button shows.
enum class ControlStateValue : int { Mixed = -1, Off = 0, On = 1 };

// One entry of a menu: a title (plain, or attributed text), an action name sent to a target (none
// means the responder chain), a tag, a represented object, a state, and an optional submenu. Separators
// are items of their own kind. An item belongs to at most one menu.
class MenuItem : public UserInterfaceItem {
public:
    MenuItem() = default;
    explicit MenuItem(std::string title, std::string action = {});
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;
    ~MenuItem() override;

    static std::shared_ptr<MenuItem> separatorItem();
    bool isSeparatorItem() const { return m_separator; }

    // The text of the title, plain or attributed.
    const std::string& title() const { return m_title; }
    // Makes the title plain again.
    void setTitle(std::string title);
    // None for a plain title.
    const std::optional<AttributedString>& attributedTitle() const { return m_attributedTitle; }
    void setAttributedTitle(AttributedString title);
    // The title set in one font.
    void setAttributedTitle(const std::string& title, const Font& font);
    // The font of the attributed title's first character; none for a plain or empty title or a first
    // character without a font.
    std::optional<Font> attributedTitleFont() const;

    const std::string& action() const override { return m_action; }
    void setAction(std::string action) { m_action = std::move(action); }
    std::shared_ptr<Responder> target() const { return m_target.lock(); }
    void setTarget(std::weak_ptr<Responder> target) { m_target = std::move(target); }

    int64_t tag() const override { return m_tag; }
    void setTag(int64_t tag) { m_tag = tag; }
    const PropertyValue& representedObject() const { return m_representedObject; }
    void setRepresentedObject(PropertyValue object) { m_representedObject = std::move(object); }
    ControlStateValue state() const { return m_state; }
    void setState(ControlStateValue state) { m_state = state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const std::optional<Image>& image() const { return m_image; }
    void setImage(std::optional<Image> image) { m_image = std::move(image); }

    // The key that chooses the item with the command key (or the mask's modifiers) held; lower case.
    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string key) { m_keyEquivalent = std::move(key); }
    uint64_t keyEquivalentModifierMask() const { return m_keyEquivalentModifierMask; }
    void setKeyEquivalentModifierMask(uint64_t mask) { m_keyEquivalentModifierMask = mask; }

    const std::shared_ptr<Menu>& submenu() const { return m_submenu; }
    bool hasSubmenu() const { return m_submenu != nullptr; }
    void setSubmenu(std::shared_ptr<Menu> submenu);

    // The menu that holds the item; null when it is in none.
    Menu* menu() const { return m_menu; }

    // A copy that is in no menu; a submenu is copied with it. The target stays shared.
    std::shared_ptr<MenuItem> copy() const;

private:
    friend class Menu;

    std::string m_title;
    std::optional<AttributedString> m_attributedTitle;
    std::string m_action;
    std::weak_ptr<Responder> m_target;
    int64_t m_tag = 0;
    PropertyValue m_representedObject;
    ControlStateValue m_state = ControlStateValue::Off;
    bool m_enabled = true;
    bool m_separator = false;
    std::shared_ptr<Menu> m_submenu;
    std::optional<Image> m_image;
    std::string m_keyEquivalent;
    uint64_t m_keyEquivalentModifierMask = 1 << 20; // the command key
    Menu* m_menu = nullptr; // set and cleared by the holding menu
};

} // namespace platform
