#pragma once

#include "canvas/QXLayoutContextObserver.h"
#include "canvas/QXSelection.h"
#include "document/QXDocumentSaveParticipant.h"
#include "document/QXPrintingViewOwner.h"
#include "inspectors/QXInspectedWindow.h"
#include "inspectors/QXWindowSlots.h"
#include "media/QXCaptureTarget.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowDelegate.h"
#include "utilities/HSBroadcaster.h"
#include "views/QXMapViewHost.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Matrix;
class Menu;
class MenuItem;
class PopUpButton;
class UserInterfaceItem;
class Toolbar;
class ToolbarItem;
class View;
class Window;
} // namespace platform

class QXAttachToolsController;
class QXBackgroundInspector;
class QXIconsPopoverController;
class QXPopoverController;
class QXBranchNode;
class QXFilterNode;
class QXCommentNode;
class QXReferenceNode;
class QXStatisticPopoverController;
class QXBibliographyManager;
class QXOutlineMapView;
class QXCaptureController;
class QXCaptureToolsController;
class QXDocument;
class QXExportPanelController;
class QXDocumentNode;
class QXDocumentView;
class QXFormatBarManager;
class QXLayoutContext;
class QXMCMediaController;
class QXLayoutNode;
class QXViewsLayoutManager;
class QXDocumentPrintView;
class QXPrintingView;
class QXShareManager;
class QXWindowControlling;

// Layout numbers of a document window.
enum QXDocumentLayout : int {
    QXLayoutNotChosen = -1,
    QXLayoutMindMap = 0,
    QXLayoutTopDown = 1,
    QXLayoutLeftRight = 2,
    QXLayoutOutline = 3,
    QXLayoutTimeline = 4,
    QXLayoutTopDownRight = 5,
    QXLayoutRightLeft = 6,
    QXLayoutGantt = 7,
    QXLayoutNone = 8,
    QXLayoutPrint = 9,
};

inline constexpr const char QXSelectionChangedNotification[] = "QXSelectionChanged";
inline constexpr const char QXDocumentWillChangeNotification[] = "QXDocumentWillChange";
inline constexpr const char QXDocumentDidChangeNotification[] = "QXDocumentDidChange";
inline constexpr const char QXFocusModeChangedNotification[] = "QXFocusModeChanged";

// The controller of one document window: it makes the view of each layout on first request, places them
// through its views layout manager with the note pane and the inspector sidebar, routes the selection, keeps
// the window's interface state inside the document, writes the preview pictures on save, and carries out and
// validates the window's menu and toolbar commands.
//
// Views, the inspector sidebar and the note editor are slots: the subsystems that build them register a maker
// (setViewMaker, setInspectorManagerMaker, setTextNoteEditorMaker); until then a layout is shown by a plain
// canvas view, and the sidebar and the note pane stay empty.
class QXWindowController : public platform::WindowController,
                           public platform::WindowDelegate,
                           public HSObserver,
                           public QXLayoutContextObserver,
                           public QXDocumentSaveParticipant,
                           public QXPrintingViewOwner,
                           public QXInspectedWindow,
                           public QXMapViewHost,
                           public QXCaptureTarget,
                           public platform::ToolbarDelegate {
public:
    // The views of a window, in the order documentViews() answers them.
    enum class ViewKind {
        MindMap,
        TopDown,
        TopDownRight,
        LeftRight,
        RightLeft,
        Outline,
        Timeline,
        GanttChart,
        GanttOutline,
        TimeOutline,
        PrintLayout,
    };
    static constexpr size_t ViewKindCount = 11;
    // Makes the view of a kind for a controller; the view derives from platform::View and QXDocumentView.
    using ViewMaker = std::function<std::shared_ptr<platform::View>(QXWindowController&, ViewKind)>;
    static void setViewMaker(ViewKind kind, ViewMaker maker);
    using InspectorManagerMaker = std::function<std::shared_ptr<QXInspectorManaging>(QXWindowController&)>;
    static void setInspectorManagerMaker(InspectorManagerMaker maker);
    using TextNoteEditorMaker = std::function<std::shared_ptr<QXTextNoteEditing>(QXWindowController&)>;
    static void setTextNoteEditorMaker(TextNoteEditorMaker maker);
    using PanelMaker = std::function<std::shared_ptr<QXWindowPanel>(QXWindowController&)>;
    static void setLegendMaker(PanelMaker maker);
    static void setOverviewMaker(PanelMaker maker);

    QXWindowController();
    ~QXWindowController() override;

    // The layout name of a layout number ("mindmap", ...); empty for 8, 9 and others.
    static std::string layoutNameForLayout(int layout);
    // The layout name a view kind shows; empty for the Gantt chart and the print layout.
    static std::string layoutNameForViewKind(ViewKind kind);
    // The layout name of the map a document of the layout number shows when its window opens; empty when the
    // window shows no map (outline, Gantt chart, print layout).
    static std::string mapLayoutNameForDocumentLayout(int layout);

    // ---- Document ----
    QXDocument* qxDocument() const;
    QXDocumentNode* documentNode() const override;
    // Attaches a document (null detaches); the controller joins the document's window controllers first.
    void setQXDocument(const std::shared_ptr<QXDocument>& document);
    // Cancels delayed work and drops every lazily made view and owned object.
    void cleanup();
    void cleanupGanttView();

    // ---- Views and layouts ----
    std::shared_ptr<platform::View> viewOfKind(ViewKind kind);
    std::shared_ptr<platform::View> mindMapView() { return viewOfKind(ViewKind::MindMap); }
    std::shared_ptr<platform::View> outlineMapView() { return viewOfKind(ViewKind::Outline); }
    std::shared_ptr<platform::View> timelineMapView() { return viewOfKind(ViewKind::Timeline); }
    std::shared_ptr<platform::View> timeOutlineMapView() { return viewOfKind(ViewKind::TimeOutline); }
    std::shared_ptr<platform::View> ganttMapView() override { return viewOfKind(ViewKind::GanttChart); }
    std::shared_ptr<platform::View> ganttOutlineMapView() { return viewOfKind(ViewKind::GanttOutline); }
    std::shared_ptr<platform::View> printLayoutView() { return viewOfKind(ViewKind::PrintLayout); }
    // Whether a view of that kind has been made.
    bool hasViewOfKind(ViewKind kind) const { return m_views[size_t(kind)] != nullptr; }
    std::vector<std::shared_ptr<platform::View>> documentViews();
    std::shared_ptr<platform::View> documentView() override;
    // Hands the keyboard to the document view (the map itself, not its scroll view); false when it cannot take it.
    bool giveKeysToDocumentView();
    std::shared_ptr<platform::View> workAreaView();
    QXDocumentView* documentViewInterface();
    QXLayoutContext* layoutContext() override;
    std::shared_ptr<QXLayoutNode> layoutNode() override;
    std::shared_ptr<QXLayoutNode> printedLayoutNode() override;
    int documentLayout() const override { return m_documentLayout; }
    void setDocumentLayout(int layout) override;
    void layoutDocumentViews() override { layoutDocumentViews(false); }
    void layoutDocumentViews(bool force);
    void performLayoutDocumentViews();
    void updateMainMenu();
    // The rectangle of the work area on the screen.
    platform::Rect workAreaScreenRect() override;

    // ---- Selection ----
    QXSelection::Ptr selection() override;
    void setSelection(QXSelection::Ptr selection) override;
    QXBranchNode* selectedBranch() override;

    // ---- Owned objects ----
    QXViewsLayoutManager& viewsManager();
    bool hasViewsManager() const { return m_viewsManager != nullptr; }
    QXInspectorManaging& inspectorManager();
    QXTextNoteEditing& textNoteEditor();
    QXWindowPanel* legendInspector() override;
    QXWindowPanel* overviewInspector();
    // The media library window of this document window, made on first use.
    QXMCMediaController& mediaController();
    QXFormatBarManager& formatBarManager();
    std::map<std::string, platform::Data>& cachedPreview() { return m_cachedPreview; }

    bool isTextNoteVisible() const override { return m_textNoteVisible; }
    void setTextNoteVisible(bool visible) { m_textNoteVisible = visible; }
    bool isOverviewVisible() const { return m_overviewVisible; }
    void setOverviewVisible(bool visible) { m_overviewVisible = visible; }
    bool isLegendVisible() const { return m_legendVisible; }
    void setLegendVisible(bool visible) { m_legendVisible = visible; }
    bool isFormatBarShown() const { return m_showFormatBar; }
    bool isBrainStormMode() const { return m_brainStorm; }
    // The inspector sidebar: shows or hides it (an inspector type of 0 when shown without one).
    void setShowInspector(bool show);

    // ---- Interface state and previews (QXWindowController+UIState.cpp) ----
    void saveUIState();
    void restoreUIState();
    void documentWillSave(bool implicitlyCancellableAutosave) override;
    void savePreviewImages(bool onMainThread = true);

    // ---- Map pictures (QXWindowController+MapPreview.cpp) ----
    platform::Data generateJPGPreview();
    platform::Data generateJPGPreviewWithMaxImageSize(platform::Size maximum);
    platform::Data generatePNGPreviewWithMaxImageSize(platform::Size maximum);
    // A picture of the map of the window's layout fitted into the maximum size (0: natural size).
    std::optional<platform::Image> generateExportPictureWithOptions(int32_t drawMask, platform::Size maximum,
                                                                    const std::string& rootBranchId = {});

    // ---- Export, pack and document panels (QXWindowController+Export.cpp) ----
    QXExportPanelController& exportPanelController();
    bool hasExportPanelController() const { return m_exportPanelController != nullptr; }
    // The picture of the window's map in the set's format (a negative size: no limit).
    std::optional<platform::Data> pictureForExportOptions(const platform::PropertyValue::Dictionary& options,
                                                          platform::Size maxImageSize);
    // The export sheet on a fresh controller preset to the type; the alert when there is no branch.
    void exportWithType(int64_t type);
    void quickExport();
    // The folder a save panel starts in: the one kept under the defaults key, else (with the fallback) the
    // document's folder, or the Documents folder for a document never saved.
    std::string saveFolder(const std::string& folderKey, bool documentFolderFallback);
    // Project XML (7), OPML (9) and the intermediate XML (8) without the sheet.
    void directExport(int32_t type);
    void packAndGo();
    void archiveForWindows();
    void togglePack();
    // The document settings ("showDocummentSettings:") and additional folders ("showAdditionalFoldersPanel:")
    // sheets, made by the inspectors; without a maker the action is not offered.
    static void setDocumentPanelMaker(const std::string& action, PanelMaker maker);

    // ---- Menus ----
    // The main menu's branch information submenu for this window (none in the Gantt layout): the same menu
    // object while its items stay the same, so that a menu bar built with it keeps them.
    std::shared_ptr<platform::Menu> branchInfoMenu();
    static std::string keyForDocumentLayout(int layout);

    // ---- Toolbar (QXWindowController+Toolbar.cpp) ----
    void setupToolbar();
    platform::Toolbar* toolbar();
    // Makes the item of an identifier of the item table; for an item to be inserted into the window's toolbar a
    // pop-up is filled and kept, for one shown only in the customization sheet it shows the item's image alone.
    std::shared_ptr<platform::ToolbarItem> toolbarItemForIdentifier(const std::string& identifier, bool willBeInserted);
    std::shared_ptr<platform::ToolbarItem> toolbarItemForItemIdentifier(platform::Toolbar& toolbar,
                                                                        const std::string& identifier,
                                                                        bool willBeInserted) override;
    std::vector<std::string> toolbarDefaultItemIdentifiers(platform::Toolbar& toolbar) override;
    std::vector<std::string> toolbarAllowedItemIdentifiers(platform::Toolbar& toolbar) override;
    std::vector<std::string> toolbarSelectableItemIdentifiers(platform::Toolbar& toolbar) override;
    // The pop-up buttons of the inserted "QXViews", "QXLevels", "QXFocusMode" and "QXNumbering" items.
    platform::PopUpButton* toolbarMapViewPopUpButton() const { return m_toolbarMapViewPopUpButton.get(); }
    platform::PopUpButton* toolbarLevelsPopUpButton() const { return m_toolbarLevelsPopUpButton.get(); }
    platform::PopUpButton* toolbarFocusModePopUpButton() const { return m_toolbarFocusModePopUpButton.get(); }
    platform::PopUpButton* toolbarNumberingPopUpButton() const { return m_toolbarNumberingPopUpButton.get(); }
    static std::string viewNameForType(const std::string& type);
    static std::vector<std::string> toolbarDefaultItemIdentifiers(bool styleTemplate);
    static std::vector<std::string> toolbarAllowedItemIdentifiers(bool styleTemplate);
    static std::vector<std::string> toolbarSelectableItemIdentifiers(bool styleTemplate);
    // The view types of the map-view pop-up with their layout tags (the first four for a style template).
    static std::vector<std::pair<std::string, int>> viewsTypes(bool styleTemplate);
    static int64_t typeForSegment(int64_t segment);
    static int64_t segmentForType(int64_t type);
    std::optional<platform::Image> menuIconForTag(int64_t tag);
    bool isStyleTemplate() const override;

    // ---- Validation (QXWindowController+Validation.cpp) ----
    bool validateMenuItem(platform::MenuItem& item) override;
    bool validateToolbarItem(platform::ToolbarItem& item) override;

    // ---- Commands (QXWindowController+Actions.cpp) ----
    void switchToView(int64_t layout) override;
    void togglePrintView();
    void toggleTextEditor() override;
    void showTextEditor();
    void hideTextEditor();
    void switchTextEditor();
    // The note pane's text takes the keyboard: the note is there to be written.
    void focusTextNote();
    void toggleFormatBar();
    void toggleFilter();
    void toggleCompactMap();
    void toggleFocusMode(int64_t tag);
    void toggleOverview();
    void toggleLegend();
    void toggleCollapser();
    void changeLevel(int64_t level);
    void toggleInspector(int64_t type);
    void fitToScreen();
    void actualSize();
    void zoomIn();
    void zoomOut();
    void switchDocumentNumbering(int64_t numbering);

    // ---- The window ----
    std::string windowTitleForDocumentDisplayName(const std::string& displayName) override;
    bool windowShouldClose(platform::Window& window) override;
    void windowWillClose(platform::Window& window) override;
    void windowDidBecomeMain(platform::Window& window) override;
    void windowDidBecomeKey(platform::Window& window) override;
    void windowDidResignKey(platform::Window& window) override;

    // ---- Printing (QXWindowController+Printing.cpp) ----
    // What the document views ask of this window.
    QXWindowControlling& viewsBridge();
    // The poster the document prints, set to the layout shown (or, in the print layout, the one before it).
    std::shared_ptr<QXPrintingView> qxPrintingView();
    QXDocumentPrintView* documentPrintView();
    std::shared_ptr<platform::View> printingView() override;
    void preparePrintInfo(platform::PrintInfo& info) override;

    // ---- What the inspectors take of the window ----
    const void* notificationObject() const override { return this; }
    platform::Window* inspectedWindow() override { return isWindowLoaded() ? window().get() : nullptr; }
    int64_t activeInspectorType() override { return inspectorManager().activeInspectorType(); }
    platform::PrintInfo* documentPrintInfo() override;
    // The print options of the inspector act on the poster the window prints.
    void printActualSize() override;
    void printScaleToFitPages() override;
    void reloadPrintInfo() override;
    // What the poster covers: the whole map (0) or the focused branch and filter carried into the print layout (1).
    int64_t printingArea() override;
    void setPrintingArea(int64_t area) override;
    bool printingAreaEnabled() override;
    // The logo printed on the pages, kept while the window lives.
    const std::optional<platform::Image>& printLogoImage() const { return m_printLogoImage; }
    void setPrintLogoImage(const platform::Image& image) override;
    // The print pictures of the outline and Gantt layouts (the window showing them), which exports and previews of
    // those layouts take in place of a map; `maximum` as in QXMapPreview::printPicture.
    std::optional<platform::Image> imageForOutline(platform::Size maximum = {});
    std::optional<platform::Image> imageForGantt(platform::Size maximum = {});

    // ---- Branch commands and the map views (QXWindowController+Branches.cpp) ----
    // Registers the map view of each canvas layout (a map view in a scaling scroll view) where no other maker is.
    static void registerMapViewMakers();
    std::shared_ptr<QXLayoutContextObserver> layoutContextObserver() override;
    std::shared_ptr<QXLayoutContext> takeLaidOutContext(const std::string& layoutName) override;
    void addBranch(int64_t tag) override;
    void addSubbranch() override;
    void addPrebranch() override;
    void addRootBranch(std::optional<platform::Point> canvasPoint) override;
    // The corner of the rectangle nearest to a point inside it: the nearer edge on each axis, compared in single
    // precision, a tie going to the larger coordinate.
    static platform::Point nearestCorner(const platform::Rect& rect, platform::Point point);
    void removeSelectedNodes() override;
    QXWindowControlling* windowControlling() override { return &viewsBridge(); }
    void currentToolDiscardedWithKeyCode(int keyCode) override;
    // References of the attachments list (QXWindowController+References.cpp).
    void executeReference(const std::shared_ptr<QXReferenceNode>& reference) override;
    void showReferenceInInspector(const std::shared_ptr<QXReferenceNode>& reference) override;
    void copyReference(const std::shared_ptr<QXReferenceNode>& reference) override;
    // Media-library items dragged onto the map are found in the shared catalog and recorded as recently used.
    static void installMediaLibraryDrops();
    // The tool editing in one of this window's layout contexts commits what it holds.
    void commitEditingTool();
    // Every edit in progress in the window reaches the model: a field or table cell being typed, a title or comment
    // being edited in place, the note pane's text. Recording leaves the title or comment editor and the note pane
    // going on.
    void commitEditing(platform::EditingCommit commit) override;

    // ---- Editing commands of the Edit, Insert, Format and Map menus ----
    // Clipboard and tab-indented text (QXWindowController+Clipboard.cpp).
    void copy();
    void copyStyles();
    void cut();
    void paste(int64_t tag);
    void pasteWithoutStyles();
    void pasteStyles();
    void copyAsSelection(bool asSelection, bool asStyles, bool asString);
    void pasteNodes(bool nodes, bool styles, bool asAttachments);
    static std::string tabularTextFromBranches(const std::vector<std::shared_ptr<QXBranchNode>>& branches);
    static std::string tabularTextFromBranch(const QXBranchNode& branch, int32_t level);
    static std::vector<std::shared_ptr<QXBranchNode>> textbranchesFromTabularText(const std::string& text);
    static int64_t levelForString(const std::string& line);
    // Where pasted material goes, in the current view's coordinates, and the same on the canvas.
    platform::Point clickPoint();
    platform::Point canvasClickPoint();
    // Removal (QXWindowController+Branches.cpp).
    void removeBranch();
    void removeBranchSection();
    void removePicture();
    void removeIcon(int64_t tag);
    void removeComment();
    void removeBranchPictures();
    void removeFloating();
    void deleteSelection();
    // Brainstorm mode (QXWindowController+BrainStorm.cpp).
    void toggleBrainStorm();
    void beginBrainStorm();
    void nextBrainStorm() { nextBrainStormAndApplyLastChange(false); }
    void nextBrainStormAndApplyLastChange() { nextBrainStormAndApplyLastChange(true); }
    void nextBrainStormAndApplyLastChange(bool keep);
    void endBrainStorm() { endBrainStormAndApplyLastChange(false); }
    void endBrainStormAndApplyLastChange() { endBrainStormAndApplyLastChange(true); }
    void endBrainStormAndApplyLastChange(bool keep);
    // Leaves the branch being typed as one undo step with its title, or takes it away as if never added.
    void finishBrainStormBranch(bool keep);
    void activateBranchTitleEditing(const std::shared_ptr<QXBranchNode>& branch);
    QXBranchNode* brainStormBranch() const { return m_brainStormBranch.get(); }
    // Shapes and connection styles (QXWindowController+Styles.cpp).
    void switchRootShape(int64_t frameType);
    void applyConnectionAttributes(const platform::PropertyValue::Dictionary& attributes);
    void applyTaskShapeAttributes(const platform::PropertyValue::Dictionary& attributes, bool forSum);
    void setBranchShape(int64_t frameType);
    void clearStyles();
    void clearAllStyles();
    // Pictures, comments and attachments (QXWindowController+Attachments.cpp).
    void addPicture(int64_t tag);
    void addBranchPictureWithPath(const std::string& path);
    void addFloatingPictureWithPath(const std::string& path);
    void addFloatingComment();
    // Gives the selected branch a comment when it has none and opens it as a note, its text selected.
    void addComment();
    std::shared_ptr<QXReferenceNode> addTextNoteWithString(const std::string& text) override;
    // Shows the note pane editing that text note (other references are ignored).
    void openTextNoteEditorWithReference(const std::shared_ptr<QXReferenceNode>& reference);
    // Shows a picture reference with an image in the quick view beside its cell in the layout shown (other
    // references are ignored).
    void openPictureWithReference(const std::shared_ptr<QXReferenceNode>& reference);
    // The same on the next pass of the run loop, when the views know the note.
    void openTextNoteEditorLater(const std::shared_ptr<QXReferenceNode>& note);
    void addHyperlinkAttachmentWithURL(const std::string& url) override;
    // A hyperlink as typed (scheme added when missing) attached to the selected branch; null when it is empty.
    std::shared_ptr<QXReferenceNode> attachHyperlink(const std::string& link, const std::string& label);
    void addAttachmentOfType(int32_t subtype);
    std::shared_ptr<QXReferenceNode> addAttachmentFileOfType(const std::string& path, int32_t subtype);
    using QXMapViewHost::addAttachmentImage;
    std::shared_ptr<QXReferenceNode> addAttachmentImage(const platform::Image& image, QXBranchNode& branch,
                                                        const std::string& name = {});
    // The folder of pictures attached from the pasteboard.
    static std::string externalImagesFolder();
    // Detaching (QXWindowController+Detach.cpp).
    void detachPicture();
    void detachBranch();
    void detachBranchAsDocument();
    void detachFloatingNode();
    // Branch data display (QXWindowController+BranchData.cpp).
    void showAllBranchData(bool show);
    void resetBranchData();
    void toggleBranchDataProperty(const std::string& property);
    bool branchDataProperty(const std::string& property) override;
    void setBranchDataProperty(bool show, const std::string& property) override;
    // Outline, task and Gantt actions (QXWindowController+Project.cpp).
    // The outline of the layout shown (outline, time outline, Gantt table); null in other layouts.
    QXOutlineMapView* activeOutlineView();
    // Whether the active outline's selected row may take "moveItemUp:", "moveItemDown:", "indentItem:" or
    // "outdentItem:"; in the map layouts the answer of moveMapSelection.
    bool canMoveOutlineSelection(const std::string& action);
    // The same actions in the map layouts (QXWindowController+Branches.cpp), on the one selected branch: indent makes
    // it the last sub-branch of the sibling before it, outdent the sibling after its parent, move up and down swap it
    // with a neighbour; only among branches on its side of the centre, and an outdented main branch takes its former
    // parent's side. Whether the action applies; done only when `perform`.
    bool moveMapSelection(const std::string& action, bool perform);
    void linkSelectedTask();
    void unlinkSelectedTask();
    void activeTask();
    void makeBranchConnection();
    // Statistics, style files (QXWindowController+Statistics.cpp).
    QXStatisticPopoverController& statisticController();
    void showStatistic(platform::UserInterfaceItem* sender);
    void loadCustomStyle();
    void openStylePanelDidEnd(const std::string& path);

    // Style and shape pickers (QXWindowController+Pickers.cpp). Each grid answers null when its list cannot be
    // read. Columns or rows of -1 are derived from the other count and the list's length; a cell size of zero is
    // 64 x 48 and a negative spacing 6.
    std::shared_ptr<platform::Matrix> documentStylesViewColRowSpacingIconSize(int64_t columns, int64_t rows,
                                                                              double spacing, platform::Size size);
    std::shared_ptr<platform::Matrix> branchShapesViewForRoot(bool root, int64_t columns, int64_t rows,
                                                              double spacing, platform::Size size);
    std::shared_ptr<platform::Matrix> taskShapesViewForSum(bool sum, int64_t columns, int64_t rows, double spacing,
                                                           platform::Size size);
    std::shared_ptr<platform::Matrix> connectionStylesViewColRowSpacingIconSize(int64_t columns, int64_t rows,
                                                                                double spacing, platform::Size size);
    std::shared_ptr<platform::Matrix> documentStylesView();
    std::shared_ptr<platform::Matrix> documentStylesInspectorView();
    std::shared_ptr<platform::Matrix> branchShapesView();
    std::shared_ptr<platform::Matrix> rootShapesView();
    std::shared_ptr<platform::Matrix> branchShapesInspectorView(bool root);
    std::shared_ptr<platform::Matrix> standardTaskShapesView();
    std::shared_ptr<platform::Matrix> summaryTaskShapesView();
    std::shared_ptr<platform::Matrix> taskShapesInspectorView(bool sum);
    std::shared_ptr<platform::Matrix> connectionStylesInspectorView();
    // Made once and kept.
    std::shared_ptr<platform::Matrix> colorStylesView();
    // The colour styles again, as the map inspector's colour-scheme section shows them.
    std::shared_ptr<platform::View> colorSchemesView() override;
    // The popovers of the pickers, shown next to the sender (a view, a toolbar item; a menu item or key points at
    // the selected branch).
    void showDocumentStyles(platform::UserInterfaceItem* sender);
    void showBranchShapes(platform::UserInterfaceItem* sender);
    void showRootShape(platform::UserInterfaceItem* sender);
    void showColorStyles(platform::UserInterfaceItem* sender);
    void fillBackgroundPattern(platform::UserInterfaceItem* sender);
    void showIcons(platform::UserInterfaceItem* sender);
    // The icons popover next to a rectangle of a view (the whole view when the rectangle is empty).
    void showIconsForView(platform::View& view, const platform::Rect& rect, QXSelection::Ptr selection = nullptr);
    // Applying a choice by its position in the list; positions outside it do nothing.
    void switchDocumentStyle(int64_t index);
    void switchColorStyle(int64_t index);
    // The popover controllers made so far (null before first use): the document styles per layout number.
    QXPopoverController* documentStylesController(int layout) const;
    QXPopoverController* branchShapeController() const;
    QXPopoverController* rootShapeController() const;
    QXPopoverController* standardTaskShapeController() const;
    QXPopoverController* summaryTaskShapeController() const;
    QXPopoverController* colorStylesController() const;
    QXIconsPopoverController* iconsController() const { return m_iconsController.get(); }
    // The paged choosers of the inspectors, made once per key with their grid and the localized title: an empty
    // key is the current layout's ("0" for every map layout), an empty title "Styles".
    QXCollectionInspector* stylesControllerForKeyWithTitle(const std::string& key, const std::string& title);
    QXCollectionInspector* stylesController() override;
    QXCollectionInspector* branchStylesControllerForRoot(bool root, const std::string& title) override;
    QXCollectionInspector* taskShapesControllerForSum(bool sum, const std::string& title) override;
    QXCollectionInspector* connectionStylesController() override;
    QXBackgroundInspector* backgroundInspector() const { return m_backgroundInspector.get(); }

private:
    void registerPickerActions();
    // Closes and drops the pickers' popovers and grids.
    void dropPickers();
    // Shows the popover of a grid next to the sender; false when there is nothing to show it next to.
    bool showPickerPopover(QXPopoverController& popover, platform::UserInterfaceItem* sender);
    // Where a picker opened by a toolbar item or a menu points.
    std::optional<std::pair<platform::View*, platform::Rect>> pickerAnchor(platform::UserInterfaceItem* sender);
    QXCollectionInspector* collectionFor(const std::string& key, const std::string& title,
                                         const std::function<std::shared_ptr<platform::Matrix>()>& grid);
    std::map<int, std::shared_ptr<QXPopoverController>> m_stylesControllers;
    std::map<std::string, std::shared_ptr<QXCollectionInspector>> m_styleCollections;
    std::shared_ptr<QXPopoverController> m_branchShapeController, m_rootShapeController, m_stdTaskShapeController,
        m_sumTaskShapeController, m_colorStylesController;
    std::shared_ptr<platform::Matrix> m_colorStylesMatrix, m_colorSchemesMatrix;
    // A new grid of the colour styles, at most that many columns wide; none when the list cannot be read.
    std::shared_ptr<platform::Matrix> makeColorStylesGrid(int64_t mostColumns);
    std::shared_ptr<QXIconsPopoverController> m_iconsController;
    std::shared_ptr<QXBackgroundInspector> m_backgroundInspector;

private:
    void registerEditingActions();
    void registerClipboardActions();
    void registerStyleActions();
    void registerAttachmentActions();
    void registerProjectActions();
    void registerStatisticActions();
    // The centre of the visible part of the current layout's view, in its coordinates.
    platform::Point visibleCentre();
    // The offset of a floating object placed beside the branch: 0.7 of its cell, further left by `leftShift`
    // when the branch's group grows to the left, upwards when it grows up.
    platform::Point floatingOffsetBesideBranch(QXBranchNode* branch, double leftShift, platform::Size noCell);
    void pastePicture(const platform::Data& data, const std::string& name, bool option);
    void pasteStylesFromClipboard();
    void pasteClipboardNodes(bool styles, bool asAttachments);
    std::shared_ptr<QXBranchNode> m_brainStormBranch;
    // The undo step that added the branch being typed.
    uint64_t m_brainStormStep = 0;
    std::shared_ptr<QXStatisticPopoverController> m_statisticController;
    std::shared_ptr<QXBibliographyManager> m_bibliographyGenerator, m_bibliographyManager, m_citationsManager;

public:
    // ---- Presentation, find, spelling, speech, capture and sharing (QXWindowController+Presentation.cpp,
    //      +Services.cpp) ----
    // The application's presentation settings, shared by every window.
    struct PresentationSettings {
        int32_t branchUpToLevel = 0;   // deepest level Next and Previous stop at (roots are level 0)
        int32_t expandLevels = 0;      // 0: none; 1: the branch shown; 2 or more: also its children
        int32_t autocollapseLevel = 0; // collapse depth on restart; 0 or less: the up-to level
        int32_t zoomLevel = 0;         // above 0: focus mode at this scale
    };
    static PresentationSettings& presentationSettings();
    // What a presentation changed and how the window was before it.
    struct PresentationState;
    // Whether presentation mode may start in a layout (the map layouts and the timeline).
    static bool canPresentLayout(int layout);
    void enterPresentationMode();
    void restartPresentationMode();
    void leavePresentationMode();
    void presentationSelectBranch(QXBranchNode* branch);
    bool isPresentationMode() const override { return m_presentation != nullptr; }
    void togglePresentationMode() override;
    void presentationGoNext() override;
    void presentationGoPrev() override;
    void startSpeaking();
    void stopSpeaking();
    void activateInspector(int64_t type);
    void shareDocument(const std::string& service);
    QXShareManager& shareManager();
    // The validation of these commands; none for other actions.
    std::optional<bool> validateServiceItem(platform::MenuItem& item);
    // ---- Capture (QXWindowController+Capture.cpp) ----
    // The application's capture controller, with this window as its target.
    QXCaptureController& captureController();
    QXDocument* captureDocument() override { return qxDocument(); }
    QXSelection::Ptr captureSelection() override { return selection(); }
    platform::Window* captureWindow() override;
    std::shared_ptr<QXNode> addTextNoteWithText(const platform::AttributedString& text) override;
    QXCaptureToolsController& capturePopoverController();
    QXAttachToolsController& attachPopoverController();

    // ---- Observers ----
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* node, const std::string& property) override;
    void notifiedOfLayoutContextDidChangeSelection(QXLayoutContext* context, const QXSelection& selection) override;

protected:
    std::shared_ptr<platform::Window> makeWindow() override;
    void windowDidLoad() override;

private:
    void registerActions();
    // The view the zoom commands act on: the Gantt chart in the Gantt layout, else the document view.
    QXDocumentView* zoomingView();
    void registerExportActions();
    bool checkRootBranches();
    std::string chooseSaveFile(const std::vector<std::string>& types, const std::string& folderKey,
                               bool documentFolderFallback);
    void registerBranchActions();
    // The Gantt chart pane, its commands and the project sheets (QXWindowController+Gantt.cpp).
    void registerGanttActions();
    void registerCaptureActions();
    void notifySelectionChange();
    void documentOpenDelayed();
    // Selects in the current layout's context the branches selected in the layout left, or the document.
    void carrySelection(QXLayoutContext* left, const QXSelection::Nodes& branches);
    void undoDidOpenGroup();
    void undoWillCloseGroup();
    void observeDocument(QXDocument* document);
    void stopObservingDocument();
    int64_t numberFromSender(platform::UserInterfaceItem* sender, int64_t fallback) const;

    std::weak_ptr<QXDocument> m_qxDocument;
    int m_documentLayout = QXLayoutNotChosen;
    std::array<std::shared_ptr<platform::View>, ViewKindCount> m_views;
    std::shared_ptr<QXViewsLayoutManager> m_viewsManager;
    std::shared_ptr<QXInspectorManaging> m_inspectorManager;
    std::shared_ptr<QXTextNoteEditing> m_textNoteEditor;
    std::shared_ptr<QXWindowPanel> m_legend, m_overview;
    std::shared_ptr<QXMCMediaController> m_mediaController;
    std::shared_ptr<QXFormatBarManager> m_formatBarManager;
    std::shared_ptr<platform::Toolbar> m_toolbar;
    std::shared_ptr<platform::PopUpButton> m_toolbarMapViewPopUpButton, m_toolbarLevelsPopUpButton,
        m_toolbarFocusModePopUpButton, m_toolbarNumberingPopUpButton;
    enum class ToolbarPopUp { MapView, Levels, Share, Numbering, FocusMode };
    void setupToolbarPopUp(ToolbarPopUp kind, platform::PopUpButton& button, platform::ToolbarItem& item);
    std::map<std::string, platform::Data> m_cachedPreview;
    std::shared_ptr<platform::Menu> m_branchInfoBaseMenu, m_branchInfoMenu;
    std::shared_ptr<QXWindowControlling> m_viewsBridge;
    std::shared_ptr<QXPrintingView> m_printingView;
    std::shared_ptr<QXDocumentPrintView> m_documentPrintView;
    std::shared_ptr<QXExportPanelController> m_exportPanelController;
    std::map<std::string, std::shared_ptr<QXWindowPanel>> m_documentPanels;
    std::shared_ptr<QXCaptureToolsController> m_capturePopover;
    std::shared_ptr<QXAttachToolsController> m_attachPopover;

    void registerServiceActions();
    void presentationStep(bool forward);
    std::shared_ptr<PresentationState> m_presentation;
    std::shared_ptr<QXShareManager> m_shareManager;
    platform::Rect m_presentationFrame;
    std::optional<double> m_presentationScale;

    bool m_showFormatBar = false;
    bool m_brainStorm = false;
    bool m_selectionChangePending = false;
    // The branch the delayed opening selects, chosen from the document as it opened.
    std::weak_ptr<QXBranchNode> m_openingSelection;
    bool m_overviewVisible = false, m_textNoteVisible = false, m_legendVisible = false;
    // Remembered while a layout change hides them.
    bool m_overviewWasVisible = false, m_legendWasVisible = false, m_textNoteWasVisible = false;
    // Taken over from the map layout while the print layout is shown.
    std::shared_ptr<QXBranchNode> m_printFocus;
    std::shared_ptr<QXFilterNode> m_printFilter;
    std::optional<platform::Image> m_printLogoImage;
    int64_t m_printInspectorType = -1;
    int m_printReturnLayout = QXLayoutMindMap;
    platform::NotificationCenter::Token m_openGroupToken = 0, m_closeGroupToken = 0;
    const void* m_observedUndoManager = nullptr;
    bool m_observingNode = false;
    bool m_askingToClose = false;
};
