#pragma once

#include "canvas/QXCellIndex.h"
#include "canvas/QXLayoutContextObserver.h"
#include "canvas/QXLayoutContextOwner.h"
#include "platform/ui/View.h"
#include "views/QXDocumentView.h"
#include "views/QXScaling.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXBranchNode;
namespace platform {
class FontPanel;
}
class QXLayoutCell;
class QXLayoutContext;
class QXMapViewHost;
class QXScalingScrollView;

// The view of a canvas layout ("mindmap", "topdown", "topdownright", "leftright", "rightleft", "timeline"): a
// white page with a shadow on a grey surround, the map drawn on it by the view's layout context at the zoom
// of its scaling scroll view, and the input of the map: clicks go to the context's cells, which start their
// tools, and what no cell takes starts the selection tool, pans or adds a root branch; keys add, remove,
// reorder and navigate branches or start title editing.
//
// Coordinates: canvas coordinates are the cells'; view coordinates are the view's own (not flipped). Canvas
// to view: translate by the page origin, scale by the page scale, translate by minus the canvas origin.
class QXMindMapView : public platform::View,
                      public QXDocumentView,
                      public QXScaling,
                      public QXLayoutContextObserver,
                      public QXLayoutContextOwner {
public:
    explicit QXMindMapView(QXMapViewHost* host);
    ~QXMindMapView() override;

    // Set once.
    void setLayoutName(const std::string& name);
    const std::string& layoutName() const { return m_layoutName; }
    QXMapViewHost* host() const { return m_host; }
    // Makes the view's layout context (or keeps the one it has) and restores zoom and centre.
    void attachToController();
    void detachFromController() override;
    QXLayoutContext* layoutContext() const override { return m_context.get(); }
    std::shared_ptr<QXLayoutContext> sharedLayoutContext() const { return m_context; }
    QXScalingScrollView* scalingScrollView() const;

    // Zoom, through the enclosing scaling scroll view.
    double scaleFactor() const override;
    void setScaleFactor(double scale) override;
    void fitToScreen() override;
    void scaleToFitIfBig() override;
    void zoomIn() override;
    void zoomOut() override;
    void actualSize() override { setScaleFactor(1); }

    // QXScaling.
    double scalingMinFactor() const override { return 0.1; }
    double scalingMaxFactor() const override { return 4.0; }
    platform::Rect scalingContentsRect() override;
    void reflectScalingFactor() override;
    // Canvas coordinates.
    std::optional<platform::Point> unscaledPointForPoint(platform::Point point) const override {
        return documentTransform().inverted().transformPoint(point);
    }
    platform::Point pointForUnscaledPoint(platform::Point point) const override {
        return documentTransform().transformPoint(point);
    }

    platform::Rect pageBounds() const { return m_pageBounds; }
    double pageScale() const { return m_pageScale; }
    platform::AffineTransform documentTransform() const;
    platform::Point lastMapCenter() const { return m_lastMapCenter; }
    int64_t overviewChangeCount() const { return m_changeCount; }
    platform::Rect overviewDocumentViewFrame() const { return m_pageBounds; }
    // The whole map scaled into an image of that size (the overview's preview).
    platform::Image overviewPreviewOfSize(platform::Size size);
    // The text of the last accessibility announcement.
    const std::string& lastAnnouncement() const { return m_lastAnnouncement; }

    // The view.
    bool isOpaque() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    bool acceptsFirstMouse(const platform::Event&) const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void viewWillMoveToWindow(platform::Window* window) override;
    void viewDidMoveToWindow() override;
    void viewDidMoveToSuperview() override;
    void resizeWithOldSuperviewSize(platform::Size oldSize) override;
    void drawRect(const platform::Rect& dirtyRect) override;
    void updateTrackingAreas() override;

    // Input.
    void mouseDown(const platform::Event& event) override;
    void rightMouseDown(const platform::Event& event) override;
    void otherMouseDown(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    void panCanvasWithEvent(const platform::Event& event);
    void keyDown(const platform::Event& event) override;
    void selectAll();
    // Flips whether the branches of this layout are placed by the layout (not by hand).
    void autolayoutBranches();
    // The font panel's change applied to the title font of each selected branch and floating comment; only
    // while the window is key and this view is first responder.
    void changeFont(const platform::FontPanel& panel);
    // Face, size and collection.
    static constexpr uint64_t validModesForFontPanel() { return 7; }
    bool validateUserInterfaceItem(const platform::UserInterfaceItem& item) override;
    bool validateMenuItem(platform::MenuItem& item) override;
    uint64_t draggingEntered(platform::DraggingInfo& info) override { return draggingUpdated(info); }
    uint64_t draggingUpdated(platform::DraggingInfo& info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;

    // The index an Option-arrow key moves a branch to among its n siblings, from its index i, its group's
    // layout type and its parent's; the same index when it does not move. `siblingType` gives the layout type
    // of the sibling at an index.
    enum class Arrow { Up, Down, Left, Right };
    static int64_t reorderIndex(int32_t type, int32_t parentType, Arrow arrow, int64_t i, int64_t n,
                                const std::function<int32_t(int64_t)>& siblingType);

    // QXLayoutContextOwner.
    std::optional<platform::AffineTransform> documentViewTransform() const override { return documentTransform(); }
    platform::Rect visibleRect() const override { return View::visibleRect(); }
    platform::Point convertPointFromWindow(platform::Point point) const override {
        return convertPointFromView(point, nullptr);
    }
    using View::setNeedsDisplay;
    void setNeedsDisplay() override {
        m_cellIndex.reset();
        View::setNeedsDisplay(true);
    }
    void setNeedsDisplayInRect(const platform::Rect& rect) override { View::setNeedsDisplayInRect(rect); }
    bool needsToDrawRect(const platform::Rect& rect) const override;
    bool hasKeyFocus() const override;
    void makeFirstResponder() override;
    bool isPresentationMode() const override;
    void addSubbranch() override;
    void autoscroll(const platform::Event& event) override;
    void showQuickViewWithPath(const std::string& path, const platform::Rect& rect) override;
    void showQuickViewWithImage(const platform::Image& image, const platform::Rect& rect) override;
    uint64_t dragPasteboard(platform::Pasteboard& pasteboard, const platform::Image& image, platform::Point at,
                            const platform::Event& event) override;

    // QXLayoutContextObserver.
    void notifiedOfLayoutContextDidInit(QXLayoutContext* context) override;
    void notifiedOfLayoutContextWillInvalidate(QXLayoutContext* context) override;
    void notifiedOfLayoutContextDidChangeSelection(QXLayoutContext* context, const QXSelection& selection) override;
    void notifiedOfLayoutContextDidChangeHighlights(QXLayoutContext* context, const QXSelection* highlights) override;
    void notifiedOfLayoutContextDidLayout(QXLayoutContext* context) override;

    // The selection follow-up (scrolling the last selected node into view), 0.1 s after the last change.
    void delayedSelectionChange();

    // Accessibility (QXMindMapView+Accessibility.cpp): a layout area whose children are the accessible cells of
    // the hit stack, or the title editor's text view while a title is edited.
    platform::View* activeEditView() const;
    std::vector<QXLayoutCell*> accessibilityTopLevelCells();
    platform::AccessibilityElementList accessibilityChildren();
    // The children that lie in the visible part of the view: what a screen reader can show of a large map without
    // asking every cell of it.
    platform::AccessibilityElementList accessibilityVisibleChildren();
    platform::AccessibilityElementList accessibilitySelectedChildren();
    bool accessibilityIsIgnored() override { return false; }
    std::string accessibilityRole() const override { return platform::AccessibilityLayoutAreaRole; }
    std::string accessibilityLabel() const override;
    std::vector<std::string> accessibilityAttributeNames() override;
    platform::AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    std::vector<std::string> accessibilityParameterizedAttributeNames() override;
    platform::AccessibilityValue accessibilityAttributeValueForParameter(
        const std::string& attribute, const platform::AccessibilityValue& parameter) override;
    int64_t accessibilityIndexOfChild(const platform::AccessibilityElement* child) override;
    platform::AccessibilityElement* accessibilityHitTest(platform::Point screenPoint) override;
    platform::AccessibilityElement* accessibilityFocusedUIElement() override;

private:
    void adjustCanvas();
    void adjustFrame();
    void saveCurrentMapCenter();
    void restoreSavedMapCenter();
    void reflectScrolledClipView();
    void delayedDetachFromController();
    void announce(const std::string& key);
    void moveSelectionWithArrow(Arrow arrow);
    void reorderSelectedBranch(Arrow arrow);
    bool isStyleTemplate() const;
    void startTitleEditing(const platform::Event& event);
    void showContextMenuFromKeyboard();
    // Draws the cells of the draw stack that meet a canvas rectangle, found through a grid of the cells' canvas
    // bounds, so that a repaint costs what it shows rather than the size of the map.
    void drawCellsInCanvasRect(const platform::Rect& dirtyCanvasRect);
    // How far past a cell's bounds its drawing may reach (outlines, antialiasing).
    static constexpr double CellInkMargin = 2;

    QXMapViewHost* m_host;
    std::string m_layoutName;
    std::shared_ptr<QXLayoutContext> m_context;
    std::shared_ptr<QXLayoutContext> m_overviewContext;
    bool m_detachPosted = false;
    platform::Rect m_canvasFrame;
    platform::Rect m_pageBounds;
    double m_pageScale = 1.0;
    int64_t m_changeCount = 0;
    bool m_ignoreScrolling = false;
    platform::Point m_lastMapCenter;
    bool m_hasMapCenter = false;
    platform::Size m_lastVisibleSize; // of the clip view's bounds, when it last moved

    double m_lastPageScale = 0;
    bool m_focusModeScrolling = false;
    bool m_drawing = false;
    // Selection changes made, and how many of them the last drawing of the whole visible rect on screen showed.
    uint64_t m_selectionChanges = 0;
    uint64_t m_selectionChangesShown = 0;
    platform::Rect m_drawingRect;
    std::string m_lastAnnouncement;
    std::optional<QXCellIndex> m_cellIndex;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
