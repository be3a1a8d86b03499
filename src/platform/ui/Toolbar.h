#pragma once

#include "platform/ui/Menu.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform {

// A row of toolbar items across the top of a window's content: each shows its image and label (as the
// display mode says) or its own view, at the size mode's scale. Items that do not fit go into the
// overflow menu behind a chevron at the right end. A click on an enabled item sends its action.
class Toolbar : public View {
public:
    enum class DisplayMode { Default = 0, IconAndLabel = 1, IconOnly = 2, LabelOnly = 3 };
    enum class SizeMode { Default = 0, Regular = 1, Small = 2 };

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

    std::string m_identifier;
    std::vector<std::shared_ptr<ToolbarItem>> m_items;
    std::vector<Rect> m_rects; // per item; empty for overflowing ones
    bool m_overflows = false;
    DisplayMode m_displayMode = DisplayMode::IconAndLabel;
    SizeMode m_sizeMode = SizeMode::Regular;
};

} // namespace platform
