#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Cell.h"
#include "platform/ui/UserInterfaceItem.h"
#include "platform/ui/View.h"

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Menu;
class Pasteboard;
} // namespace platform

class QXGridImageView;

// Posted with no object by selectItemAtIndex and reloadData.
inline constexpr const char* QXGridImageViewSelectionDidChangeNotification = "QXGridImageViewSelectionDidChange";

// What the grid shows; every operation has a neutral default.
class QXGridImageViewDataSource {
public:
    virtual ~QXGridImageViewDataSource() = default;
    virtual size_t numberOfItemsGridImageView(QXGridImageView&) { return 0; }
    // Drawn by the base grid as the cell's picture when it is a platform::Image.
    virtual std::any gridImageViewObjectValueForIndex(QXGridImageView&, size_t) { return {}; }
    virtual std::optional<std::string> gridImageViewTitleForIndex(QXGridImageView&, size_t) { return std::nullopt; }
    virtual std::optional<std::string> gridImageViewInfoForIndex(QXGridImageView&, size_t) { return std::nullopt; }
    virtual std::shared_ptr<platform::Menu> gridImageViewMenuForIndex(QXGridImageView&, size_t) { return nullptr; }
    virtual void gridImageViewPasteboardProvideDataForType(QXGridImageView&, platform::Pasteboard&,
                                                           const std::string&) {}
    virtual uint64_t gridImageViewValidateDropProposedIndex(QXGridImageView&, platform::DraggingInfo&, size_t) {
        return platform::DragOperationNone;
    }
    virtual bool gridImageViewAcceptDropIndex(QXGridImageView&, platform::DraggingInfo&, size_t) { return false; }
};

// Asked by the media library's gallery for thumbnails that are not loaded yet.
class QXGridImageViewDelegate {
public:
    virtual ~QXGridImageViewDelegate() = default;
    virtual void loadThumbnailForIndex(size_t) {}
};

// A flipped view laying out equally sized thumbnails in rows, drawn through copies of one prototype cell, with a
// selection, an action and a double action, context menus, tool tips and drops passed to the data source.
class QXGridImageView : public platform::View, public platform::UserInterfaceItem {
public:
    static constexpr size_t NoIndex = size_t(-1);

    explicit QXGridImageView(platform::Rect frame = {});
    ~QXGridImageView() override;

    QXGridImageViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(QXGridImageViewDataSource* source) { m_dataSource = source; }
    QXGridImageViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(QXGridImageViewDelegate* delegate) { m_delegate = delegate; }
    std::shared_ptr<platform::Responder> target() const { return m_target.lock(); }
    void setTarget(std::weak_ptr<platform::Responder> target) { m_target = std::move(target); }
    const std::string& action() const override { return m_action; }
    void setAction(std::string action) { m_action = std::move(action); }
    const std::string& doubleAction() const { return m_doubleAction; }
    void setDoubleAction(std::string action) { m_doubleAction = std::move(action); }
    int64_t tag() const override { return 0; }
    const std::shared_ptr<platform::Cell>& dataCell() const { return m_cell; }
    void setDataCell(std::shared_ptr<platform::Cell> cell) { m_cell = std::move(cell); }
    const std::optional<platform::Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<platform::Color> color) { m_backgroundColor = std::move(color); }

    platform::Size thumbSize() const { return m_thumbSize; }
    void setThumbSize(platform::Size size);
    float margin() const { return float(m_margin); }
    void setMargin(float margin) { m_margin = margin; }
    float space() const { return float(m_spaces); }
    void setSpace(float space) { m_spaces = space; }
    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }
    double titleHeight() const { return m_titleHeight; }
    void setTitleHeight(double height) { m_titleHeight = height; }
    int64_t column() const { return m_column; }
    int64_t row() const { return m_row; }

    void reloadData();
    void adjustForColumns(int64_t columns);
    size_t numberOfItems();
    std::any objectValueForIndex(size_t index);
    std::any imageForIndex(size_t index) { return objectValueForIndex(index); }
    std::optional<std::string> titleForIndex(size_t index);
    std::optional<std::string> infoForIndex(size_t index);
    std::shared_ptr<platform::Menu> menuForIndex(size_t index);
    std::shared_ptr<platform::Cell> cellAtIndex(size_t index);
    platform::Rect rectAtItemIndex(size_t index) const;
    platform::Rect rectAtCell(const platform::Cell* cell);
    // The index of one of the grid's cells; NoIndex for another cell.
    size_t indexOfCell(const platform::Cell* cell);
    size_t itemIndexAtPoint(platform::Point point) const;
    std::vector<size_t> visibleItemIndexes() const;
    virtual platform::Image dragImageForImageAndSize(const std::optional<platform::Image>& image, platform::Size size);

    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows);
    std::set<size_t> selectedIndexes() const { return m_selection; }
    size_t selectedItem() const;
    size_t numberOfSelectedItems();
    void selectItemAtIndex(size_t index);
    bool sendActionTo(const std::string& action, const std::shared_ptr<platform::Responder>& target);

    // The layout at a visible width: what construct stores (the rectangles, counts and height).
    struct Layout {
        int64_t columns = 0, rows = 0;
        double height = 0, gap = 0;
        std::vector<platform::Rect> rects;
    };
    static Layout layoutFor(double visibleWidth, double visibleHeight, double margin, double spacing,
                            platform::Size thumb, size_t count, bool stretch);

    bool isFlipped() const override { return true; }
    bool acceptsFirstMouse(const platform::Event&) const override { return true; }
    void setFrame(const platform::Rect& frame) override;
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void rightMouseDown(const platform::Event& event) override;
    void resetCursorRects() override;
    uint64_t draggingUpdated(platform::DraggingInfo& info) override;
    uint64_t draggingEntered(platform::DraggingInfo& info) override { return draggingUpdated(info); }
    bool performDragOperation(platform::DraggingInfo& info) override;

    // A pasteboard on which the grid declared types asks for data: forwarded to the data source.
    void pasteboardProvideDataForType(platform::Pasteboard& pasteboard, const std::string& type);
    // Pops up the menu at the event and sends the chosen item's action.
    void popUpContextMenu(platform::Menu& menu, const platform::Event& event);

    // Accessibility (QXGridImageView+Accessibility.cpp): a grid, ordered by row, of its thumbnail cells.
    bool accessibilityIsIgnored() override { return false; }
    std::string accessibilityRole() const override { return platform::AccessibilityGridRole; }
    std::string accessibilityLabel() const override;
    // One element per item, in order; items whose cell is no element are left out.
    platform::AccessibilityElementList accessibilityTopLevelCells();
    platform::AccessibilityElementList accessibilityChildren();
    platform::AccessibilityElementList accessibilityVisibleChildren();
    platform::AccessibilityElementList accessibilitySelectedChildren();
    int64_t accessibilityColumnCount() const { return m_column; }
    int64_t accessibilityRowCount() const { return m_row; }
    bool accessibilityOrderedByRow() const { return true; }
    int64_t accessibilityIndexOfChild(const platform::AccessibilityElement* child) override;
    std::vector<std::string> accessibilityAttributeNames() override;
    platform::AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    platform::AccessibilityElement* accessibilityHitTest(platform::Point screenPoint) override;

protected:
    void construct();
    void invalidate() { m_wasConstructed = false; }
    size_t indexAtEvent(const platform::Event& event) const;

private:
    std::vector<platform::Rect> m_rects;
    QXGridImageViewDataSource* m_dataSource = nullptr;
    QXGridImageViewDelegate* m_delegate = nullptr;
    std::weak_ptr<platform::Responder> m_target;
    std::string m_action, m_doubleAction;
    std::shared_ptr<platform::Cell> m_cell;
    std::set<size_t> m_selection;
    bool m_wasConstructed = false;
    bool m_reconstruction = false;
    platform::Size m_thumbSize{64, 64};
    bool m_stretch = false;
    double m_margin = 10;
    double m_spaces = 8;
    double m_titleHeight = 0;
    std::optional<platform::Color> m_backgroundColor;
    bool m_allowsEmptySelection = false;
    bool m_allowsMultipleSelection = false;
    std::map<size_t, std::shared_ptr<platform::Cell>> m_cacheCells;
    int64_t m_column = 0, m_row = 0;
};
