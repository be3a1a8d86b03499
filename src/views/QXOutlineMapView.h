#pragma once

#include "canvas/QXLayoutContextObserver.h"
#include "platform/ui/OutlineView.h"
#include "project/QXPredecessorsFormatter.h"
#include "utilities/HSDateTimeCell.h"
#include "utilities/HSDateTimePicker.h"
#include "utilities/HSObserver.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class AttributedString;
class Menu;
class MenuItem;
class TrackingArea;
} // namespace platform

class HSInfoTag;
class QXBranchNode;
class QXDocumentNode;
class QXPictureNode;
class QXLayoutContext;
class QXTaskNode;
class QXWindowControlling;

// Column identifiers, in canonical order.
inline constexpr const char QXOutlineColumnEntry[] = "entry";
inline constexpr const char QXOutlineColumnPicture[] = "picture";
inline constexpr const char QXOutlineColumnComment[] = "comment";
inline constexpr const char QXOutlineColumnAttachment[] = "attachment";
inline constexpr const char QXOutlineColumnIcons[] = "icons";
inline constexpr const char QXOutlineColumnIndicators[] = "indicators";
inline constexpr const char QXOutlineColumnTitle[] = "title";
inline constexpr const char QXOutlineColumnDuration[] = "duration";
inline constexpr const char QXOutlineColumnStart[] = "start";
inline constexpr const char QXOutlineColumnEnd[] = "end";
inline constexpr const char QXOutlineColumnPredecessors[] = "predecessors";
inline constexpr const char QXOutlineColumnPriority[] = "priority";
inline constexpr const char QXOutlineColumnComplete[] = "completion";
inline constexpr const char QXOutlineColumnResources[] = "resources";
inline constexpr const char QXOutlineColumnWork[] = "work";
inline constexpr const char QXOutlineColumnCost[] = "cost";

// Per-document outline options (the document's "ui-state").
inline constexpr const char QXOutlineShowTextNotes[] = "QXOutlineShowTextNotes";
inline constexpr const char QXOutlineAutohideColumns[] = "QXOutlineAutohideColumns";
inline constexpr const char QXOutlineDisabledColumns[] = "QXOutlineDisabledColumns";
inline constexpr const char QXGanttOutlineDisabledColumns[] = "QXGanttOutlineDisabledColumns";
inline constexpr const char QXOutlineColumnsWidth[] = "QXOutlineColumnsWidth";
inline constexpr const char QXGanttOutlineColumnsWidth[] = "QXGanttOutlineColumnsWidth";

// A document's branch tree as the rows of an outline with columns of titles, dates, task data and
// indicators: the outline layout, the Gantt layout's task table ("gantt") and the time outline ("timeline").
// Rows are the document's branches themselves; values are read from the model when drawn, and edits go
// through the model's setters. The view is its own data source and delegate.
//
// Columns and values: QXOutlineMapView+Columns.cpp; editing: +Editing.cpp; commands, drag and drop and keys:
// +Commands.cpp.
class QXOutlineMapView : public platform::OutlineView,
                         public platform::OutlineViewDataSource,
                         public platform::OutlineViewDelegate,
                         public platform::TableViewDelegate,
                         public HSObserver,
                         public HSDateTimePickerDelegate,
                         public QXLayoutContextObserver {
public:
    explicit QXOutlineMapView(platform::Rect frame = {0, 0, 100, 100});
    ~QXOutlineMapView() override;

    const std::string& layoutName() const { return m_layoutName; }
    void setLayoutName(std::string name) { m_layoutName = std::move(name); }
    bool isGanttMode() const { return m_layoutName == "gantt"; }

    // ---- Attachment ----
    void attachToController(QXWindowControlling& controller);
    void detachFromController();
    QXWindowControlling* controller() const { return m_controller; }
    QXLayoutContext* layoutContext() const { return m_context.get(); }
    QXDocumentNode* documentNode() const { return m_documentNode; }
    // The controller's layout; through the print layout, the layout printed.
    int documentLayout() const;
    bool neededForPrinting() const { return m_neededForPrinting; }
    void setNeededForPrinting(bool needed);
    void viewWillMoveToWindow(platform::Window* window) override;
    void viewDidMoveToWindow() override;

    // The one branch shown at the top level in place of the focused branch or the root branches, without
    // changing the document's focus (the outline laid on the map); null shows the document again.
    QXBranchNode* rootBranch() const { return m_rootBranch.get(); }
    void setRootBranch(std::shared_ptr<QXBranchNode> branch);

    // ---- Reloading ----
    void lockReload() { ++m_lockReload; }
    void unlockReload();
    bool isReloadLocked() const { return m_lockReload > 0; }
    void reloadData();
    void reloadItem(QXBranchNode* branch);
    void tile() override;

    // ---- Text notes ----
    bool isTextNotesShown() const;
    void setShowTextNotes(bool show);
    bool isExpandedTextNote(const std::string& uid) const { return m_expandedTextNote.count(uid) != 0; }
    void expandTextNote(bool expand, const std::string& uid);
    void collapsAllTextNotes();

    // ---- Columns (QXOutlineMapView+Columns.cpp) ----
    // The columns a document may never show, by its time-scale type, the view and its document layout.
    static std::set<std::string> forbiddenColumns(int32_t timeScaleType, bool ganttMode, int documentLayout);
    std::set<std::string> forbiddenColumns() const;
    std::vector<std::string> disabledColumns() const;
    bool autoHideEmptyColumns() const;
    void setAutoHideEmptyColumns(bool hide);
    double headerHeight() const { return m_headerHeight; }
    void setHeaderHeight(double height);
    double baseFontSize() const { return m_baseFontSize; }
    void setBaseFontSize(double size) { m_baseFontSize = size; }
    void postLoadColumns();
    bool isLoadColumnsPosted() const { return m_postedLoadColumns; }
    void loadColumns();
    // Identifiers of the columns shown, in order.
    std::vector<std::string> shownColumnIdentifiers() const;
    // The header menu of the document's time-scale type.
    std::shared_ptr<platform::Menu> headerMenu() const;
    // The "_manageColumn:" items switch columns; validateMenuItem enables and checks them.
    void manageColumn(int64_t tag);
    bool validateMenuItem(platform::MenuItem& item) override;
    void sizeToFitWidthOfColumn(platform::TableColumn* column);
    void sizeToFitWidthOfAllColumns();
    double fittingWidthOfColumn(int64_t column);
    void saveWidthForOfAllColumns();
    void restoreWidthForOfAllColumns();
    void resizeIconsColumn();
    void resizeIndicatorsColumn();
    void tableViewColumnDidResize(platform::TableView& table, platform::TableColumn& column) override;

    // Values of a branch per column: texts, numbers, and arrays of image names for the image columns.
    platform::PropertyValue valueForColumn(const std::string& identifier, QXBranchNode* branch);
    std::string formattedResourcesStringForBranch(QXBranchNode* branch);
    // Bundle image names of a task's indicators, in order.
    std::vector<std::string> indicatorImageNames(QXBranchNode* branch);

    // ---- Editing (QXOutlineMapView+Editing.cpp) ----
    bool shouldEditColumn(const std::string& identifier, QXBranchNode* branch);
    void setValueForColumn(const platform::PropertyValue& value, const std::string& identifier, QXBranchNode* branch);
    // Starts editing a column of a row; a key event's character becomes the first of the new text.
    void editColumnRow(int64_t column, int64_t row, const platform::Event* event, bool select);
    bool commitEditing();
    // Whether the title of this branch's row is being edited.
    bool isEditingRowOf(const QXBranchNode* branch) const;
    void discardEditing();
    // Word completion while a title is edited: with automatic suggestions on ("QXActiveSuggestions"), half a
    // second after the last change the first phrase that continues the typed title is put in with the added
    // part selected (Return takes it, typing replaces it).
    static bool isAutomaticSuggestionsActive();
    void startCompletionTimer();
    void stopCompletionTimer();
    bool isCompletionTimerRunning() const { return m_completionTimer; }
    // Shows the completion now; whether one was shown.
    bool doCompletion();
    // Start and end dates are edited with the shared date-time picker under the cell: the end column offers the
    // end-time option, and an empty end starts the picker at the row's start date.
    HSDateTimeCell& dateCell() { return m_dateCell; }
    void dateTimePickerWillBeginEditingForCell(HSDateTimePicker& picker, HSDateTimeCell& cell) override;
    void willRemoveSubview(platform::View* subview) override;

    // ---- Commands (QXOutlineMapView+Commands.cpp) ----
    bool shouldIncIdentationForRow(int64_t row);
    void incIdentationForRow(int64_t row);
    bool shouldDecIdentationForRow(int64_t row);
    void decIdentationForRow(int64_t row);
    bool shouldMoveUpRow(int64_t row);
    void moveUpRow(int64_t row);
    bool shouldMoveDownRow(int64_t row);
    void moveDownRow(int64_t row);
    void removeSelectedBranches();
    void doubleAction();
    void keyDown(const platform::Event& event) override;
    void rightMouseDown(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;

    // ---- Data source ----
    int64_t numberOfChildrenOfItem(platform::OutlineView&, platform::OutlineItem item) override;
    platform::OutlineItem child(platform::OutlineView&, int64_t index, platform::OutlineItem item) override;
    bool isItemExpandable(platform::OutlineView&, platform::OutlineItem item) override;
    platform::PropertyValue objectValueForTableColumnByItem(platform::OutlineView&, platform::TableColumn& column,
                                                            platform::OutlineItem item) override;
    void setObjectValueForTableColumnByItem(platform::OutlineView&, const platform::PropertyValue& value,
                                            platform::TableColumn& column, platform::OutlineItem item) override;
    bool writeItems(platform::OutlineView&, const std::vector<platform::OutlineItem>& items,
                    platform::Pasteboard& pasteboard) override;
    uint64_t validateDrop(platform::OutlineView&, platform::DraggingInfo& info, platform::OutlineItem item,
                          int64_t childIndex) override;
    bool acceptDrop(platform::OutlineView&, platform::DraggingInfo& info, platform::OutlineItem item,
                    int64_t childIndex) override;
    // Drops the branches a drag string names into a parent (null: the top level) at a child index (-1: onto it).
    bool dropBranches(const std::string& dragString, QXBranchNode* parent, int64_t childIndex);
    bool canDropBranches(const std::string& dragString, QXBranchNode* parent);

    // ---- Delegate ----
    // The table's forms stay as its delegate answers them.
    using platform::TableViewDelegate::shouldEditTableColumn;
    using platform::TableViewDelegate::willDisplayCell;
    std::optional<double> heightOfRowByItem(platform::OutlineView&, platform::OutlineItem item) override;
    void willDisplayCell(platform::OutlineView&, platform::Cell& cell, platform::TableColumn& column,
                         platform::OutlineItem item) override;
    std::shared_ptr<platform::Cell> dataCellForTableColumn(platform::TableView&, platform::TableColumn* column,
                                                           int64_t row) override;
    bool shouldEditTableColumn(platform::OutlineView&, platform::TableColumn& column,
                               platform::OutlineItem item) override;
    bool shouldCollapseItem(platform::OutlineView&, platform::OutlineItem item) override;
    void outlineViewSelectionDidChange(platform::OutlineView&) override;
    void outlineViewItemDidExpand(platform::OutlineView&, platform::OutlineItem item) override;
    void outlineViewItemDidCollapse(platform::OutlineView&, platform::OutlineItem item) override;

    void drawRect(const platform::Rect& dirtyRect) override;
    // Each row filled with its branch's level colour ("outline.levelcolor").
    void drawBackgroundInClipRect(const platform::Rect& clipRect) override;
    // The style whose level colours a branch's row takes: the branch's, or in the Gantt table the document's for
    // a summary task.
    std::shared_ptr<QXStyleNode> levelStyleForBranch(QXBranchNode* branch);

    // ---- Pop-up cells (priority and completion of task-management documents) ----
    // Pops up the menu of the pop-up cell at a point of the view and writes the choice; false when no pop-up
    // cell that may be edited is there.
    bool popUpCellAtPoint(platform::Point point);

    // ---- Hover information (QXOutlineMapView+Hover.cpp) ----
    // One tracking rectangle per visible picture, comment, attachment and task-indicator cell with something to
    // show; entering one shows the task's or the picture's info tag, or the comment or attachments tool.
    void resetHoverRects();
    // Rebuilds the hover rectangles when the rows, columns or the visible part changed since the last build.
    void resetCursorRects() override;
    struct HoverRect {
        std::shared_ptr<platform::TrackingArea> area;
        std::weak_ptr<QXNode> node;
        std::weak_ptr<QXBranchNode> branch;
        std::string column;
        int64_t row;
    };
    const std::vector<HoverRect>& hoverRects() const { return m_hoverRects; }
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    // Made on first use and kept.
    HSInfoTag& infoTag();
    bool hasInfoTag() const { return m_infoTag != nullptr; }
    // Whether a branch's task is inactive, complete, constrained or has a deadline; the text that says so.
    bool hasTaskInformation(QXBranchNode* branch);
    std::string taskInformationText(QXBranchNode* branch);
    static std::string constraintName(int32_t type);
    // The picture's title and the picture fitted into 100 x 100 points.
    platform::AttributedString picturePreviewText(QXPictureNode& picture);
    static platform::Size previewSize(QXPictureNode& picture);

    // ---- Observation ----
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfTaskNodeDidChangeProperty(QXTaskNode* node, const std::string& property) override;
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* node, const std::string& property) override;
    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode* node, const std::string& property) override;
    void notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode* node, const std::string& property) override;
    void notifiedOfCommentNodeDidChangeProperty(QXCommentNode* node, const std::string& property) override;
    void notifiedOfLayoutContextWillInvalidate(QXLayoutContext* context) override;
    void notifiedOfLayoutContextDidChangeSelection(QXLayoutContext* context, const QXSelection& selection) override;
    void notifiedOfLayoutContextDidChangeFilter(QXLayoutContext* context, QXFilterNode* filter) override;

    void updateSelection();
    void postUpdateCollapse();
    void updateCollapse();

    // The quick view of the branch's picture beside a rectangle of this view; nothing without a picture.
    void showPictureQuickView(QXBranchNode& branch, const platform::Rect& rect);
    QXBranchNode* branchAtRow(int64_t row) const { return static_cast<QXBranchNode*>(itemAtRow(row)); }
    int64_t rowForBranch(const QXBranchNode* branch) const { return rowForItem(const_cast<QXBranchNode*>(branch)); }

private:
    std::shared_ptr<platform::TableColumn> makeColumn(const std::string& identifier);
    void buildMenus();
    bool isEmptyColumn(const std::string& identifier);
    std::string disabledColumnsKey() const;
    std::string widthsKey() const;
    void setupTimeFormat();
    void restoreColumnsOrder();
    std::shared_ptr<QXTaskNode> taskOf(QXBranchNode* branch) const;
    void applyNewRelations(const std::vector<QXPredecessorsFormatter::Item>& items, QXTaskNode& task);
    bool setResources(const std::string& text, QXBranchNode* branch);
    void showInvalidDateAlert();
    void moveBranch(QXBranchNode* branch, int64_t by);
    void selectBranchLater(QXBranchNode* branch);
    void removeHoverRects();
    void observeEditedText(bool observe);
    void editedTextDidChange();
    void attachDatePicker(const std::string& identifier, QXBranchNode* branch);
    void detachDatePicker();
    std::vector<std::shared_ptr<QXBranchNode>> childrenOf(QXBranchNode* parent) const;

    QXWindowControlling* m_controller = nullptr;
    std::shared_ptr<QXBranchNode> m_rootBranch;
    std::shared_ptr<QXLayoutContext> m_context;
    QXDocumentNode* m_documentNode = nullptr;
    std::string m_layoutName = "outline";
    std::vector<std::shared_ptr<platform::TableColumn>> m_columnStorage;
    std::shared_ptr<platform::Menu> m_menuTM, m_menuPM, m_menuST;
    std::shared_ptr<platform::Cell> m_titleCell, m_textCell, m_imageSetCell;
    std::shared_ptr<platform::Cell> m_priorityPopUpCell, m_completionPopUpCell;
    std::optional<std::map<std::string, double>> m_widthStorage;
    std::set<std::string> m_expandedTextNote;
    double m_headerHeight = 0;
    double m_baseFontSize = 11;
    int64_t m_lockReload = 0;
    bool m_postUpdateCollapse = false;
    bool m_postedLoadColumns = false;
    bool m_neededForPrinting = false;
    bool m_widthRestoring = false;
    bool m_reloadPending = false;
    bool m_updatingCollapse = false;
    bool m_editing = false;
    std::vector<HoverRect> m_hoverRects;
    platform::Rect m_hoverVisibleRect;
    bool m_hoverRectsStale = true;
    std::unique_ptr<HSInfoTag> m_infoTag;
    HSDateTimeCell m_dateCell;
    std::weak_ptr<QXBranchNode> m_pickerBranch;
    bool m_pickerEditsEnd = false;
    bool m_resizingIndicators = false;
    bool m_completionTimer = false;
    bool m_completing = false;
};
