#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// One thumbnail of an image browser.
struct QXImageBrowserItem {
    std::string uid;
    std::string title;
    std::string toolTip;
    std::optional<platform::Image> image;
};

// The chooser's thumbnail grid: items in rows of fixed cells on a dark grey ground, their titles below them,
// optionally in groups with a header each; one item is selected with a click, a double click opens it. The
// selection is drawn as a light blue frame 3 points wide, 2 points outside the cell.
class QXImageBrowserView : public platform::View {
public:
    static constexpr double CellWidth = 132, CellHeight = 150, HeaderHeight = 30, Spacing = 10;

    explicit QXImageBrowserView(platform::Rect frame = {});

    // Groups are (first item, count, title).
    struct Group {
        size_t start = 0, length = 0;
        std::string title;
    };
    void setItems(std::vector<QXImageBrowserItem> items, std::vector<Group> groups = {});
    const std::vector<QXImageBrowserItem>& items() const { return m_items; }
    const std::vector<Group>& groups() const { return m_groups; }
    // -1 when nothing is selected.
    int64_t selectedIndex() const { return m_selected; }
    void setSelectedIndex(int64_t index);
    void scrollSelectionToVisible();
    platform::Rect frameOfItemAtIndex(size_t index) const;
    int64_t indexOfItemAtPoint(platform::Point point) const;
    // Run after a double click on an item, and after each change of the selection.
    std::function<void()> onDoubleClick;
    std::function<void()> onSelectionChange;

    // Lays the cells out again for the width of the enclosing scroll view.
    void tile();
    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void keyDown(const platform::Event& event) override;

private:
    std::vector<QXImageBrowserItem> m_items;
    std::vector<Group> m_groups;
    std::vector<platform::Rect> m_frames;
    std::vector<platform::Rect> m_headers;
    int64_t m_selected = -1;
};
