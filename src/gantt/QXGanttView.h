#pragma once

#include "canvas/QXLayoutContextObserver.h"
#include "canvas/QXSelection.h"
#include "platform/graphics/Color.h"
#include "platform/ui/View.h"
#include "utilities/HSDateTime.h"
#include "utilities/HSObserver.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QXBranchNode;
class QXDocumentNode;
class QXGanttHeaderView;
class QXGanttTaskBarCell;
class QXGanttTaskRelationCell;
class QXGanttTierHolderCell;
class QXGanttTimeHolder;
class QXLayoutCell;
class QXLayoutContext;
class QXStyleNode;
class QXGanttScaleController;
class QXTaskNode;
namespace platform {
class Menu;
class MenuItem;
} // namespace platform

// The chart half of the Gantt layout: one row per branch in the task outline's order (the focused branch or the
// root branches, depth first, collapsed subtrees closed), a task bar cell per row, a link cell per shown link,
// over a page background of working-time stripes, grid lines and today's line. Its time scale header is a
// separate view (headerView) that QXGanttScrollView places above the rows.
//
// The view is flipped: y grows downward from the top of row 0. It has a layout context of its own for the
// "gantt" layout while attached to a document, observes the document and reloads once, 0.01 s after the first of
// a burst of changes.
class QXGanttView : public platform::View, public HSObserver, public QXLayoutContextObserver {
public:
    static constexpr int64_t NotFound = std::numeric_limits<int64_t>::max();
    enum GridStyle : uint64_t { VerticalLines = 1, HorizontalLines = 2 };

    explicit QXGanttView(platform::Rect frame = {});
    ~QXGanttView() override;

    // Attachment to a document: makes the layout context of the document's "gantt" layout and observes the
    // document. A view already attached to another document is a programming error.
    void attachToDocument(const std::shared_ptr<QXDocumentNode>& document);
    // The chart that owns a layout context (the tools of the chart's cells find it so); null when none does.
    static QXGanttView* viewForContext(const QXLayoutContext* context);
    void detachFromController();
    bool neededForPrinting() const { return m_neededForPrinting; }
    void setNeededForPrinting(bool needed);
    // Where selecting a row sends the new selection (the window controller); the layout context when unset.
    void setSelectionHandler(std::function<void(QXSelection::Ptr)> handler) { m_selectionHandler = std::move(handler); }

    // Rows.
    int64_t numberOfRows();
    QXBranchNode* itemAtRow(int64_t row);
    int64_t rowForItem(const QXNode* item);
    const std::vector<std::shared_ptr<QXGanttTaskBarCell>>& taskCells();
    // Empty when there are no task cells.
    const std::vector<std::shared_ptr<QXGanttTaskRelationCell>>& relationCells();
    QXGanttTaskBarCell* cellAtRow(int64_t row);
    int64_t rowForCell(const QXGanttTaskBarCell* cell);
    QXGanttTaskBarCell* cellForTask(const QXTaskNode* task);
    void selectRow(int64_t row);
    std::shared_ptr<QXStyleNode> style() const;
    QXLayoutContext* layoutContext() const { return m_context.get(); }
    QXDocumentNode* documentNode() const { return m_documentNode; }
    const std::vector<std::shared_ptr<QXBranchNode>>& objectsList();
    std::optional<HSDateTime> minTime();
    std::optional<HSDateTime> maxTime();

    // Time mapping, through the tier holder.
    QXGanttTierHolderCell* tierHolder();
    QXGanttTimeHolder* timeHolder();
    double positionForTime(const HSDateTime& time);
    std::optional<HSDateTime> timeForX(double x);
    double timeIntervalForPixels(double width);

    // Reload.
    void reloadData();
    void reloadDataDeferred(bool deferred);
    void reloadDataWait();
    void refreshData();
    void applyProperties();
    void updatePropertiesForBarCell(QXGanttTaskBarCell& cell);
    std::optional<platform::Color> relationColorForSuccessorPredecessor(QXTaskNode* successor, QXTaskNode* predecessor);
    bool isReloaded() const { return m_reloaded; }
    bool isReloadPending() const { return m_requestToDispatch; }
    int reloadCount() const { return m_reloadCount; }
    void timeHolderDidChange();

    // Geometry.
    platform::Rect rectOfRow(int64_t row) const;
    int64_t rowAtPoint(platform::Point point) const;
    platform::Rect convertBoundsForRow(const platform::Rect& rect, int64_t row) const;
    platform::Rect canvasBounds();
    void adjustFrame();
    // The rows a rect of the view reaches, clamped to the rows there are; first > last when none.
    std::pair<int64_t, int64_t> rowsInRect(const platform::Rect& rect) const;
    QXGanttHeaderView* headerView();
    void setHeaderView(std::shared_ptr<QXGanttHeaderView> header);
    void followClipViewBounds();

    // Appearance.
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height) { m_rowHeight = height; }
    double headerHeight() const { return m_headerHeight; }
    void setHeaderHeight(double height) { m_headerHeight = height; }
    int64_t baseFontSize() const { return m_baseFontSize; }
    const std::optional<HSDateTime>& requestedTime() const { return m_requestedTime; }
    void setRequestedTime(const std::optional<HSDateTime>& time) { m_requestedTime = time; }
    uint64_t gridStyleMask() const { return m_gridStyle; }
    void setGridStyleMask(uint64_t mask);
    bool showToday() const { return m_showToday; }
    void setShowToday(bool show) { m_showToday = show; }
    const platform::Color& gridColor() const { return m_gridColor; }
    void setGridColor(const platform::Color& color) { m_gridColor = color; }
    const platform::Color& todayColor() const { return m_todayColor; }
    void setTodayColor(const platform::Color& color) { m_todayColor = color; }
    const platform::Color& noWorkColor1() const { return m_noWorkColor1; }
    const platform::Color& noWorkColor2() const { return m_noWorkColor2; }
    const platform::Color& workColor1() const { return m_workColor1; }
    const platform::Color& workColor2() const { return m_workColor2; }
    int32_t workFillType() const { return m_workFillType; }
    int32_t noWorkFillType() const { return m_noWorkFillType; }

    // View.
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return false; }
    void drawRect(const platform::Rect& dirtyRect) override;
    void drawPageBackground(const platform::Rect& rect);
    void viewDidMoveToSuperview() override;
    void viewWillMoveToWindow(platform::Window* window) override;
    void viewDidMoveToWindow() override;
    void mouseDown(const platform::Event& event) override;

    // Mouse, cursors, menus and tool tips (QXGanttView+Mouse.cpp).
    void rightMouseDown(const platform::Event& event) override;
    bool acceptsFirstMouse(const platform::Event&) const override { return true; }
    void resetCursorRects() override;
    // The tool tip of a point of the chart: dates, span, work, cost, completion and deadline of its row's task.
    std::string toolTipForPoint(platform::Point point);
    // Opens the task information panel on the link of the item's cell (the link menu's item).
    void editLink(platform::UserInterfaceItem* sender);
    // Opens the time-scale popover next to the sender when it is a view, else next to the chart.
    void showScaleInspector(platform::View* sender);
    QXGanttScaleController* scaleController() const { return m_scaleController.get(); }
    const std::shared_ptr<platform::Menu>& canvasMenu() const { return m_canvasMenu; }
    void setCanvasMenu(std::shared_ptr<platform::Menu> menu) { m_canvasMenu = std::move(menu); }
    const std::shared_ptr<platform::Menu>& taskMenu() const { return m_taskMenu; }
    void setTaskMenu(std::shared_ptr<platform::Menu> menu) { m_taskMenu = std::move(menu); }
    // The link context menu, made on first use; its item's link cell is the one last shown.
    platform::Menu& relationMenu();
    QXGanttTaskRelationCell* relationMenuCell() const { return m_relationMenuCell.lock().get(); }
    // The double action: sent with the view to the target; neither is set by the program.
    void setTarget(platform::Responder* target) { m_target = target; }
    platform::Responder* target() const { return m_target; }
    void setDoubleAction(std::string action) { m_doubleAction = std::move(action); }
    const std::string& doubleAction() const { return m_doubleAction; }
    // Where the chart sends the window commands it starts ("showTaskInfo:"); the responder chain when unset.
    using CommandHandler = std::function<void(const std::string& action)>;
    void setCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }
    // Opens the task information panel on a link (the chart's "Edit Link..."); unset, nothing opens.
    using LinkEditor = std::function<void(QXTaskNode* predecessor, QXTaskNode* successor)>;
    void setLinkEditor(LinkEditor editor) { m_linkEditor = std::move(editor); }

    // Commands (QXGanttView+Commands.cpp).
    bool validateMenuItem(platform::MenuItem& item) override;
    void toggleCriticalPath();
    void toggleToday();
    void toggleTaskName();
    void toggleResourceName();
    void toggleGanttHorizontalLine();
    void toggleGanttVerticalLine();
    void zoomIn();
    void zoomOut();
    void fitToScreen();
    void gotoTask(QXTaskNode* task);
    void gotoSelectedTask();
    void gotoToday();

    // Accessibility (QXGanttView+Accessibility.cpp): a layout area whose children are its bars and links.
    std::string accessibilityLabel() const override;
    std::string accessibilityRole() const override { return platform::AccessibilityLayoutAreaRole; }
    bool accessibilityIsIgnored() override { return false; }
    // The bar cells of the rows, then the link cells, that are accessibility-active and exist.
    std::vector<QXLayoutCell*> accessibilityTopLevelCells();
    platform::AccessibilityElementList accessibilityChildren();
    platform::AccessibilityElementList accessibilitySelectedChildren();
    int64_t accessibilityIndexOfChild(const platform::AccessibilityElement* child) override;
    std::vector<std::string> accessibilityAttributeNames() override;
    platform::AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    std::vector<std::string> accessibilityParameterizedAttributeNames() override;
    platform::AccessibilityValue accessibilityAttributeValueForParameter(
        const std::string& attribute, const platform::AccessibilityValue& parameter) override;
    // The bar cell under a screen point, else the chart.
    platform::AccessibilityElement* accessibilityHitTest(platform::Point screenPoint) override;

    // Model messages.
    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode* node, const std::string& property) override;
    void notifiedOfTaskNodeDidChangeProperty(QXTaskNode* node, const std::string& property) override;
    void notifiedOfTaskRelationNodeDidChangeProperty(QXTaskRelationNode* node, const std::string& property) override;
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* node, const std::string& property) override;
    void notifiedOfProjectNodeDidChangeProperty(QXProjectNode* node, const std::string& property) override;
    void notifiedOfCalendarNodeDidChangeProperty(QXCalendarNode* node, const std::string& property) override;
    void notifiedOfWeekDayNodeDidChangeProperty(QXWeekDayNode* node, const std::string& property) override;
    void notifiedOfWorkingTimeNodeDidChangeProperty(QXWorkingTimeNode* node, const std::string& property) override;
    void notifiedOfLayoutContextWillInvalidate(QXLayoutContext* context) override;
    void notifiedOfLayoutContextDidChangeFilter(QXLayoutContext* context, QXFilterNode* filter) override;

private:
    void dropCells();
    void registerCommands();
    void setSelectionNode(const std::shared_ptr<QXNode>& node);
    void popUpMenu(platform::Menu& menu, const platform::Event& event);
    void sendDoubleAction();
    void sendCommand(const std::string& action);
    bool isHiddenRow(int64_t row);
    bool pointInBar(platform::Point point, int64_t row);
    void calendarDidChange();
    void observeClipView(bool observe);

    std::shared_ptr<QXLayoutContext> m_context;
    QXDocumentNode* m_documentNode = nullptr;
    std::shared_ptr<QXGanttHeaderView> m_headerView;
    bool m_neededForPrinting = false;
    uint64_t m_gridStyle = 0;
    double m_rowHeight = 20;
    double m_headerHeight = 28;
    int64_t m_baseFontSize = 11;
    platform::Color m_gridColor = platform::Color::gray(2.0 / 3.0);
    platform::Color m_todayColor = platform::Color::rgb(1, 0, 0);
    platform::Color m_noWorkColor1 = platform::Color::rgb(0, 0, 1, 0.3);
    platform::Color m_noWorkColor2 = platform::Color::whiteColor();
    platform::Color m_workColor1 = platform::Color::whiteColor();
    platform::Color m_workColor2 = platform::Color::whiteColor();
    int32_t m_workFillType = 0;
    int32_t m_noWorkFillType = 0;
    std::optional<std::vector<std::shared_ptr<QXGanttTaskBarCell>>> m_taskCells;
    std::optional<std::vector<std::shared_ptr<QXGanttTaskRelationCell>>> m_relationCells;
    // Rows of the task cells by cell and by the task each had when made; checked against the cells on use.
    std::unordered_map<const QXGanttTaskBarCell*, size_t> m_rowOfCell;
    std::unordered_map<const QXTaskNode*, size_t> m_rowOfTask;
    // The first and last row each link cell reaches, by the link cells' order.
    std::vector<std::pair<int64_t, int64_t>> m_relationRows;
    // The part of the view whose cursor and tool tip rects are set; empty when none are.
    platform::Rect m_cursorRectsCover;
    std::shared_ptr<QXGanttTierHolderCell> m_tierHolder;
    std::optional<HSDateTime> m_requestedTime;
    bool m_showToday = true;
    std::optional<std::vector<std::shared_ptr<QXBranchNode>>> m_objectsCache;
    bool m_requestToDispatch = false;
    bool m_reloaded = false;
    int m_reloadCount = 0;
    platform::ClipView* m_observedClip = nullptr;
    std::function<void(QXSelection::Ptr)> m_selectionHandler;
    std::shared_ptr<platform::Menu> m_canvasMenu;
    std::shared_ptr<platform::Menu> m_taskMenu;
    std::shared_ptr<platform::Menu> m_relationMenu;
    std::weak_ptr<QXGanttTaskRelationCell> m_relationMenuCell;
    std::shared_ptr<QXGanttScaleController> m_scaleController;
    platform::Responder* m_target = nullptr;
    std::string m_doubleAction;
    CommandHandler m_commandHandler;
    LinkEditor m_linkEditor;
};
