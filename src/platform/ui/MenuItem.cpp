/*
 * Builds, retitles and copies menu entries. An attributed title is held twice, as plain text in
 * m_title and styled in m_attributedTitle, and the setters change both together so that title()
 * agrees with what is styled.
 */
#include "platform/ui/MenuItem.h"

#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/ui/Menu.h"

namespace platform {

MenuItem::MenuItem(std::string title, std::string action) : m_title(std::move(title)), m_action(std::move(action)) {}

MenuItem::~MenuItem() = default;

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
    auto item = std::make_shared<MenuItem>();
    item->m_separator = true;
    item->m_enabled = false;
    return item;
}

void MenuItem::setTitle(std::string title) {
    m_title = std::move(title);
    m_attributedTitle.reset();
}

void MenuItem::setAttributedTitle(AttributedString title) {
    m_title = title.string();
    m_attributedTitle = std::move(title);
}

// The font goes in as a descriptor over the text, which attributedTitleFont() turns back into a
// Font.
void MenuItem::setAttributedTitle(const std::string& title, const Font& font) {
    TextAttributes attributes;
    attributes.font = fontDescriptorForFont(font);
    setAttributedTitle(AttributedString(title, attributes));
}

std::optional<Font> MenuItem::attributedTitleFont() const {
    // Index 0 is read below, so an empty text has to leave here.
    if (!m_attributedTitle || m_attributedTitle->empty())
        return std::nullopt;
    const std::optional<FontDescriptor>& descriptor = m_attributedTitle->attributesAtIndex(0).font;
    if (!descriptor)
        return std::nullopt;
    return fontForDescriptor(*descriptor);
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu) {
    m_submenu = std::move(submenu);
}

// The class can't be copy-constructed, so a new field has to be added here by hand. m_menu stays
// null on purpose: only a holding menu sets it.
std::shared_ptr<MenuItem> MenuItem::copy() const {
    auto item = std::make_shared<MenuItem>(m_title, m_action);
    item->m_attributedTitle = m_attributedTitle;
    item->m_target = m_target;
    item->m_tag = m_tag;
    item->m_representedObject = m_representedObject;
    item->m_state = m_state;
    item->m_enabled = m_enabled;
    item->m_separator = m_separator;
    item->m_image = m_image;
    item->m_keyEquivalent = m_keyEquivalent;
    item->m_keyEquivalentModifierMask = m_keyEquivalentModifierMask;
    if (m_submenu)
        item->m_submenu = m_submenu->copy();
    return item;
}

} // namespace platform
