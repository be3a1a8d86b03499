#pragma once

#include "platform/ui/ToolbarItem.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class MenuItem;
class Responder;
} // namespace platform

// A toolbar item built from a strings table: for an identifier the table gives the caption, tool tip,
// image name and kind of control ("NSSegmentedControl", "NSPopUpButton", anything else a button) under
// the identifier followed by "Caption", "ToolTip", "Image", "ClassView", "Segments" and the per-segment
// "Caption_%li", "ToolTip_%li", "Image_%li".
class HSToolbarItem : public platform::ToolbarItem {
public:
    explicit HSToolbarItem(std::string identifier) : ToolbarItem(std::move(identifier)) {}

    static bool isModern();
    // Tests answer for the older toolbar style through this; none follows the system.
    static void setModernOverride(std::optional<bool> modern);
    static std::string sourceTableName();

    static std::shared_ptr<HSToolbarItem> qxToolbarItemWithIdentifier(const std::string& identifier);
    static std::shared_ptr<HSToolbarItem> qxToolbarItemWithIdentifier(const std::string& identifier,
                                                                      std::weak_ptr<platform::Responder> target,
                                                                      std::string action);
    static std::shared_ptr<platform::View> viewForItem(HSToolbarItem& item);

    static std::string captionForIdentifier(const std::string& identifier);
    static std::string toolTipForIdentifier(const std::string& identifier);
    static std::string classViewForIdentifier(const std::string& identifier);
    static std::optional<platform::Image> imageForIdentifier(const std::string& identifier);
    static std::optional<platform::Image> imageForName(const std::string& key);
    // Gives the item the image (and desktop icon) the table names under the key; nothing when it names none.
    static void setImageForName(platform::ToolbarItem& item, const std::string& key);

    platform::Size minSize() const { return m_minSize; }
    void setMinSize(platform::Size size) { m_minSize = size; }
    platform::Size maxSize() const { return m_maxSize; }
    void setMaxSize(platform::Size size) { m_maxSize = size; }

    // After the platform's validation, a button view is enabled as the action's target answers.
    void validate() override;
    // A menu item for the overflow menu and text-only mode, built once.
    std::shared_ptr<platform::MenuItem> menuFormRepresentation();
    void setMenuFormRepresentation(std::shared_ptr<platform::MenuItem> item) { m_menuForm = std::move(item); }

private:
    platform::Size m_minSize;
    platform::Size m_maxSize;
    std::shared_ptr<platform::MenuItem> m_menuForm;
};
