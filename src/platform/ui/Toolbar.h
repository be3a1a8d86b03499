#pragma once

#include "platform/ui/Menu.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform {

class Toolbar;
class Window;

// Makes a toolbar's items and names the items it starts with and may hold.
class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    // The item for an identifier; `willBeInserted` is false for an item only shown in the customization sheet.
    virtual std::shared_ptr<ToolbarItem> toolbarItemForItemIdentifier(Toolbar&, const std::string& identifier,
                                                                      bool willBeInserted) = 0;
    virtual std::vector<std::string> toolbarDefaultItemIdentifiers(Toolbar&) = 0;
    virtual std::vector<std::string> toolbarAllowedItemIdentifiers(Toolbar&) = 0;
    virtual std::vector<std::string> toolbarSelectableItemIdentifiers(Toolbar&) { return {}; }
};

// A row of toolbar items across the top of a window's content: each shows its image and label (as the
// display mode says) or its own view, at the size mode's scale. Items that do not fit go into the
// overflow menu behind a chevron at the right end. A click on an enabled item sends its action.
class Toolbar : public View {
public:
    enum class DisplayMode { Default = 0, IconAndLabel = 1, IconOnly = 2, LabelOnly = 3 };
    enum class SizeMode { Default = 0, Regular = 1, Small = 2 };

    // The standard items every toolbar makes itself.
    static constexpr const char* SeparatorItemIdentifier = "NSToolbarSeparatorItem";
    static constexpr const char* SpaceItemIdentifier = "NSToolbarSpaceItem";
    static constexpr const char* FlexibleSpaceItemIdentifier = "NSToolbarFlexibleSpaceItem";
    static bool isStandardItemIdentifier(const std::string& identifier);

    explicit Toolbar(std::string identifier, Rect frame = {});

    ~Toolbar() override;

    const std::string& identifier() const { return m_identifier; }
    const std::vector<std::shared_ptr<ToolbarItem>>& items() const { return m_items; }
    void insertItem(std::shared_ptr<ToolbarItem> item, int64_t index);
    void removeItemAtIndex(int64_t index);
    DisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(DisplayMode mode);
    SizeMode sizeMode() const { return m_sizeMode; }
    void setSizeMode(SizeMode mode);
    ToolbarDelegate* delegate() const { return m_delegate; }
    void setDelegate(ToolbarDelegate* delegate) { m_delegate = delegate; }
    bool allowsUserCustomization() const { return m_allowsUserCustomization; }
    void setAllowsUserCustomization(bool allows) { m_allowsUserCustomization = allows; }
    bool autosavesConfiguration() const { return m_autosavesConfiguration; }
    void setAutosavesConfiguration(bool autosaves) { m_autosavesConfiguration = autosaves; }

    std::vector<std::string> itemIdentifiers() const;
    // Replaces the items with those of the identifiers, in order: standard items made here, the others by the
    // delegate (identifiers it makes no item for are left out).
    void setItemIdentifiers(const std::vector<std::string>& identifiers);
    // The items the user saved for this toolbar's identifier (autosaving toolbars), else the delegate's defaults.
    void loadConfiguration();
    // Stores the current item identifiers in the user defaults (autosaving toolbars only).
    void saveConfiguration() const;
    // The user-defaults key of the saved configuration.
    std::string configurationKey() const { return "NSToolbar Configuration " + m_identifier; }
    // The item shown pressed (one of the delegate's selectable items); empty for none.
    const std::string& selectedItemIdentifier() const { return m_selectedItemIdentifier; }
    void setSelectedItemIdentifier(const std::string& identifier);
    // The window showing the toolbar (not owned); Window::setToolbar sets it.
    Window* hostWindow() const { return m_hostWindow; }
    void setHostWindow(Window* window) { m_hostWindow = window; }
    // Opens the customization sheet on the host window (when the toolbar allows customization).
    void runCustomizationPalette();
    bool customizationPaletteIsRunning() const;
    Window* customizationSheet() const { return m_customizationSheet.get(); }

    bool isVisible() const { return !isHidden(); }
    void setVisible(bool visible) { setHidden(!visible); }

    // Enables each autovalidating item as its target's validation says.
    void validateVisibleItems();
    // The items that fit, and those in the overflow menu.
    std::vector<std::shared_ptr<ToolbarItem>> visibleItems() const;
    std::vector<std::shared_ptr<ToolbarItem>> overflowItems() const;
    // An item's rect (own coordinates); empty when it overflows.
    Rect rectOfItem(const ToolbarItem& item) const;
    Rect overflowButtonRect() const;
    // The menu of the overflowing items, each sending its item's action.
    std::shared_ptr<Menu> overflowMenu() const;

    bool isFlipped() const override { return true; }
    void setFrame(const Rect& frame) override;
    void drawRect(const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;

private:
    double itemWidth(const ToolbarItem& item) const;
    double imageSide() const { return m_sizeMode == SizeMode::Small ? 24 : 32; }
    void layout();
    void itemsDidChange();

    std::string m_identifier;
    std::vector<std::shared_ptr<ToolbarItem>> m_items;
    std::vector<Rect> m_rects; // per item; empty for overflowing ones
    bool m_overflows = false;
    DisplayMode m_displayMode = DisplayMode::IconAndLabel;
    SizeMode m_sizeMode = SizeMode::Regular;
    ToolbarDelegate* m_delegate = nullptr;
    bool m_allowsUserCustomization = false;
    bool m_autosavesConfiguration = false;
    std::string m_selectedItemIdentifier;
    Window* m_hostWindow = nullptr;
    std::shared_ptr<Window> m_customizationSheet;
};

} // namespace platform
