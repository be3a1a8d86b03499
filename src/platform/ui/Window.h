#pragma once

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class NativeWindow;
class TextView;
class Toolbar;
class ToolbarItem;
class WindowController;

inline constexpr const char* WindowDidBecomeKeyNotification = "WindowDidBecomeKeyNotification";
inline constexpr const char* WindowDidResignKeyNotification = "WindowDidResignKeyNotification";
inline constexpr const char* WindowDidBecomeMainNotification = "WindowDidBecomeMainNotification";
inline constexpr const char* WindowDidResignMainNotification = "WindowDidResignMainNotification";
inline constexpr const char* WindowWillCloseNotification = "WindowWillCloseNotification";
inline constexpr const char* WindowDidResizeNotification = "WindowDidResizeNotification";

// A top-level window: a frame on the screen (y-up screen coordinates; the frame is the content area,
// decorations belong to the window manager), a content view, a first responder and a key-view loop.
// Its views paint into a backing bitmap that a windowing backend shows; headless it is only kept.
// Visible windows are held by the application until ordered out or closed; windows are made with
// std::make_shared.
class Window : public Responder, public AccessibilityElement, public std::enable_shared_from_this<Window> {
public:
    enum StyleMask : uint64_t {
        Borderless = 0,
        Titled = 1 << 0,
        Closable = 1 << 1,
        Miniaturizable = 1 << 2,
        Resizable = 1 << 3,
        UtilityWindow = 1 << 4,
        DocModalWindow = 1 << 6,
        NonactivatingPanel = 1 << 7,
        HUDWindow = 1 << 13,
    };

    Window(Rect contentRect, uint64_t styleMask);
    ~Window() override;

    int64_t windowNumber() const { return m_number; }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    uint64_t styleMask() const { return m_styleMask; }
    void setStyleMask(uint64_t mask) { m_styleMask = mask; }
    // Unless set, the look's window background.
    virtual Color backgroundColor() const;
    void setBackgroundColor(const Color& color);
    // A window that ignores the mouse lets clicks through to whatever lies below it, from its first moment on the
    // screen when set before it shows.
    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool ignores);

    // Geometry (screen coordinates).
    Rect frame() const { return m_frame; }
    void setFrame(const Rect& frame, bool display = true);
    void setFrameOrigin(Point origin) { setFrame({origin, m_frame.size}); }
    void setFrameTopLeftPoint(Point point) { setFrameOrigin({point.x, point.y - m_frame.height()}); }
    void setContentSize(Size size);
    Size minSize() const { return m_minSize; }
    void setMinSize(Size size) { m_minSize = size; }
    Size maxSize() const { return m_maxSize; }
    void setMaxSize(Size size) { m_maxSize = size; }
    // Centres the window on the main screen, a little above the middle.
    void center();
    Point convertPointToScreen(Point point) const { return {point.x + m_frame.origin.x, point.y + m_frame.origin.y}; }
    Point convertPointFromScreen(Point point) const { return {point.x - m_frame.origin.x, point.y - m_frame.origin.y}; }

    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    // The toolbar the window shows above its content (in the header area of a native window); none by
    // default. Headless it is only kept.
    const std::shared_ptr<Toolbar>& toolbar() const { return m_toolbar; }
    void setToolbar(std::shared_ptr<Toolbar> toolbar);
    // The toolbar's items changed: a native window shows them again.
    void toolbarDidChange();
    // Where the toolbar shows an item, in window coordinates (above the content: y from the content's height up);
    // empty when it is not shown.
    Rect rectOfToolbarItem(const ToolbarItem& item);
    // Whether the window shows the application's main menu (document windows do).
    bool showsMainMenu() const { return m_showsMainMenu; }
    void setShowsMainMenu(bool shows);
    void setContentView(std::shared_ptr<View> view);

    WindowDelegate* delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(WindowDelegate* delegate) { m_delegate = delegate; }
    // Not owned; set by the window controller.
    WindowController* windowController() const { return m_windowController; }
    void setWindowController(WindowController* controller);

    // Ordering and closing.
    bool isVisible() const { return m_visible; }
    void orderFront();
    void orderOut();
    void makeKeyAndOrderFront();
    // Asks the delegate, then closes.
    void performClose();
    void close();

    // Key and main status.
    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow() const;
    virtual bool canBecomeMainWindow() const;
    // A key child window takes keys for its parent while the parent stays key; none can unless a window
    // class says so. Becoming and resigning tell the delegate.
    virtual bool canBecomeKeyChildWindow() const { return false; }
    void becomeKeyChildWindow();
    void resignKeyChildWindow();
    void makeKeyWindow();
    void makeMainWindow();
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();
    virtual void becomeMainWindow();
    virtual void resignMainWindow();

    // The first responder: the window itself when no view has it.
    Responder* firstResponder() const { return m_firstResponder ? m_firstResponder : const_cast<Window*>(this); }
    // Asks the old first responder to resign and the new one to accept; false when either refuses.
    bool makeFirstResponder(Responder* responder);
    // The one field editor that the window's text fields and cells edit through (or the delegate's own for
    // `object`); null when there is none yet and `create` is false.
    TextView* fieldEditor(bool create, Responder* object);
    // Ends the edit that the field editor holds for `object` (any edit when null): the control keeps the
    // text and the window becomes first responder.
    void endEditingFor(Responder* object);
    View* initialFirstResponder() const { return m_initialFirstResponder.lock().get(); }
    void setInitialFirstResponder(const std::shared_ptr<View>& view) { m_initialFirstResponder = view; }

    // The key-view loop.
    void selectNextKeyView();
    void selectPreviousKeyView();
    void selectKeyViewFollowingView(const View* view);
    void selectKeyViewPrecedingView(const View* view);
    // Links the views that can become key in reading order (rows from the top, then left to right).
    void recalculateKeyViewLoop();
    bool autorecalculatesKeyViewLoop() const { return m_autorecalculatesKeyViewLoop; }
    void setAutorecalculatesKeyViewLoop(bool recalculates) { m_autorecalculatesKeyViewLoop = recalculates; }

    // Events: mouse events go to the view under the mouse (drags and ups to the view that took the down),
    // keys to the first responder.
    virtual void sendEvent(const Event& event);
    void keyDown(const Event& event) override;
    // "runToolbarCustomizationPalette:" opens the toolbar's customization sheet.
    bool validateUserInterfaceItem(const UserInterfaceItem& item) override;
    // The next queued event of the mask, waiting for the backend up to `timeout` seconds; none when
    // nothing comes (headless never waits).
    std::optional<Event> nextEventMatchingMask(EventMask mask, double timeout = 1e9);
    const std::optional<Event>& currentEvent() const { return m_currentEvent; }
    Point mouseLocationOutsideOfEventStream() const { return m_mouseLocation; }
    bool acceptsMouseMovedEvents() const { return m_acceptsMouseMoved; }
    void setAcceptsMouseMovedEvents(bool accepts) { m_acceptsMouseMoved = accepts; }
    // The tool tip at a window location; empty when none.
    std::string toolTipAtPoint(Point point) const;
    // Pushes the cursor of the cursor rect under the location; the arrow when none.
    void updateCursorAtPoint(Point point);

    // Drags over the window, from our own views or (through the backend) from other programs: the
    // destination is the deepest view under the location registered for a type the pasteboard offers.
    uint64_t dragMoved(DraggingInfo& info);
    void dragExited(DraggingInfo& info);
    // The drop, after a dragMoved to its location: prepare, perform and conclude on the destination; false
    // when nothing took it.
    bool dragDropped(DraggingInfo& info);
    // The image of a drag of our own while it is over the window (its bottom-left corner in window
    // coordinates); shown over the content, never painted into the backing bitmap. Null clears it.
    void setDraggedImage(const Image* image, Point location = {});
    const std::optional<Image>& draggedImage() const { return m_draggedImage; }
    Point draggedImageLocation() const { return m_draggedImageLocation; }

    // Child windows move with their parent.
    void addChildWindow(const std::shared_ptr<Window>& child, View::Ordering place = View::Ordering::Above);
    void removeChildWindow(Window* child);
    std::vector<std::shared_ptr<Window>> childWindows() const;
    Window* parentWindow() const { return m_parentWindow; }

    // Sheets: a window attached to this one until endSheet; the handler gets the return code. A scripted
    // modal responder, when the application has one, answers the sheet in the next run-loop pass.
    void beginSheet(const std::shared_ptr<Window>& sheet, std::function<void(int64_t)> completion = {});
    void endSheet(Window& sheet, int64_t returnCode);
    Window* attachedSheet() const { return m_attachedSheet.get(); }
    bool isSheet() const { return m_sheetParent != nullptr; }
    Window* sheetParent() const { return m_sheetParent; }

    // Frame autosave through the user defaults ("Window Frame <name>").
    bool setFrameAutosaveName(const std::string& name);
    const std::string& frameAutosaveName() const { return m_autosaveName; }
    void saveFrameUsingName(const std::string& name) const;
    bool setFrameUsingName(const std::string& name);
    // "x y w h sx sy sw sh": the frame and the screen's frame.
    std::string stringWithSavedFrame() const;
    bool setFrameFromString(const std::string& text);

    // Painting.
    void invalidateRect(const Rect& rect);
    // The rects waiting to be painted (window coordinates).
    const std::vector<Rect>& dirtyRects() const { return m_dirtyRects; }
    // Moves what the backing bitmap shows inside `rect` (window coordinates) by a whole-point offset and marks
    // for painting only what comes into view there; `pendingBefore` (the dirty rects before the content moved)
    // move along. Falls back to painting the whole rect when the move cannot be copied.
    void scrollRect(const Rect& rect, Size delta, const std::vector<Rect>& pendingBefore);
    bool viewsNeedDisplay() const { return !m_dirtyRects.empty(); }
    // Paints the dirty region now.
    void displayIfNeeded();
    // Paints everything now.
    void display();
    // The content as painted (premultiplied ARGB, one pixel per point).
    const std::shared_ptr<BitmapImageRep>& backingBitmap() const { return m_backing; }
    // What the last paint covered, for backends and measurements.
    const std::vector<Rect>& lastPaintedRects() const { return m_lastPainted; }
    // The labels shown cut short, while controlLook records them.
    const std::vector<controlLook::CutLabel>& cutLabels() const { return m_cutLabels; }
    NativeWindow* nativeWindow() const { return m_native.get(); }

    // Accessibility (Window+Accessibility.cpp): a window element whose children are its content's.
    bool accessibilityIsIgnored() override { return false; }
    std::vector<std::string> accessibilityAttributeNames() override;
    AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    AccessibilityElement* accessibilityHitTest(Point screenPoint) override;
    AccessibilityElement* accessibilityFocusedUIElement() override;

protected:
    // Whether the window takes key status even when no text wants it (panels may refuse).
    bool m_worksWhenModal = false;

private:
    friend class Application;
    void dispatchMouse(const Event& event);
    bool cancelWithEscape();
    void updateTrackingAreas(const Event& event);
    void layoutBacking();
    void scheduleDisplay();
    void collectKeyViews(View* view, std::vector<View*>& out);
    std::vector<View*> keyViewsInReadingOrder();

    static int64_t s_nextNumber;
    int64_t m_number;
    std::string m_title;
    uint64_t m_styleMask;
    Rect m_frame;
    Size m_minSize{1, 1};
    Size m_maxSize{1e6, 1e6};
    std::optional<Color> m_backgroundColor;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Toolbar> m_toolbar;
    bool m_showsMainMenu = false;
    bool m_ignoresMouseEvents = false;
    WindowDelegate* m_delegate = nullptr;
    WindowController* m_windowController = nullptr;
    bool m_visible = false;
    Responder* m_firstResponder = nullptr;
    std::shared_ptr<TextView> m_fieldEditor;
    std::weak_ptr<View> m_initialFirstResponder;
    bool m_autorecalculatesKeyViewLoop = false;
    std::optional<Event> m_currentEvent;
    std::weak_ptr<View> m_mouseDownView;
    Point m_mouseLocation;
    bool m_acceptsMouseMoved = false;
    std::vector<const TrackingArea*> m_inside;
    std::vector<std::weak_ptr<Window>> m_children;
    Window* m_parentWindow = nullptr;
    std::shared_ptr<Window> m_attachedSheet;
    std::function<void(int64_t)> m_sheetCompletion;
    std::weak_ptr<View> m_dragDestination;
    uint64_t m_dragOperation = DragOperationNone;
    std::optional<Image> m_draggedImage;
    Point m_draggedImageLocation;
    Window* m_sheetParent = nullptr;
    std::string m_autosaveName;
    std::vector<Rect> m_dirtyRects;
    std::vector<Rect> m_lastPainted;
    std::vector<controlLook::CutLabel> m_cutLabels;
    std::vector<Rect> m_scrolledRects;
    bool m_displayScheduled = false;
    bool m_holdingFirstDisplay = false;
    std::shared_ptr<BitmapImageRep> m_backing;
    std::unique_ptr<NativeWindow> m_native;
};

} // namespace platform
