#pragma once

#include "inspectors/QXInspectorController.h"
#include "inspectors/QXWindowSlots.h"
#include "model/QXObservedNodes.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class PopUpButton;
class TableView;
class View;
class Window;
} // namespace platform

class HSColoredView;
class QXIconsPopoverController;
class QXLegendNode;

// The document's legend: a small child window over the document window's work area listing the legend items (a
// colour swatch or an icon with a description). It is also their editor: pointing at it enters the edit mode, with
// buttons to add and remove items, the kind of the next item and a hide button. It stays inside the work area and
// sticks to the borders it was pushed against. It draws itself as a picture for printing.
class QXLegendInspector : public QXInspectorController,
                          public QXWindowPanel,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate {
public:
    enum ViewMode : int32_t { DisplayMode = 0, EditMode = 1, PrintMode = 2 };
    enum StickyBorder : int64_t { StickyTop = 1, StickyRight = 2, StickyLeft = 4, StickyBottom = 8 };
    static constexpr double MinimumDescriptionWidth = 150;

    // ---- Geometry (screen coordinates, y upwards) ----
    // The frame moved inside the work area, its size unchanged; with sticky borders also moved onto them.
    static platform::Rect adaptFrame(platform::Rect frame, const platform::Rect& host, int64_t stickyBorders = 0);
    static int64_t stickyFlags(const platform::Rect& frame, const platform::Rect& host);
    // The description column's width for the widths the descriptions need.
    static double descriptionWidth(const std::vector<double>& needed);

    static std::shared_ptr<QXLegendInspector> legendInspector();
    QXLegendInspector();
    ~QXLegendInspector() override;

    // ---- The panel ----
    bool isVisible() const override;
    void show() override;
    void hide() override;
    std::optional<platform::Point> panelOrigin() const override { return origin(); }
    void setLastPanelOrigin(platform::Point origin) override { setLastPosition(origin); }
    bool isApplicable() override;
    std::shared_ptr<platform::View> inspectorView() override;
    void setController(QXInspectedWindow* controller) override;
    void selectionWillChange() override;
    void selectionDidChange() override;
    void invalidate() override;

    int32_t viewMode() const { return m_viewMode; }
    void setViewMode(int32_t mode);
    void resetLegend();
    void updateLegend() { updateLegendData(); }
    void updateLegendData();
    void updateTableSelection();
    // The window's origin relative to the work area.
    platform::Point origin() const;
    void setOrigin(platform::Point origin);
    platform::Point lastPosition() const { return m_lastPosition; }
    void setLastPosition(platform::Point position) { m_lastPosition = position; }
    platform::Rect hostWindowFrame() const;
    void updateStickyFlags();
    int64_t stickyBorders() const { return m_stickyBorder; }
    void adjustForHostAndApplyStickyFlag(bool apply);
    void adjustForHost() { adjustForHostAndApplyStickyFlag(true); }
    // A header drag: the window follows the pointer (screen coordinates) from the grab point, inside the work area.
    void dragToScreenPoint(platform::Point screen, platform::Point grab);
    void endDrag();

    // ---- Pointer ----
    void legendMouseDown(const platform::Event& event);
    void legendMouseEntered();
    void legendMouseExited();

    // ---- Items ----
    void addItem();
    void addItemWithType(int32_t type, size_t index);
    void delItem();
    void chooseType(int64_t type);
    void editMarkerForItem(const std::shared_ptr<QXLegendNode>& item);
    void changeColor(const platform::Color& color);
    void hideAction();
    std::vector<std::shared_ptr<QXLegendNode>> items() const;
    std::vector<std::shared_ptr<QXLegendNode>> selectedLegendItems() const;

    // The legend as a picture for printing: twice its size without the footer, framed in light grey.
    std::optional<platform::Image> printRepresentation();

    platform::Window* legendWindow() const { return m_window.get(); }
    platform::TableView* table() const { return m_table.get(); }
    platform::Button* delButton() const { return m_delButton.get(); }
    platform::View* footerView() const;
    platform::Button* hideButton() const { return m_hideButton.get(); }
    QXIconsPopoverController* iconsPopover() const { return m_iconsPopover.get(); }

    // Table data source and delegate.
    int64_t numberOfRowsInTableView(platform::TableView&) override;
    platform::PropertyValue objectValueForTableColumn(platform::TableView&, platform::TableColumn& column,
                                                      int64_t row) override;
    void setObjectValue(platform::TableView&, const platform::PropertyValue& value, platform::TableColumn& column,
                        int64_t row) override;
    void willDisplayCell(platform::TableView&, platform::Cell& cell, platform::TableColumn& column, int64_t row) override;
    void tableViewSelectionDidChange(platform::TableView&) override;
    bool shouldSelectRow(platform::TableView&, int64_t row) override;

    void notifiedOfLegendNodeDidChangeProperty(QXLegendNode*, const std::string&) override { updateLegendData(); }
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& property) override;

private:
    void loadWindow();
    void observeDocumentWindow(bool observe);

    std::shared_ptr<platform::Window> m_window;
    std::shared_ptr<platform::View> m_legend;
    std::shared_ptr<HSColoredView> m_headerView, m_footerView, m_boxView;
    std::shared_ptr<platform::TableView> m_table;
    std::shared_ptr<platform::Button> m_hideButton, m_delButton, m_addButton;
    std::shared_ptr<platform::PopUpButton> m_typeButton;
    std::shared_ptr<QXIconsPopoverController> m_iconsPopover;
    platform::Window* m_hostWindow = nullptr;
    int32_t m_viewMode = DisplayMode;
    platform::Point m_lastPosition{0, 0};
    int64_t m_stickyBorder = 0;
    bool m_dragging = false;
    bool m_loaded = false;
    QXObservedNodes m_observedItems;
};
