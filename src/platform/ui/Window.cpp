/*
 * Runs a window's life: its frame and bitmap, visibility, sheets, child windows and the routing of
 * events to its views. Input enters through sendEvent, which sends keys towards the first
 * responder and mouse events to dispatchMouse. Painting starts in invalidateRect, which gathers
 * dirty rects and asks the run loop for one displayIfNeeded; there the content view draws into
 * m_backing and the native window gets the changed rects. The native window is requested in
 * orderFront and dropped in close, so m_native is checked before use. A shared_ptr must own the
 * window before orderFront or close is called.
 */
#include "platform/ui/Window.h"

#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Menu.h"
#include "platform/ui/NativeHostingView.h"
#include "platform/ui/NativeWindowEffects.h"
#include "platform/ui/ScreenOrigin.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarItem.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WindowController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

namespace platform {

int64_t Window::s_nextNumber = 1;

// The content rect becomes the frame as it is, only standardized, so m_frame measures the content
// area and a toolbar lies above it. The content view is linked through a plain `this`, because no
// shared_ptr owns the window yet.
Window::Window(Rect contentRect, uint64_t styleMask)
    : m_number(s_nextNumber++), m_styleMask(styleMask), m_frame(contentRect.standardized()) {
    setContentView(std::make_shared<View>(Rect{{0, 0}, m_frame.size}));
    layoutBacking();
    setActionHandler("runToolbarCustomizationPalette:", [this](UserInterfaceItem*) {
        if (m_toolbar)
            m_toolbar->runCustomizationPalette();
    });
}

bool Window::validateUserInterfaceItem(const UserInterfaceItem& item) {
    if (item.action() == "runToolbarCustomizationPalette:")
        return m_toolbar && m_toolbar->allowsUserCustomization() && !m_attachedSheet;
    return Responder::validateUserInterfaceItem(item);
}

// Other objects hold plain pointers to the window, and each may outlive it: the content view if
// someone else shares it, the toolbar, the child windows and a sheet. Those links are set to null
// here. The run loop's requests are cancelled under both targets, since scheduleDisplay files its
// own under &m_displayScheduled.
Window::~Window() {
    RunLoop::main().cancelPreviousPerformRequests(this);
    RunLoop::main().cancelPreviousPerformRequests(&m_displayScheduled);
    if (m_toolbar && m_toolbar->hostWindow() == this)
        m_toolbar->setHostWindow(nullptr);
    if (m_contentView) {
        m_contentView->setNextResponder(nullptr);
        m_contentView->setWindow(nullptr);
    }
    for (auto& child : m_children) {
        if (auto c = child.lock())
            c->m_parentWindow = nullptr;
    }
    if (m_attachedSheet)
        m_attachedSheet->m_sheetParent = nullptr;
}

void Window::setTitle(std::string title) {
    if (title == m_title)
        return;
    m_title = std::move(title);
    if (m_native)
        m_native->setTitle(m_title);
}

Color Window::backgroundColor() const {
    return m_backgroundColor.value_or(controlLook::windowBackground());
}

void Window::setBackgroundColor(const Color& color) {
    m_backgroundColor = color;
    invalidateRect({{0, 0}, m_frame.size});
}

void Window::setIgnoresMouseEvents(bool ignores) {
    m_ignoresMouseEvents = ignores;
    // Not all native windows offer these effects, so the cast may give null, as it does when there
    // is no native window yet. The flag is stored in either case.
    if (auto* effects = dynamic_cast<NativeWindowEffects*>(m_native.get()))
        effects->setIgnoresMouseEvents(ignores);
}

// Applies a new frame in a fixed order: the delegate may change the size, the limits are applied,
// child windows follow, then the bitmap and content view are resized before the delegate hears of
// it. A change of both place and size is reported as a resize only; windowDidMove is for a pure
// move.
void Window::setFrame(const Rect& requested, bool display) {
    Rect frame = requested.standardized();
    Size size = frame.size;
    if (m_delegate && size != m_frame.size)
        size = m_delegate->windowWillResize(*this, size);
    // The limits come after the delegate, so they win over its answer. std::clamp needs each
    // minimum to be no greater than its maximum.
    size.width = std::clamp(size.width, m_minSize.width, m_maxSize.width);
    size.height = std::clamp(size.height, m_minSize.height, m_maxSize.height);
    frame.size = size;
    // An unchanged frame ends here, with no callbacks and no display even if `display` is true.
    // This also stops a frame set again from inside a callback from going round for ever.
    if (frame == m_frame)
        return;
    Point delta{frame.origin.x - m_frame.origin.x, frame.origin.y - m_frame.origin.y};
    bool resized = frame.size != m_frame.size;
    m_frame = frame;
    // Children keep their place relative to this window's origin. Moving from (100, 100) to (130,
    // 90) shifts each living child by (30, -10), and their own setFrame passes the shift on to
    // their children.
    for (auto& weak : m_children) {
        if (auto child = weak.lock())
            child->setFrameOrigin({child->m_frame.origin.x + delta.x, child->m_frame.origin.y + delta.y});
    }
    if (resized) {
        // The bitmap is resized first, and a new one holds none of the old pixels, so the whole
        // window is marked dirty below.
        layoutBacking();
        if (m_contentView)
            m_contentView->setFrame({{0, 0}, m_frame.size});
        invalidateRect({{0, 0}, m_frame.size});
        if (m_delegate)
            m_delegate->windowDidResize(*this);
        NotificationCenter::defaultCenter().post(WindowDidResizeNotification, this);
    } else if (m_delegate) {
        m_delegate->windowDidMove(*this);
    }
    if (m_native)
        m_native->setFrame(m_frame);
    if (!m_autosaveName.empty())
        saveFrameUsingName(m_autosaveName);
    if (display)
        displayIfNeeded();
}

// Keeps the top edge in place, since y grows upwards and changing the height alone would move it.
// A window at y 100 with height 300 has its top at 400; a new height of 200 gives y 200.
void Window::setContentSize(Size size) {
    setFrame({{m_frame.origin.x, m_frame.maxY() - size.height}, size});
}

// Centred across, but placed above the middle: two thirds of the free height go below the window.
// On a visible height of 1080 a window 480 high leaves 600 free, 400 below and 200 above.
void Window::center() {
    Rect screen = Screen::mainScreen().visibleFrame();
    setFrameOrigin({std::round(screen.midX() - m_frame.width() / 2),
                    std::round(screen.minY() + (screen.height() - m_frame.height()) * 2 / 3)});
}

void Window::setContentView(std::shared_ptr<View> view) {
    if (m_contentView) {
        m_contentView->setNextResponder(nullptr);
        m_contentView->setWindow(nullptr);
    }
    // The first responder may belong to the outgoing view, so it is dropped without being asked to
    // resign.
    m_firstResponder = nullptr;
    m_contentView = std::move(view);
    if (!m_contentView)
        return;
    // The view may still sit in another view. It is taken out before it is linked here, because as
    // a content view its coordinates in the superview are the window's own.
    m_contentView->removeFromSuperview();
    m_contentView->setFrame({{0, 0}, m_frame.size});
    m_contentView->setNextResponder(this);
    m_contentView->setWindow(this);
    invalidateRect({{0, 0}, m_frame.size});
}

void Window::setWindowController(WindowController* controller) {
    m_windowController = controller;
    // The controller follows the window in the responder chain, so actions and events the window
    // does not handle reach it.
    setNextResponder(controller);
}

// Brings the window up, creating the native window if there is none. The first-time work, choosing
// a first responder and painting, runs only when the window was not visible, so calling this on a
// visible window just raises it.
void Window::orderFront() {
    bool wasVisible = m_visible;
    m_visible = true;
    Application::shared().windowDidOrderFront(shared_from_this());
    if (!m_native)
        m_native = Application::shared().backend().createNativeWindow(*this);
    if (!wasVisible) {
        // Before the first frame and the map request: a window the delegate orders out in turn is off the
        // screen before this one is on it.
        Application::shared().windowWillShowOnScreen(*this);
        // The loop is rebuilt before a first responder is chosen, so that Tab has an order to
        // follow from the start.
        if (m_autorecalculatesKeyViewLoop)
            recalculateKeyViewLoop();
        if (!m_firstResponder) {
            if (View* initial = initialFirstResponder())
                makeFirstResponder(initial);
        }
        invalidateRect({{0, 0}, m_frame.size});
        // makeKeyAndOrderFront sets this flag and paints later itself, which saves a first paint
        // in the inactive look.
        if (!m_holdingFirstDisplay)
            displayIfNeeded();
    }
    if (m_native)
        m_native->show(false);
}

void Window::orderOut() {
    if (!m_visible)
        return;
    // Cleared before the children are hidden, so a nested orderOut of this window returns at once.
    // The same flag makes it harmless for close to call orderOut after endSheet has already done
    // so.
    m_visible = false;
    // A titled child window (a panel working on this window's content) goes with it.
    for (auto& child : childWindows())
        if (child->m_styleMask & Titled)
            child->orderOut();
    if (m_native)
        m_native->hide();
    Application::shared().windowDidOrderOut(this);
}

void Window::makeKeyAndOrderFront() {
    // A window coming into view draws once, as the key and main window it becomes, before the screen shows it.
    const bool held = m_holdingFirstDisplay = !m_visible;
    // Ordering front comes before the key and main requests because canBecomeMainWindow requires
    // the window to be visible.
    orderFront();
    m_holdingFirstDisplay = false;
    makeKeyWindow();
    if (canBecomeMainWindow())
        makeMainWindow();
    if (held)
        displayIfNeeded();
    if (m_native)
        m_native->show(true);
}

// The polite way to close, which the delegate can refuse. close() itself does not ask.
void Window::performClose() {
    if (m_delegate && !m_delegate->windowShouldClose(*this))
        return;
    close();
}

// Takes the window apart from the outside in: observers and the delegate hear of it while it is
// still whole, then sheets, the parent and a modal session are released, and only then does it
// leave the screen. The native window goes last; a later orderFront asks for a new one.
void Window::close() {
    // The callbacks and endSheet may release the last other reference, so this one keeps the
    // window alive to the end of the method.
    auto keep = shared_from_this();
    NotificationCenter::defaultCenter().post(WindowWillCloseNotification, this);
    if (m_delegate)
        m_delegate->windowWillClose(*this);
    if (m_attachedSheet)
        endSheet(*m_attachedSheet, ModalResponseAbort);
    // A sheet closed on its own (its title bar, or a caller) ends as cancelled, so its parent takes input again.
    if (m_sheetParent)
        m_sheetParent->endSheet(*this, ModalResponseCancel);
    if (m_parentWindow)
        m_parentWindow->removeChildWindow(this);
    // A modal window closed by the window manager ends its session as aborted, or the program waits on for it.
    if (Application::shared().modalWindow() == this)
        Application::shared().abortModal();
    orderOut();
    Application::shared().discardEventsForWindow(this);
    m_native.reset();
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow() == this;
}
bool Window::isMainWindow() const {
    return Application::shared().mainWindow() == this;
}
bool Window::canBecomeKeyWindow() const {
    // A window without a title bar does not take the keyboard unless it is a sheet.
    return (m_styleMask & Titled) || isSheet();
}
bool Window::canBecomeMainWindow() const {
    return m_visible && (m_styleMask & Titled) && !isSheet();
}

// Only asks the application, which holds the key window; a window that cannot become key leaves
// the present one alone.
void Window::makeKeyWindow() {
    if (canBecomeKeyWindow())
        Application::shared().setKeyWindow(this);
}

void Window::makeMainWindow() {
    if (canBecomeMainWindow())
        Application::shared().setMainWindow(this);
}

// Announces the change and does not cause it: makeKeyWindow is the call that asks for key status.
// The delegate is told before the observers, as in the three methods that follow.
void Window::becomeKeyWindow() {
    if (m_delegate)
        m_delegate->windowDidBecomeKey(*this);
    NotificationCenter::defaultCenter().post(WindowDidBecomeKeyNotification, this);
}

void Window::resignKeyWindow() {
    if (m_delegate)
        m_delegate->windowDidResignKey(*this);
    NotificationCenter::defaultCenter().post(WindowDidResignKeyNotification, this);
}

void Window::becomeMainWindow() {
    if (m_delegate)
        m_delegate->windowDidBecomeMain(*this);
    NotificationCenter::defaultCenter().post(WindowDidBecomeMainNotification, this);
}

void Window::resignMainWindow() {
    if (m_delegate)
        m_delegate->windowDidResignMain(*this);
    NotificationCenter::defaultCenter().post(WindowDidResignMainNotification, this);
}

// Moves the keyboard focus in two steps, each of which can be refused. If the old responder will
// not resign, nothing changes. If the new one will not take over, the old one has already
// resigned, so the result is false and the window has no separate first responder.
bool Window::makeFirstResponder(Responder* responder) {
    // The window as its own first responder is stored as null, so both ways of asking for it count
    // as the same state.
    if (responder == this)
        responder = nullptr;
    if (responder == m_firstResponder)
        return true;
    if (m_firstResponder && !m_firstResponder->resignFirstResponder())
        return false;
    // Cleared before the new responder is asked, so code run by becomeFirstResponder does not find
    // the one that has resigned.
    m_firstResponder = nullptr;
    if (responder && (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder()))
        return false;
    m_firstResponder = responder;
    return true;
}

// One text view edits for the fields of the window in turn. The delegate's own editor wins if it
// returns one; otherwise the shared editor is made on first need. With `create` false the answer
// may be null.
TextView* Window::fieldEditor(bool create, Responder* object) {
    if (m_delegate) {
        if (TextView* own = m_delegate->windowWillReturnFieldEditor(*this, object))
            return own;
    }
    if (!m_fieldEditor && create) {
        m_fieldEditor = std::make_shared<TextView>();
        m_fieldEditor->setFieldEditor(true);
        m_fieldEditor->setRichText(false);
    }
    return m_fieldEditor.get();
}

void Window::endEditingFor(Responder* object) {
    // A field editor of the delegate's may itself be the first responder, editing for `object`.
    if (auto* editor = dynamic_cast<TextView*>(m_firstResponder); editor && editor->isFieldEditor()) {
        makeFirstResponder(nullptr);
        return;
    }
    auto* field = dynamic_cast<TextField*>(m_firstResponder);
    // A null `object` means whichever field is being edited; any other object must be that very
    // field.
    if (!field || !field->currentEditor() || (object && object != field))
        return;
    // If the field refuses to give up the focus, its editing is still ended directly.
    if (!makeFirstResponder(nullptr))
        field->endEditing();
}

void Window::selectKeyViewFollowingView(const View* view) {
    View* next = view ? view->nextValidKeyView() : nullptr;
    // With no valid view ahead in the loop, or no starting view, the focus goes to the first view
    // in reading order. The method for the preceding view takes the last one instead.
    if (!next) {
        auto views = keyViewsInReadingOrder();
        if (!views.empty())
            next = views.front();
    }
    if (next)
        makeFirstResponder(next);
}

void Window::selectKeyViewPrecedingView(const View* view) {
    View* previous = view ? view->previousValidKeyView() : nullptr;
    if (!previous) {
        auto views = keyViewsInReadingOrder();
        if (!views.empty())
            previous = views.back();
    }
    if (previous)
        makeFirstResponder(previous);
}

namespace {
// The first-responder view, or the view whose field editor is first responder.
const View* keyViewOf(Responder* responder) {
    // The chain is climbed because a first responder need not be a view itself; the first view
    // found on the way up counts.
    for (Responder* r = responder; r; r = r->nextResponder()) {
        if (auto* view = dynamic_cast<const View*>(r))
            return view;
    }
    return nullptr;
}
} // namespace

void Window::selectNextKeyView() {
    const View* current = keyViewOf(m_firstResponder);
    // When no view has the focus, stepping starts from the initial first responder, so that view
    // is passed over and its neighbour is selected.
    selectKeyViewFollowingView(current ? current : initialFirstResponder());
}

void Window::selectPreviousKeyView() {
    const View* current = keyViewOf(m_firstResponder);
    selectKeyViewPrecedingView(current ? current : initialFirstResponder());
}

void Window::collectKeyViews(View* view, std::vector<View*>& out) {
    // A hidden view takes its whole subtree out, so the focus cannot land on something unseen.
    if (view->isHidden())
        return;
    if (view->canBecomeKeyView())
        out.push_back(view);
    for (auto& subview : view->subviews())
        collectKeyViews(subview.get(), out);
}

std::vector<View*> Window::keyViewsInReadingOrder() {
    std::vector<View*> views;
    if (m_contentView)
        collectKeyViews(m_contentView.get(), views);
    // Reading order: from the top of the window down, then left to right.
    auto topLeft = [](View* v) {
        // Window coordinates grow upwards, so the top edge is negated to sort the highest first:
        // tops at 300 and 200 become -300 and -200. Equal tops are ordered by left edge, and full
        // ties keep the hierarchy's order through the stable sort.
        Rect r = v->convertRectToView(v->bounds(), nullptr);
        return std::pair{-r.maxY(), r.minX()};
    };
    std::stable_sort(views.begin(), views.end(), [&](View* a, View* b) { return topLeft(a) < topLeft(b); });
    return views;
}

void Window::recalculateKeyViewLoop() {
    auto views = keyViewsInReadingOrder();
    // The remainder closes the ring: with three views the links run 0 to 1, 1 to 2 and 2 to 0. A
    // single view links to itself, and an empty list never enters the loop.
    for (size_t i = 0; i < views.size(); ++i)
        views[i]->setNextKeyView(views[(i + 1) % views.size()]->shared_from_this());
}

void Window::setToolbar(std::shared_ptr<Toolbar> toolbar) {
    // The old toolbar is released only if it still names this window as host, since another window
    // may have taken it over.
    if (m_toolbar && m_toolbar != toolbar && m_toolbar->hostWindow() == this)
        m_toolbar->setHostWindow(nullptr);
    m_toolbar = std::move(toolbar);
    if (m_toolbar)
        m_toolbar->setHostWindow(this);
    toolbarDidChange();
}

void Window::toolbarDidChange() {
    if (m_native)
        m_native->chromeDidChange();
}

// Gives the item's rect in window coordinates. The native window's answer is used when it has one;
// otherwise the place is worked out from the toolbar's own layout.
Rect Window::rectOfToolbarItem(const ToolbarItem& item) {
    if (!m_toolbar)
        return {};
    if (m_native)
        if (auto rect = m_native->rectOfToolbarItem(item))
            return *rect;
    // Drawn by us: the toolbar as wide as the window, just above the content.
    constexpr double height = 38;
    if (m_toolbar->frame().width() != m_frame.width())
        m_toolbar->setFrame({0, 0, m_frame.width(), height});
    Rect rect = m_toolbar->rectOfItem(item);
    if (rect.isEmpty())
        return {};
    // Turns the toolbar's downward y into the window's upward y. In a window 400 high the toolbar
    // spans 400 to 438; an item from 4 to 34 down the toolbar gets y 404 and height 30, so its top
    // is at 434.
    return {rect.minX(), m_frame.height() + height - rect.maxY(), rect.width(), rect.height()};
}

// Brings m_frame into line with where the screen really has the window. Nothing is done when the
// native window cannot tell or the origins already agree.
void takeScreenOrigin(Window& window) {
    if (auto* native = window.nativeWindow())
        if (auto origin = native->screenOrigin(); origin && *origin != window.frame().origin)
            window.setFrameOrigin(*origin);
}

void Window::setShowsMainMenu(bool shows) {
    m_showsMainMenu = shows;
    if (m_native)
        m_native->chromeDidChange();
}

// The entry point for the window's events. A key press is offered in turn to the views as a key
// equivalent, to the Escape handling, to the main menu and at last to the first responder; the
// first to take it ends the search. Mouse movement refreshes tracking areas and the cursor before
// it is delivered.
void Window::sendEvent(const Event& event) {
    m_currentEvent = event;
    if (event.isMouseEvent() || event.type() == EventType::ScrollWheel || event.type() == EventType::Magnify)
        m_mouseLocation = event.locationInWindow();
    // A window with a sheet takes no input itself: keys it still gets (it had the keyboard back when one of its
    // menus closed) go to the sheet, which takes the keyboard.
    if (m_attachedSheet && (event.isMouseEvent() || event.isKeyEvent() || event.type() == EventType::ScrollWheel)) {
        if (event.isKeyEvent() && m_attachedSheet->isVisible()) {
            // Handling the event may end the sheet and reset m_attachedSheet, so a reference is
            // held here.
            auto sheet = m_attachedSheet;
            sheet->makeKeyAndOrderFront();
            sheet->sendEvent(event);
        }
        return;
    }
    switch (event.type()) {
    case EventType::KeyDown:
        // Key equivalents (commands, Return and Escape) go to the views before the key view.
        if (m_contentView &&
            ((event.modifierFlags() & (CommandKeyMask | ControlKeyMask)) || event.characters() == "\r" ||
             event.characters() == "\x1b") &&
            m_contentView->performKeyEquivalent(event))
            return;
        // Escape reaches this only if no view claimed it as a key equivalent, and not with Command
        // or Control held.
        if (event.characters() == "\x1b" && !(event.modifierFlags() & (CommandKeyMask | ControlKeyMask)) &&
            cancelWithEscape())
            return;
        // Then the main menu's items, validated as when the menu opens.
        if ((event.modifierFlags() & (CommandKeyMask | ControlKeyMask)) && Application::shared().mainMenu() &&
            Application::shared().mainMenu()->performKeyEquivalent(event))
            return;
        firstResponder()->keyDown(event);
        return;
    case EventType::KeyUp:
        firstResponder()->keyUp(event);
        return;
    case EventType::FlagsChanged:
        firstResponder()->flagsChanged(event);
        return;
    case EventType::MouseMoved:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged:
        updateTrackingAreas(event);
        updateCursorAtPoint(event.locationInWindow());
        if (event.type() == EventType::MouseMoved) {
            // Tracking areas and the cursor have been served by now; the first responder hears of
            // plain movement only if the window accepts it.
            if (m_acceptsMouseMoved)
                firstResponder()->mouseMoved(event);
            return;
        }
        dispatchMouse(event);
        return;
    default:
        dispatchMouse(event);
    }
}

// Escape always leaves a sheet, a modal window or a dialog (a titled, closable window that is no document
// window): through its Cancel button, else its Done button, else as its close box would. An alert takes it as its
// Cancel, else its No, else its one answer; an alert of other answers waits for a button. A dialog closed this way
// hands the keyboard back to the main window.
bool Window::cancelWithEscape() {
    const bool modal = Application::shared().modalWindow() == this;
    const bool dialog = (m_styleMask & Titled) && (m_styleMask & Closable) && !m_showsMainMenu;
    if (!modal && !isSheet() && !dialog)
        return false;
    std::shared_ptr<Button> cancel, done;
    // A search of the visible views with an explicit stack. Subviews are pushed in order and
    // popped from the back, so later siblings are visited first, and the first match of each kind
    // is kept. A null content view is caught by the check after the pop.
    std::vector<View*> pending{m_contentView.get()};
    while (!pending.empty()) {
        View* view = pending.back();
        pending.pop_back();
        if (!view || view->isHiddenOrHasHiddenAncestor())
            continue;
        if (auto button = std::dynamic_pointer_cast<Button>(view->shared_from_this()); button && button->isEnabled()) {
            if (!cancel && (button->action() == "cancel:" || button->title() == localizedString("Cancel")))
                cancel = button;
            if (!done && button->title() == localizedString("Done"))
                done = button;
        }
        for (auto& subview : view->subviews())
            pending.push_back(subview.get());
    }
    if (Alert* alert = Alert::alertOfWindow(*this)) {
        const auto& buttons = alert->buttons();
        // The titles are the outer loop, so a Cancel button anywhere in the alert is preferred to
        // a No button that comes before it.
        for (const char* title : {"Cancel", "No"})
            for (const auto& button : buttons)
                if (button->title() == title || button->title() == localizedString(title)) {
                    button->performClick();
                    return true;
                }
        // Returning false lets sendEvent carry on with the key as an ordinary press.
        if (buttons.size() != 1)
            return false;
        buttons.front()->performClick();
        return true;
    }
    // The click or the close may release the window, and m_visible is still read afterwards.
    auto keep = shared_from_this();
    if (auto button = cancel ? cancel : done)
        button->performClick();
    else if (modal)
        Application::shared().stopModalWithCode(ModalResponseCancel);
    else if (isSheet())
        m_sheetParent->endSheet(*this, ModalResponseCancel);
    else
        performClose();
    // Only a plain dialog that really went away returns the keyboard; one whose delegate refused
    // to close is still visible and keeps it.
    if (!modal && !isSheet() && !m_visible)
        if (Window* main = Application::shared().mainWindow(); main && main != this && main->isVisible())
            main->makeKeyAndOrderFront();
    return true;
}

// Sends a mouse event to the view under it, except that a press captures the mouse: the view
// pressed gets the drags and the release that follow, even when the pointer has left it.
void Window::dispatchMouse(const Event& event) {
    if (!m_contentView)
        return;
    // The content view's frame starts at the window's origin, so a window location can serve as
    // the superview point that hitTest expects.
    View* hit = m_contentView->hitTest(event.locationInWindow());
    switch (event.type()) {
    case EventType::LeftMouseDown:
    case EventType::RightMouseDown:
    case EventType::OtherMouseDown: {
        if (!hit)
            return;
        // Held weakly, so a view removed during the drag is not kept alive. The event then falls
        // to the view under the pointer.
        m_mouseDownView = hit->weak_from_this();
        // A button takes no text: once its click is over (its action went up the button's own chain), the keyboard
        // goes back to the view that had it, unless text was being edited there, which the click ended.
        std::weak_ptr<View> keyboard;
        if (auto* view = dynamic_cast<View*>(m_firstResponder);
            view && event.type() == EventType::LeftMouseDown && dynamic_cast<Button*>(hit) &&
            !dynamic_cast<TextView*>(view))
            keyboard = view->weak_from_this();
        // The focus moves before mouseDown runs, so the view handles its click already holding the
        // keyboard if it accepted it. Other buttons leave the focus alone.
        if (event.type() == EventType::LeftMouseDown && hit->acceptsFirstResponder() && hit != m_firstResponder)
            makeFirstResponder(hit);
        if (event.type() == EventType::LeftMouseDown) {
            hit->mouseDown(event);
            // The focus returns only if the button still holds it and the earlier view is still in
            // this window; an action that moved the focus elsewhere is respected.
            if (auto view = keyboard.lock(); view && m_firstResponder == hit && view->window() == this)
                makeFirstResponder(view.get());
        } else if (event.type() == EventType::RightMouseDown) {
            hit->rightMouseDown(event);
        } else {
            hit->otherMouseDown(event);
        }
        return;
    }
    case EventType::LeftMouseUp:
    case EventType::RightMouseUp:
    case EventType::OtherMouseUp:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged: {
        auto target = m_mouseDownView.lock();
        View* view = target ? target.get() : hit;
        if (!view)
            return;
        switch (event.type()) {
        case EventType::LeftMouseUp:
            // The capture ends before the view is called, so a handler that runs further events
            // does not find it still in force.
            m_mouseDownView.reset();
            view->mouseUp(event);
            break;
        case EventType::RightMouseUp:
            m_mouseDownView.reset();
            view->rightMouseUp(event);
            break;
        case EventType::OtherMouseUp:
            m_mouseDownView.reset();
            view->otherMouseUp(event);
            break;
        case EventType::LeftMouseDragged:
            view->mouseDragged(event);
            break;
        case EventType::RightMouseDragged:
            view->rightMouseDragged(event);
            break;
        default:
            view->otherMouseDragged(event);
        }
        return;
    }
    case EventType::ScrollWheel:
        if (hit)
            hit->scrollWheel(event);
        return;
    case EventType::Magnify:
        if (hit)
            hit->magnifyWithEvent(event);
        return;
    default:
        return;
    }
}

// Tab reaches the window when no responder below it used the key. Shift, or the character \x19 by
// itself, steps backwards; other keys go on along the responder chain.
void Window::keyDown(const Event& event) {
    if (event.keyCode() == keycode::Tab || event.characters() == "\t" || event.characters() == "\x19") {
        if (event.modifierFlags() & ShiftKeyMask || event.characters() == "\x19")
            selectPreviousKeyView();
        else
            selectNextKeyView();
        return;
    }
    Responder::keyDown(event);
}

std::optional<Event> Window::nextEventMatchingMask(EventMask mask, double timeout) {
    auto event = Application::shared().nextEventMatchingMask(mask, timeout);
    if (event) {
        // Events fetched here do not pass through sendEvent, so the current event and mouse
        // location are recorded in the same way.
        m_currentEvent = event;
        if (event->isMouseEvent())
            m_mouseLocation = event->locationInWindow();
    }
    return event;
}

namespace {
// Lists the tracking areas of the visible views, parents before their subviews. The pointers are
// plain, so the list is meant for immediate use.
void collectTracking(View* view, std::vector<std::pair<View*, TrackingArea*>>& out) {
    if (view->isHidden())
        return;
    for (auto& area : view->trackingAreas())
        out.emplace_back(view, area.get());
    for (auto& subview : view->subviews())
        collectTracking(subview.get(), out);
}
} // namespace

// Compares the areas under the pointer with those of the previous call, kept in m_inside, and
// sends the difference as enter and exit events.
void Window::updateTrackingAreas(const Event& event) {
    if (!m_contentView)
        return;
    std::vector<std::pair<View*, TrackingArea*>> areas;
    collectTracking(m_contentView.get(), areas);
    Point location = event.locationInWindow();
    std::vector<const TrackingArea*> inside;
    std::vector<std::pair<TrackingArea*, bool>> changes; // area, entered
    for (auto [view, area] : areas) {
        // An area marked InVisibleRect follows what can be seen of its view, and its stored rect
        // is not used.
        Rect rect = (area->options() & TrackingArea::InVisibleRect) ? view->visibleRect() : area->rect();
        bool isInside = view->convertRectToView(rect, nullptr).contains(location);
        bool wasInside = std::find(m_inside.begin(), m_inside.end(), area) != m_inside.end();
        if (isInside)
            inside.push_back(area);
        if (isInside != wasInside)
            changes.emplace_back(area, isInside);
        // Movement goes only to areas that already held the pointer. On the move that enters an
        // area its owner can get mouseEntered, but not mouseMoved as well.
        if (isInside && !(isInside != wasInside) && (area->options() & TrackingArea::MouseMoved) && area->owner())
            area->owner()->mouseMoved(event);
    }
    // Stored before the owners are called, so a nested call made by a handler compares with the
    // new state and does not report the same crossing twice.
    m_inside = inside;
    // Exits first, so an owner moving between neighbouring areas leaves one before it enters the next.
    std::stable_partition(changes.begin(), changes.end(), [](const auto& change) { return !change.second; });
    for (auto [area, entered] : changes) {
        // Areas that did not ask for crossings are still counted in m_inside, which their
        // mouseMoved delivery relies on.
        if (!(area->options() & TrackingArea::MouseEnteredAndExited) || !area->owner())
            continue;
        Event e =
            Event::enterExitEvent(entered ? EventType::MouseEntered : EventType::MouseExited, location, this, area);
        if (entered)
            area->owner()->mouseEntered(e);
        else
            area->owner()->mouseExited(e);
    }
}

namespace {
View* deepestAt(View* view, Point inSuperview, Point& local) {
    View* hit = view->hitTest(inSuperview);
    if (hit)
        local = hit->convertPointFromView(inSuperview, view->superview());
    return hit;
}
} // namespace

std::string Window::toolTipAtPoint(Point point) const {
    if (!m_contentView)
        return {};
    Point local;
    // Starts at the deepest view and climbs, so the innermost tool tip that is not empty wins and
    // a plain label can show the tip of its container.
    for (View* v = deepestAt(m_contentView.get(), point, local); v; v = v->superview()) {
        std::string tip = v->toolTipAtPoint(v->convertPointFromView(point, nullptr));
        if (!tip.empty())
            return tip;
    }
    return {};
}

void Window::updateCursorAtPoint(Point point) {
    if (!m_contentView)
        return;
    Point local;
    for (View* v = deepestAt(m_contentView.get(), point, local); v; v = v->superview()) {
        // Cursor rects are rebuilt on each call, so they match the view's present layout and do
        // not pile up.
        v->discardCursorRects();
        v->resetCursorRects();
        Point inView = v->convertPointFromView(point, nullptr);
        // Searched from the back, so where two rects overlap the one added last wins. Each is cut
        // to the visible part of the view, which keeps a scrolled-off rect from acting.
        for (auto it = v->cursorRects().rbegin(); it != v->cursorRects().rend(); ++it) {
            if (it->rect.intersection(v->visibleRect()).contains(inView)) {
                it->cursor.set();
                return;
            }
        }
    }
    // No view on the way up claimed the point, so a cursor set earlier is replaced by the arrow.
    Cursor::arrowCursor().set();
}

namespace {
// Finds the nearest view, from the hit one upwards, that registered a type the pasteboard offers.
// A subview that takes no drags thus leaves them to its container.
View* dragDestinationAt(View* hit, Pasteboard& pasteboard) {
    auto offered = pasteboard.types();
    for (View* v = hit; v; v = v->superview()) {
        for (auto& type : v->registeredDraggedTypes()) {
            if (std::find(offered.begin(), offered.end(), type) != offered.end())
                return v;
        }
    }
    return nullptr;
}
} // namespace

// Follows a drag over the window and answers the operation a drop would perform now. A change of
// destination sends an exit to the old view and an entry to the new one; staying on the same view
// sends updates.
uint64_t Window::dragMoved(DraggingInfo& info) {
    View* hit = m_contentView ? m_contentView->hitTest(info.draggingLocation()) : nullptr;
    // A sheet blocks its parent, so there is no destination under it, and a view the drag was over
    // gets its exit.
    View* destination = m_attachedSheet ? nullptr : dragDestinationAt(hit, info.draggingPasteboard());
    auto current = m_dragDestination.lock();
    if (current.get() != destination) {
        if (current)
            current->draggingExited(&info);
        m_dragDestination.reset();
        m_dragOperation = DragOperationNone;
        if (destination) {
            m_dragDestination = destination->weak_from_this();
            // Only operations that both sides allow remain: an answer of 3 against a source mask
            // of 1 leaves 1. The same mask is applied to later updates.
            m_dragOperation = destination->draggingEntered(info) & info.draggingSourceOperationMask();
        }
        return m_dragOperation;
    }
    if (destination)
        m_dragOperation = destination->draggingUpdated(info) & info.draggingSourceOperationMask();
    return m_dragOperation;
}

void Window::dragExited(DraggingInfo& info) {
    if (auto current = m_dragDestination.lock())
        current->draggingExited(&info);
    m_dragDestination.reset();
    m_dragOperation = DragOperationNone;
}

bool Window::dragDropped(DraggingInfo& info) {
    auto destination = m_dragDestination.lock();
    uint64_t operation = m_dragOperation;
    // The drag's state is cleared before the destination is called, so whatever the drop sets off
    // starts with none. The local reference keeps the view alive meanwhile.
    m_dragDestination.reset();
    m_dragOperation = DragOperationNone;
    // A destination that offered no operation is told the drag left, not that something was
    // dropped.
    if (!destination || operation == DragOperationNone) {
        if (destination)
            destination->draggingExited(&info);
        return false;
    }
    // Each step depends on the one before: a refusal to prepare skips the drop, and
    // concludeDragOperation runs only after a successful drop.
    if (!destination->prepareForDragOperation(info) || !destination->performDragOperation(info))
        return false;
    destination->concludeDragOperation(info);
    return true;
}

void Window::setDraggedImage(const Image* image, Point location) {
    if (!image && !m_draggedImage)
        return;
    // The picture is copied, so the caller's image need not outlive the call. A null image removes
    // it.
    m_draggedImage = image ? std::optional<Image>(*image) : std::nullopt;
    m_draggedImageLocation = location;
    // No part of the bitmap has changed, so the list of rects is empty.
    if (m_native)
        m_native->flush({});
}

void Window::addChildWindow(const std::shared_ptr<Window>& child, View::Ordering) {
    if (!child || child.get() == this)
        return;
    // A child has one parent at a time. Leaving the old one first keeps the child out of two
    // lists, where it would be moved twice.
    if (child->m_parentWindow)
        child->m_parentWindow->removeChildWindow(child.get());
    child->m_parentWindow = this;
    // The list holds the child weakly: being a child does not keep a window alive.
    m_children.push_back(child);
    if (m_visible)
        child->orderFront();
    if (child->m_native)
        child->m_native->setTransientFor(this);
}

void Window::removeChildWindow(Window* child) {
    // Entries of windows that are gone are swept out on the same pass.
    std::erase_if(m_children, [&](auto& w) { return w.expired() || w.lock().get() == child; });
    if (child && child->m_parentWindow == this)
        child->m_parentWindow = nullptr;
}

// Returns strong references, so a caller can hide or remove children while going through them
// without upsetting the walk.
std::vector<std::shared_ptr<Window>> Window::childWindows() const {
    std::vector<std::shared_ptr<Window>> children;
    for (auto& weak : m_children) {
        if (auto child = weak.lock())
            children.push_back(child);
    }
    return children;
}

// Attaches one sheet at a time. A second request is ignored, and its completion is not run.
void Window::beginSheet(const std::shared_ptr<Window>& sheet, std::function<void(int64_t)> completion) {
    if (!sheet || m_attachedSheet || sheet.get() == this)
        return;
    m_attachedSheet = sheet;
    m_sheetCompletion = std::move(completion);
    sheet->m_sheetParent = this;
    // Sheets hang from the top of the parent, centred.
    sheet->setFrameOrigin(
        {std::round(m_frame.midX() - sheet->m_frame.width() / 2), m_frame.maxY() - sheet->m_frame.height()});
    sheet->makeKeyAndOrderFront();
    if (sheet->m_native)
        sheet->m_native->setTransientFor(this);
    // The responder is asked from the run loop, so beginSheet has returned before an answer can
    // end the sheet. Both windows are captured weakly and may be gone by then.
    if (Application::shared().hasModalResponder()) {
        std::weak_ptr<Window> weakSheet = sheet;
        std::weak_ptr<Window> weakSelf = weak_from_this();
        RunLoop::main().performAfterDelay(
            sheet.get(),
            [weakSheet, weakSelf] {
                auto s = weakSheet.lock();
                auto self = weakSelf.lock();
                if (!s || !self || self->m_attachedSheet != s)
                    return;
                auto code = Application::shared().askModalResponder(*s);
                // Checked again because asking may itself have ended the sheet.
                if (code && self->m_attachedSheet == s)
                    self->endSheet(*s, *code);
            },
            0);
    }
}

// Undoes beginSheet. A window that is not the attached sheet is ignored, so ending the same sheet
// twice does nothing the second time.
void Window::endSheet(Window& sheet, int64_t returnCode) {
    if (m_attachedSheet.get() != &sheet)
        return;
    // This may be the last reference to the sheet, and `sheet` is used below after m_attachedSheet
    // is reset.
    auto keep = m_attachedSheet;
    auto completion = std::move(m_sheetCompletion);
    // Detached before any callback, so this window takes input again and the completion may begin
    // another sheet.
    m_attachedSheet.reset();
    m_sheetCompletion = nullptr;
    // Drops a question to the modal responder that has not been asked yet.
    RunLoop::main().cancelPreviousPerformRequests(&sheet);
    sheet.orderOut();
    sheet.m_sheetParent = nullptr;
    if (m_visible && canBecomeKeyWindow())
        makeKeyWindow();
    if (m_delegate)
        m_delegate->windowDidEndSheet(*this);
    if (completion)
        completion(returnCode);
}

namespace {
std::string autosaveKey(const std::string& name) {
    return "Window Frame " + name;
}
} // namespace

bool Window::setFrameAutosaveName(const std::string& name) {
    // Emptied while the stored frame is applied, or setFrame would save that frame under the
    // previous name.
    m_autosaveName.clear();
    if (!name.empty())
        setFrameUsingName(name);
    m_autosaveName = name;
    // Stores the frame now in use, which also creates the entry when there was none or it could
    // not be read.
    if (!name.empty())
        saveFrameUsingName(name);
    return true;
}

void Window::saveFrameUsingName(const std::string& name) const {
    if (name.empty())
        return;
    UserDefaults::standardUserDefaults().setObjectForKey(stringWithSavedFrame(), autosaveKey(name));
}

bool Window::setFrameUsingName(const std::string& name) {
    std::string text = UserDefaults::standardUserDefaults().stringForKey(autosaveKey(name));
    return !text.empty() && setFrameFromString(text);
}

// Writes eight numbers parted by spaces: the frame's origin and size, then the main screen's.
// setFrameFromString reads the first four.
std::string Window::stringWithSavedFrame() const {
    Rect screen = Screen::mainScreen().frame();
    std::ostringstream out;
    out << m_frame.origin.x << ' ' << m_frame.origin.y << ' ' << m_frame.width() << ' ' << m_frame.height() << ' '
        << screen.origin.x << ' ' << screen.origin.y << ' ' << screen.width() << ' ' << screen.height() << ' ';
    return out.str();
}

// Text with fewer than four finite numbers, or with a width or height that is not positive, is
// rejected and the frame stays as it was.
bool Window::setFrameFromString(const std::string& text) {
    std::istringstream in(text);
    double v[4];
    for (double& d : v) {
        if (!(in >> d) || !std::isfinite(d))
            return false;
    }
    if (v[2] <= 0 || v[3] <= 0)
        return false;
    Rect frame{v[0], v[1], v[2], v[3]};
    // A frame saved on a screen that is gone comes back onto the main screen.
    Rect visible = Screen::mainScreen().visibleFrame();
    if (!frame.intersects(visible)) {
        // Taking the larger of the two bounds keeps the clamp valid for a window bigger than the
        // screen, which then starts at the left or bottom edge. With a visible area of 1920 by
        // 1080, a frame 800 by 600 at (3000, 100) moves to (1120, 100).
        frame.origin.x =
            std::clamp(frame.origin.x, visible.minX(), std::max(visible.minX(), visible.maxX() - frame.width()));
        frame.origin.y =
            std::clamp(frame.origin.y, visible.minY(), std::max(visible.minY(), visible.maxY() - frame.height()));
    }
    setFrame(frame);
    return true;
}

void Window::layoutBacking() {
    int w = std::max(1, int(std::ceil(m_frame.width())));
    int h = std::max(1, int(std::ceil(m_frame.height())));
    if (m_backing && m_backing->pixelsWide() == w && m_backing->pixelsHigh() == h)
        return;
    m_backing = BitmapImageRep::make(w, h, {double(w), double(h)});
}

namespace {

// Merges pairs whose union covers nothing beyond the two: they must share both edges in one
// direction and touch or overlap in the other. Strips 100 wide at y 0 to 10 and 10 to 20 become
// one from 0 to 20, while rects that meet only at a corner stay apart.
void joinAdjoiningRects(std::vector<Rect>& rects) {
    auto joins = [](const Rect& a, const Rect& b) {
        const bool columns =
            a.minX() == b.minX() && a.maxX() == b.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
        const bool rows = a.minY() == b.minY() && a.maxY() == b.maxY() && a.minX() <= b.maxX() && b.minX() <= a.maxX();
        return columns || rows;
    };
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            if (joins(rects[i], rects[j])) {
                rects[i] = rects[i].united(rects[j]);
                rects.erase(rects.begin() + std::ptrdiff_t(j));
                j = i; // the grown rect may join one passed over
            }
}

} // namespace

// Marks part of the window for painting and schedules the paint. The list stays short: a rect
// already covered adds nothing, and a new rect replaces those it covers.
void Window::invalidateRect(const Rect& rect) {
    Rect clipped = rect.intersection({{0, 0}, m_frame.size});
    if (clipped.isEmpty())
        return;
    for (auto& dirty : m_dirtyRects) {
        if (dirty.contains(clipped))
            return;
    }
    std::erase_if(m_dirtyRects, [&](const Rect& r) { return clipped.contains(r); });
    m_dirtyRects.push_back(clipped);
    // Many small rects cost more to visit than their union does to paint. Rects that meet along a whole side join
    // first (strips scrolled into view one after another), so that what was marked apart is not all painted.
    if (m_dirtyRects.size() > 16)
        joinAdjoiningRects(m_dirtyRects);
    // If joining was not enough, a single bounding box takes the place of the list, at the cost of
    // painting the gaps.
    if (m_dirtyRects.size() > 16) {
        Rect all;
        for (auto& r : m_dirtyRects)
            all = all.united(r);
        m_dirtyRects = {all};
    }
    scheduleDisplay();
}

// Scrolls by moving pixels already painted, so only the uncovered strips and areas still waiting
// for paint are drawn again. `delta` is in window coordinates, positive to the right and up.
void Window::scrollRect(const Rect& area, Size delta, const std::vector<Rect>& pendingBefore) {
    const Rect rect = area.integral().intersection({{0, 0}, m_frame.size});
    const int dx = int(std::lround(delta.width)), dy = int(std::lround(delta.height));
    const bool whole = std::abs(delta.width - dx) < 1e-9 && std::abs(delta.height - dy) < 1e-9;
    layoutBacking();
    // Pixels can be moved only by whole steps and only if some of the area stays in view;
    // otherwise the area is simply painted again.
    if (rect.isEmpty() || !whole || std::abs(dx) >= rect.width() || std::abs(dy) >= rect.height() ||
        m_backing->pixelsHigh() != int(std::ceil(m_frame.height()))) {
        invalidateRect(area);
        return;
    }
    // Whatever was to be painted inside moves with the content; the rest of the rect is on the bitmap already.
    std::erase_if(m_dirtyRects, [&](const Rect& r) { return rect.contains(r); });
    // The part of the area that receives moved pixels. For an area from y 0 to 100 and a dy of 10
    // it runs from 10 to 100, and the strip from 0 to 10 is left to paint.
    const Rect kept = rect.offsetBy(dx, dy).intersection(rect);
    uint8_t* bits = m_backing->bitmapData();
    const int stride = m_backing->bytesPerRow();
    const int height = m_backing->pixelsHigh();
    const auto x0 = int(kept.minX()), width = int(kept.width());
    const auto yLow = int(kept.minY()), yHigh = int(kept.maxY());
    // Window y grows upwards, bitmap rows downwards; copy in the order that never reads a row already written.
    auto copyRow = [&](int y) {
        // In a bitmap 400 rows high, window y 0 is row 399. With dy 10, the row for y 50 is 349
        // and is filled from y 40, row 359.
        const int to = height - 1 - y, from = height - 1 - (y - dy);
        std::memmove(bits + size_t(to) * stride + size_t(x0) * 4, bits + size_t(from) * stride + size_t(x0 - dx) * 4,
                     size_t(width) * 4);
    };
    // Moving up starts at the top row: y 99 reads y 89 before 89 is overwritten. Moving down
    // starts at the bottom. With dy 0 a row is shifted within itself, which memmove allows.
    if (dy > 0)
        for (int y = yHigh - 1; y >= yLow; --y)
            copyRow(y);
    else
        for (int y = yLow; y < yHigh; ++y)
            copyRow(y);
    m_backing->didChangeBitmapData();
    // These pixels changed without being painted, so displayIfNeeded must be told to flush them as
    // well.
    m_scrolledRects.push_back(rect);
    if (dx > 0)
        invalidateRect({rect.minX(), rect.minY(), double(dx), rect.height()});
    if (dx < 0)
        invalidateRect({rect.maxX() + dx, rect.minY(), double(-dx), rect.height()});
    if (dy > 0)
        invalidateRect({rect.minX(), rect.minY(), rect.width(), double(dy)});
    if (dy < 0)
        invalidateRect({rect.minX(), rect.maxY() + dy, rect.width(), double(-dy)});
    // Areas that were waiting for paint had stale pixels, and those pixels have just been moved.
    // The mark moves with them, cut to the scrolled area.
    for (const Rect& r : pendingBefore)
        if (r.intersects(rect))
            invalidateRect(r.intersection(rect).offsetBy(dx, dy).intersection(rect));
    scheduleDisplay();
}

void Window::scheduleDisplay() {
    // Any number of invalidations before the end of the pass share one request.
    if (m_displayScheduled)
        return;
    m_displayScheduled = true;
    // Asked for under a target of its own, so that cancelling the requests made for the window (as ending a sheet
    // does) never leaves it waiting for a drawing that will not come; the destructor cancels it, so `this` stays
    // valid.
    RunLoop::main().performAtEndOfPass(&m_displayScheduled, [this] {
        // Cleared before painting, so a view that marks itself dirty while drawing gets a new
        // pass.
        m_displayScheduled = false;
        displayIfNeeded();
    });
}

// Paints the dirty rects into the bitmap, hands the changes to the native window and then places
// the native views. With nothing dirty it returns at once.
void Window::displayIfNeeded() {
    if (m_dirtyRects.empty())
        return;
    // Taken out of the member first: rects marked during drawing collect in the emptied list and
    // wait for the next paint.
    auto rects = std::move(m_dirtyRects);
    m_dirtyRects.clear();
    layoutBacking();
    std::optional<controlLook::CutLabelCollector> collector;
    if (controlLook::recordsCutLabels()) {
        // What is drawn again is noted again.
        std::erase_if(m_cutLabels, [&](const controlLook::CutLabel& label) {
            return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) { return r.intersects(label.rect); });
        });
        collector.emplace(m_cutLabels);
    }
    {
        auto graphics = Graphics::withBitmap(m_backing);
        graphics->setDrawingToScreen(true);
        Graphics::CurrentScope scope(*graphics);
        for (const Rect& rect : rects) {
            Graphics::StateGuard guard(*graphics);
            // Widened to whole pixels, so the clip has no partly covered edge where old and new
            // pixels would mix.
            Rect integral = rect.integral();
            graphics->clipToRect(integral);
            // Copy replaces the old pixels outright; a translucent background drawn over them
            // would build up with each paint. The views are then blended on top as usual.
            graphics->setCompositingOperation(CompositingOperation::Copy);
            graphics->setFillColor(backgroundColor());
            graphics->fillRect(integral);
            graphics->setCompositingOperation(CompositingOperation::SourceOver);
            if (m_contentView)
                m_contentView->drawHierarchy(*graphics, integral);
        }
    }
    m_backing->didChangeBitmapData();
    // Recorded before the scrolled rects are added, so it names only what was really drawn.
    m_lastPainted = rects;
    // Rects whose pixels were moved by scrolling changed on screen too.
    rects.insert(rects.end(), m_scrolledRects.begin(), m_scrolledRects.end());
    m_scrolledRects.clear();
    if (m_native)
        m_native->flush(rects);
    NativeHostingView::placeNativeViewsOfWindow(*this);
}

void Window::display() {
    // Marking the whole window first makes the next call paint even when nothing was dirty.
    invalidateRect({{0, 0}, m_frame.size});
    displayIfNeeded();
}

} // namespace platform

namespace platform {

// Passed to the delegate alone; unlike becomeKeyWindow, no notification is posted.
void Window::becomeKeyChildWindow() {
    if (m_delegate)
        m_delegate->windowDidBecomeKeyChild();
}

void Window::resignKeyChildWindow() {
    if (m_delegate)
        m_delegate->windowDidResignKeyChild();
}

} // namespace platform
