#pragma once

#include "platform/graphics/AffineTransform.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TrackingArea.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class ClipView;
class Graphics;
class Image;
class ScrollView;
class Window;

// The name of the notification a view posts after its frame changed, when it posts them.
inline constexpr const char* ViewFrameDidChangeNotification = "ViewFrameDidChangeNotification";
// The name of the notification a view posts after its bounds changed (a clip view scrolled), when it posts them.
inline constexpr const char* ViewBoundsDidChangeNotification = "ViewBoundsDidChangeNotification";

// A rectangle of a window that draws itself and handles events. The frame places it in its superview's
// coordinates; the bounds give its own coordinates (y-up from the bottom-left, or y-down from the top-left
// when flipped). A view owns its subviews; its superview and window are non-owning links that the
// superview and window keep current.
//
// Drawing: setNeedsDisplay marks a rect dirty in the window; at the end of the run loop's pass the window
// paints once, visiting only the views that meet the dirty region, each drawRect clipped to it and wrapped
// in a saved graphics state.
class View : public Responder, public AccessibilityElement, public std::enable_shared_from_this<View> {
public:
    enum AutoresizingMask : uint64_t {
        NotSizable = 0,
        MinXMargin = 1,
        WidthSizable = 2,
        MaxXMargin = 4,
        MinYMargin = 8,
        HeightSizable = 16,
        MaxYMargin = 32,
    };
    enum class Ordering { Below = -1, Out = 0, Above = 1 };

    explicit View(Rect frame = {});
    ~View() override;

    // Geometry.
    Rect frame() const { return m_frame; }
    virtual void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin) { setFrame({origin, m_frame.size}); }
    void setFrameSize(Size size) { setFrame({m_frame.origin, size}); }
    Rect bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    void setBoundsOrigin(Point origin) { setBounds({origin, m_bounds.size}); }
    void setBoundsSize(Size size) { setBounds({m_bounds.origin, size}); }
    virtual bool isFlipped() const { return m_flipped; }
    // For views that choose their orientation when made, rather than by overriding isFlipped.
    void setFlipped(bool flipped);
    bool postsFrameChangedNotifications() const { return m_postsFrameChanged; }
    void setPostsFrameChangedNotifications(bool posts) { m_postsFrameChanged = posts; }
    bool postsBoundsChangedNotifications() const { return m_postsBoundsChanged; }
    void setPostsBoundsChangedNotifications(bool posts) { m_postsBoundsChanged = posts; }

    // The hierarchy.
    View* superview() const { return m_superview; }
    Window* window() const { return m_window; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    void addSubview(std::shared_ptr<View> view);
    void addSubview(std::shared_ptr<View> view, Ordering place, const View* relativeTo);
    void removeFromSuperview();
    void replaceSubview(const View* oldView, std::shared_ptr<View> newView);
    bool isDescendantOf(const View* view) const;
    virtual int64_t tag() const { return -1; }
    // This view or the first descendant (breadth first) with the tag.
    View* viewWithTag(int64_t tag);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool isHiddenOrHasHiddenAncestor() const;
    // Hooks for subclasses.
    virtual void viewWillMoveToWindow(Window*) {}
    virtual void viewDidMoveToWindow() {}
    virtual void viewDidMoveToSuperview() {}
    // Called on the superview after a subview was added and before one is removed.
    virtual void didAddSubview(View*) {}
    virtual void willRemoveSubview(View*) {}

    // Autoresizing: how the view follows a change of its superview's size.
    uint64_t autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(uint64_t mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }
    virtual void resizeSubviewsWithOldSize(Size oldSize);
    virtual void resizeWithOldSuperviewSize(Size oldSize);

    // Display.
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay(bool needsDisplay);
    void setNeedsDisplayInRect(const Rect& rect);
    // Paints this view's window now if anything is dirty.
    void displayIfNeeded();
    // Draws the part `dirtyRect` (bounds coordinates) of the view; the graphics state is already saved,
    // the context current and clipped.
    virtual void drawRect(const Rect& dirtyRect);
    virtual bool isOpaque() const { return false; }
    // Draws the view and its subviews into the current context, whose user space is this view's superview's
    // (or the window's) coordinates; only what meets `dirtyRect`, given in those coordinates.
    void drawHierarchy(Graphics& graphics, const Rect& dirtyRect);
    // The same with the user space in this view's own coordinates and `dirtyRect` in them.
    void drawContents(Graphics& graphics, const Rect& dirtyRect);

    // Printing: the pages a view lays out itself (first and last, from 1; none for automatic pagination)
    // and the rect of each such page.
    virtual std::optional<std::pair<int64_t, int64_t>> knowsPageRange() const { return std::nullopt; }
    virtual Rect rectForPage(int64_t) const { return m_bounds; }

    // Hit testing: the deepest visible view under `point`, given in the superview's coordinates.
    virtual View* hitTest(Point point);
    bool mouseInRect(Point point, const Rect& rect) const { return rect.contains(point); }
    virtual bool acceptsFirstMouse(const Event&) const { return false; }
    // Offers the key equivalent to the subviews, front to back.
    bool performKeyEquivalent(const Event& event) override;

    // Coordinate conversion; a null view stands for the window's base coordinates.
    AffineTransform transformToSuperview() const;
    AffineTransform transformToWindow() const;
    Point convertPointFromView(Point point, const View* view) const;
    Point convertPointToView(Point point, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Size convertSizeFromView(Size size, const View* view) const;
    Size convertSizeToView(Size size, const View* view) const;

    // The part of the bounds not clipped by any ancestor.
    Rect visibleRect() const;
    // Scrolls the nearest enclosing clip view so that `rect` shows; true when something scrolled.
    bool scrollRectToVisible(const Rect& rect);
    void scrollPoint(Point point);
    ScrollView* enclosingScrollView() const;
    ClipView* enclosingClipView() const;

    // Tracking areas and cursor rects (bounds coordinates).
    void addTrackingArea(std::shared_ptr<TrackingArea> area);
    void removeTrackingArea(const TrackingArea* area);
    const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return m_trackingAreas; }
    virtual void updateTrackingAreas() {}
    struct CursorRect {
        Rect rect;
        Cursor cursor;
    };
    virtual void resetCursorRects() {}
    void addCursorRect(const Rect& rect, const Cursor& cursor);
    void discardCursorRects() { m_cursorRects.clear(); }
    const std::vector<CursorRect>& cursorRects() const { return m_cursorRects; }

    // Tool tips: one for the whole view and any number of rects; rects win.
    const std::string& toolTip() const { return m_toolTip; }
    void setToolTip(std::string toolTip) { m_toolTip = std::move(toolTip); }
    int64_t addToolTipRect(const Rect& rect, std::string text);
    void removeToolTip(int64_t tag);
    void removeAllToolTips();
    // The tool tip shown at `point` (bounds coordinates); empty when none.
    std::string toolTipAtPoint(Point point) const;

    // Drag destination: a view takes drags whose pasteboard offers one of its registered types. The
    // operations it answers are masked by what the source allows.
    void registerForDraggedTypes(std::vector<std::string> types) { m_draggedTypes = std::move(types); }
    void unregisterDraggedTypes() { m_draggedTypes.clear(); }
    const std::vector<std::string>& registeredDraggedTypes() const { return m_draggedTypes; }
    virtual uint64_t draggingEntered(DraggingInfo&) { return DragOperationNone; }
    virtual uint64_t draggingUpdated(DraggingInfo& info) { return draggingEntered(info); }
    virtual void draggingExited(DraggingInfo*) {}
    virtual bool prepareForDragOperation(DraggingInfo&) { return true; }
    virtual bool performDragOperation(DraggingInfo&) { return false; }
    virtual void concludeDragOperation(DraggingInfo&) {}
    // Drag source: runs a drag of the pasteboard's data from a mouse-down or drag event until the mouse
    // goes up, over this application's windows, and answers the operation the destination performed.
    uint64_t dragPasteboard(Pasteboard& pasteboard, const Event& event, uint64_t operationMask);
    // The same drag showing `image` under the mouse: its bottom-left corner starts at `at` (this view's
    // coordinates) moved by `offset`, and keeps its place relative to the mouse, inside the window and
    // (where the backend carries drags on) outside it.
    virtual uint64_t dragImage(const Image& image, Point at, Size offset, const Event& event, Pasteboard& pasteboard,
                               uint64_t operationMask);

    // The key-view loop.
    View* nextKeyView() const { return m_nextKeyView.lock().get(); }
    void setNextKeyView(const std::shared_ptr<View>& view);
    View* previousKeyView() const { return m_previousKeyView.lock().get(); }
    virtual bool canBecomeKeyView() const;
    // The first view after this one in the loop that can become key; null when none.
    View* nextValidKeyView() const;
    View* previousValidKeyView() const;

    // Accessibility (View+Accessibility.cpp). A plain view is ignored and lends its place to its subviews; a
    // view that is not answers its role, label, parent, children, window and frame on the screen.
    bool accessibilityIsIgnored() override { return m_accessibilityIgnored; }
    void setAccessibilityIgnored(bool ignored) { m_accessibilityIgnored = ignored; }
    virtual std::string accessibilityRole() const { return AccessibilityGroupRole; }
    virtual std::string accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { m_accessibilityLabel = std::move(label); }
    std::vector<std::string> accessibilityAttributeNames() override;
    AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    AccessibilityElement* accessibilityHitTest(Point screenPoint) override;
    // A rect of the view's coordinates on the screen (y-up); the window coordinates when it has no window.
    Rect convertRectToScreen(const Rect& rect) const;
    // A rect of the screen in the view's coordinates.
    Rect convertRectFromScreen(const Rect& rect) const;

protected:
    void setWindow(Window* window);

private:
    friend class Window;
    void didChangeFrame(const Rect& oldFrame);
    void clearNeedsDisplay();
    uint64_t runDrag(Pasteboard& pasteboard, const Event& event, uint64_t operationMask, const Image* image,
                     Point imageOrigin);

    Rect m_frame;
    Rect m_bounds;
    bool m_flipped = false;
    bool m_hidden = false;
    bool m_needsDisplay = false;
    bool m_postsFrameChanged = false;
    bool m_postsBoundsChanged = false;
    bool m_autoresizesSubviews = true;
    uint64_t m_autoresizingMask = NotSizable;
    View* m_superview = nullptr;
    Window* m_window = nullptr;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::vector<std::shared_ptr<TrackingArea>> m_trackingAreas;
    std::vector<CursorRect> m_cursorRects;
    struct ToolTipRect {
        int64_t tag;
        Rect rect;
        std::string text;
    };
    std::vector<ToolTipRect> m_toolTipRects;
    int64_t m_nextToolTipTag = 1;
    std::string m_toolTip;
    std::vector<std::string> m_draggedTypes;
    std::weak_ptr<View> m_nextKeyView;
    std::weak_ptr<View> m_previousKeyView;
    bool m_accessibilityIgnored = true;
    std::string m_accessibilityLabel;
};

// The bounding box of a rect mapped by an axis-aligned transform.
Rect transformRect(const AffineTransform& transform, const Rect& rect);

} // namespace platform
