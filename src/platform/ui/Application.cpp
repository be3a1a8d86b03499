#include "platform/ui/Application.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Document.h"
#include "platform/ui/ItemValidation.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuDelegate.h"
#include "platform/ui/ModalInput.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace platform {

Application& Application::shared() {
    static Application application;
    return application;
}

Application::Application() : m_backend(std::make_unique<Backend>()) {}

void Application::setBackend(std::unique_ptr<Backend> backend) {
    m_backend = backend ? std::move(backend) : std::make_unique<Backend>();
}

std::shared_ptr<Window> Application::windowWithWindowNumber(int64_t number) const {
    for (auto& window : m_windows) {
        if (window->windowNumber() == number)
            return window;
    }
    return nullptr;
}

void Application::sendEvent(const Event& event) {
    m_currentEvent = event;
    if (m_interceptor && m_interceptor->onSendEvent(event))
        return;
    Window* window = event.window();
    if (!window)
        window = m_keyWindow;
    if (!window)
        return;
    // Keys reach a window that never takes them (a date picker the window manager gave the keyboard on a click) only
    // through the window manager: they are the key window's.
    if (event.isKeyEvent() && m_keyWindow && window != m_keyWindow && !window->canBecomeKeyWindow()) {
        sendEvent(event.withLocation(event.locationInWindow(), m_keyWindow));
        return;
    }
    // A modal window takes the input; other windows get none while it runs. Keys still typed into the window it was
    // run over (before the window manager gives the modal window the keyboard) are the modal window's: a Return
    // typed as an alert shows answers it.
    if (Window* modal = modalWindowBlocking(*window)) {
        if (event.isKeyEvent()) {
            auto keep = modal->shared_from_this();
            modal->sendEvent(event.withLocation(event.locationInWindow(), modal));
        }
        if (event.isMouseEvent() || event.isKeyEvent() || event.type() == EventType::ScrollWheel)
            return;
    }
    window->sendEvent(event);
}

Window* modalWindowBlocking(const Window& window) {
    Window* modal = Application::shared().modalWindow();
    if (!modal || &window == modal || window.sheetParent() == modal || window.parentWindow() == modal)
        return nullptr;
    auto* panel = dynamic_cast<const Panel*>(&window);
    return panel && panel->worksWhenModal() ? nullptr : modal;
}

void Application::postEvent(const Event& event, bool atStart) {
    if (atStart)
        m_queue.push_front({event, false});
    else
        m_queue.push_back({event, false});
}

void Application::handleNativeEvent(const Event& event) {
    if (m_trackingDepth > 0) {
        m_queue.push_back({event, true});
        return;
    }
    if (!m_queue.empty())
        routeLeftNativeEvents();
    sendEvent(event);
}

void Application::routeLeftNativeEvents() {
    RunLoop::main().cancelPreviousPerformRequests(&m_queue);
    while (m_trackingDepth == 0) {
        auto it = std::find_if(m_queue.begin(), m_queue.end(), [](const QueuedEvent& q) { return q.native; });
        if (it == m_queue.end())
            return;
        Event event = it->event;
        m_queue.erase(it);
        sendEvent(event);
    }
}

std::optional<Event> Application::nextEventMatchingMask(EventMask mask, double timeout, bool dequeue) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::min(timeout, 1e6));
    ++m_trackingDepth;
    std::optional<Event> found;
    bool lookedLast = false;
    for (;;) {
        auto it =
            std::find_if(m_queue.begin(), m_queue.end(), [&](const QueuedEvent& q) { return q.event.matches(mask); });
        if (it != m_queue.end()) {
            found = it->event;
            if (dequeue)
                m_queue.erase(it);
            else
                std::rotate(m_queue.begin(), it, std::next(it));
            break;
        }
        if (lookedLast)
            break;
        // Once the time is up, one look that does not wait still reads the input that arrived meanwhile: a
        // program that stalled past the deadline (or was asked with none) never misses input already sent.
        double remaining = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        lookedLast = remaining <= 0;
        if (!m_backend->waitForEvents(std::max(remaining, 0.0)))
            break;
    }
    --m_trackingDepth;
    // Input that arrived during the wait and that no loop takes is routed on the next pass.
    if (m_trackingDepth == 0 &&
        std::any_of(m_queue.begin(), m_queue.end(), [](const QueuedEvent& q) { return q.native; }))
        RunLoop::main().performAfterDelay(
            &m_queue, [this] { routeLeftNativeEvents(); }, 0);
    if (found)
        m_currentEvent = found;
    if (found && dequeue && m_interceptor && m_interceptor->onNextEvent(*found))
        return std::nullopt;
    return found;
}

void Application::setKeyChildWindow(Window* window) {
    if (window && !window->canBecomeKeyChildWindow())
        return;
    std::shared_ptr<Window> old = m_keyChildWindow.lock();
    if (old.get() == window)
        return;
    m_keyChildWindow = window ? window->weak_from_this() : std::weak_ptr<Window>();
    if (old)
        old->resignKeyChildWindow();
    if (window)
        window->becomeKeyChildWindow();
    setNeedsItemValidation();
}

void Application::discardEventsMatchingMask(EventMask mask) {
    std::erase_if(m_queue, [&](const QueuedEvent& q) { return q.event.matches(mask); });
}

void Application::discardEventsForWindow(const Window* window) {
    std::erase_if(m_queue, [&](const QueuedEvent& q) { return q.event.window() == window; });
}

namespace {

// Set by sendAction while a sheet or a popover is the key window: only the standard answer counts then.
bool s_standardOnly = false;
bool s_itemValidationPending = false;
int64_t s_itemValidationCount = 0;

// Every dispatched action as a line "action<TAB>receiver type<TAB>0 or 1 (handled)" appended to the file named
// by PLEXMORA_ACTION_LOG, for support and for the tests that drive the real window.
void noteDispatchedAction(const std::string& action, const Responder& receiver, bool performed) {
    const char* path = std::getenv("PLEXMORA_ACTION_LOG");
    if (!path || !*path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\t%s\t%d\n", action.c_str(), typeid(receiver).name(), performed ? 1 : 0);
        std::fclose(file);
    }
}

} // namespace

void setNeedsItemValidation() {
    if (s_itemValidationPending)
        return;
    s_itemValidationPending = true;
    RunLoop::main().performAfterDelay(
        &s_itemValidationPending,
        [] {
            s_itemValidationPending = false;
            ++s_itemValidationCount;
            Application::shared().backend().userInterfaceItemsDidChange();
        },
        0);
}

int64_t itemValidationCount() {
    return s_itemValidationCount;
}

// The search of one window W, and of the windows it hangs from: text being edited keeps its own commands; then
// the window W hangs from (searched the same way, so a panel glued to a document window lets the document
// window's responders answer first); then W's responder chain, delegate and document, or, while a sheet is
// attached to W, the sheet in its place (a window under a sheet takes no actions).
Responder* Application::searchWindow(Window* window, const std::string& action) const {
    if (!window)
        return nullptr;
    if (!s_standardOnly) {
        if (auto* text = dynamic_cast<TextView*>(window->firstResponder()); text && text->respondsToAction(action))
            return text;
        if (Responder* r = searchWindow(window->parentWindow(), action))
            return r;
        if (Window* sheet = window->attachedSheet())
            return searchWindow(sheet, action);
    } else if (window->attachedSheet()) {
        return nullptr;
    }
    for (Responder* r = window->firstResponder(); r; r = r->nextResponder()) {
        if (r->respondsToAction(action))
            return r;
    }
    if (auto* delegate = dynamic_cast<Responder*>(window->delegate()); delegate && delegate->respondsToAction(action))
        return delegate;
    if (WindowController* controller = window->windowController()) {
        if (auto document = controller->document(); document && document->respondsToAction(action))
            return document.get();
    }
    return nullptr;
}

Responder* Application::targetForAction(const std::string& action) const {
    if (action.empty())
        return nullptr;
    Responder* candidate = nullptr;
    if (!s_standardOnly) {
        // The interaction tool, the key window, the key child window, the main window.
        candidate = m_interceptor ? m_interceptor->targetForAction(action) : nullptr;
        if (!candidate)
            candidate = searchWindow(m_keyWindow, action);
        Window* child = keyChildWindow();
        if (!candidate && child && child != m_keyWindow)
            candidate = searchWindow(child, action);
        if (!candidate && m_mainWindow && m_mainWindow != m_keyWindow)
            candidate = searchWindow(m_mainWindow, action);
        if (candidate)
            return candidate;
    }
    // The standard answer: the key window's chain, a key popover's own window, the main window's chain, then the
    // application, its delegate and the final responder.
    const bool standard = s_standardOnly;
    s_standardOnly = true;
    Window* owner = m_keyWindow && isPopoverWindow(*m_keyWindow) ? m_keyWindow->parentWindow() : nullptr;
    for (Window* window : {m_keyWindow, owner, m_mainWindow != m_keyWindow ? m_mainWindow : nullptr})
        if (!candidate && window)
            candidate = searchWindow(window, action);
    s_standardOnly = standard;
    auto* self = const_cast<Application*>(this);
    if (!candidate && self->respondsToAction(action))
        candidate = self;
    if (!candidate && m_delegate && m_delegate->respondsToAction(action))
        candidate = m_delegate;
    if (!candidate && m_finalResponder && m_finalResponder->respondsToAction(action))
        candidate = m_finalResponder;
    return candidate;
}

// While a sheet or a popover is key, only the standard answer counts. A failure while searching or performing
// is logged as "Fail" and swallowed (a given target still gets the action). Every dispatch schedules a
// revalidation of the menus and toolbars.
bool Application::sendAction(const std::string& action, Responder* target, UserInterfaceItem* sender) {
    if (action.empty())
        return false;
    Responder* receiver = target;
    if (!receiver) {
        const bool standard = s_standardOnly;
        s_standardOnly = m_keyWindow && (m_keyWindow->isSheet() || isPopoverWindow(*m_keyWindow));
        try {
            receiver = targetForAction(action);
        } catch (const std::exception&) {
            log("Fail");
        }
        s_standardOnly = standard;
    }
    if (!receiver || !receiver->respondsToAction(action))
        return false;
    bool performed = true;
    try {
        performed = receiver->performAction(action, sender);
    } catch (const std::exception&) {
        log("Fail");
    }
    noteDispatchedAction(action, *receiver, performed);
    setNeedsItemValidation();
    return performed;
}

void Application::setMainMenu(std::shared_ptr<Menu> menu) {
    m_mainMenu = std::move(menu);
    m_backend->mainMenuDidChange();
}

bool Application::validateItem(const UserInterfaceItem& item, Responder* target) const {
    Responder* receiver = target ? target : targetForAction(item.action());
    if (!receiver || !receiver->respondsToAction(item.action()))
        return false;
    return receiver->validateUserInterfaceItem(item);
}

bool Application::isMenuItemEnabled(MenuItem& item) const {
    if (item.action().empty())
        return item.hasSubmenu();
    auto target = item.target();
    Responder* receiver = target ? target.get() : targetForAction(item.action());
    if (!receiver || !receiver->respondsToAction(item.action()))
        return false;
    return receiver->validateMenuItem(item);
}

bool Application::isToolbarItemEnabled(ToolbarItem& item) const {
    auto target = item.target();
    Responder* receiver = target ? target.get() : targetForAction(item.action());
    if (!receiver || !receiver->respondsToAction(item.action()))
        return false;
    return receiver->validateToolbarItem(item);
}

void Application::updateMenu(Menu& menu) const {
    if (MenuDelegate* delegate = menuDelegate(menu))
        delegate->menuNeedsUpdate(menu);
    auto items = menu.itemArray();
    for (auto& item : items) {
        if (item->isSeparatorItem())
            continue;
        item->setEnabled(isMenuItemEnabled(*item));
        if (item->hasSubmenu())
            updateMenu(*item->submenu());
    }
}

std::optional<int64_t> Application::askModalResponder(Window& window) {
    if (!m_modalResponder)
        return std::nullopt;
    // A copy: the responder may install another.
    ModalResponder responder = m_modalResponder;
    return responder(window);
}

int64_t Application::runModalForWindow(Window& window) {
    auto keepAlive = window.shared_from_this();
    // The window it is run over (a sheet, a document window) stays below it and gives it every input.
    Window* over = m_keyWindow != &window ? m_keyWindow : m_mainWindow != &window ? m_mainWindow : nullptr;
    m_modalStack.push_back({&window, std::nullopt, false});
    ModalSession& session = m_modalStack.back();
    window.makeKeyAndOrderFront();
    if (window.nativeWindow())
        window.nativeWindow()->setModalFor(over);
    if (m_modalResponder) {
        session.asked = true;
        auto code = askModalResponder(window);
        if (!session.code && code)
            session.code = code;
    } else if (!m_backend->isHeadless()) {
        while (!session.code && !m_terminated && m_backend->waitForEvents(0.5))
            RunLoop::main().runUntilIdle();
    } else {
        logf("modal session of window \"%s\" has no scripted responder; aborted", window.title().c_str());
    }
    int64_t code = session.code.value_or(ModalResponseAbort);
    endModalSession(&session);
    if (window.nativeWindow())
        window.nativeWindow()->setModalFor(nullptr);
    window.orderOut();
    return code;
}

int64_t Application::popUpMenu(const Menu& menu, Window& window, Point location) {
    if (m_menuResponder) {
        MenuResponder responder = m_menuResponder;
        return responder(menu);
    }
    return m_backend->popUpMenu(menu, window, location);
}

void Application::stopModalWithCode(int64_t code) {
    if (!m_modalStack.empty() && !m_modalStack.back().code)
        m_modalStack.back().code = code;
}

Application::ModalSession* Application::beginModalSessionForWindow(Window& window) {
    m_modalStack.push_back({&window, std::nullopt, false});
    window.makeKeyAndOrderFront();
    return &m_modalStack.back();
}

int64_t Application::runModalSession(ModalSession* session) {
    m_backend->waitForEvents(0);
    RunLoop::main().runUntilIdle();
    if (!session->asked && m_modalResponder) {
        session->asked = true;
        auto code = askModalResponder(*session->window);
        if (!session->code && code)
            session->code = code;
    }
    return session->code.value_or(ModalResponseContinue);
}

void Application::endModalSession(ModalSession* session) {
    auto it = std::find_if(m_modalStack.begin(), m_modalStack.end(), [&](auto& s) { return &s == session; });
    if (it != m_modalStack.end())
        m_modalStack.erase(it);
}

void Application::beep() {
    ++m_beepCount;
    if (m_backend)
        m_backend->beep();
}

void Application::terminate() {
    if (m_delegate && m_delegate->applicationShouldTerminate() != ApplicationTerminateReply::Now)
        return;
    NotificationCenter::defaultCenter().post(ApplicationWillTerminateNotification, this);
    if (m_delegate)
        m_delegate->applicationWillTerminate();
    m_terminated = true;
    m_backend->stop();
}

void Application::run() {
    m_terminated = false;
    m_backend->run();
    RunLoop::main().runUntilIdle();
}

void Application::windowDidOrderFront(const std::shared_ptr<Window>& window) {
    std::erase(m_windows, window);
    m_windows.insert(m_windows.begin(), window);
}

void Application::windowWillShowOnScreen(Window& window) {
    if (m_delegate)
        m_delegate->applicationWillShowWindow(window);
}

void Application::windowDidOrderOut(Window* window) {
    auto keep = window->shared_from_this();
    std::erase_if(m_windows, [&](auto& w) { return w.get() == window; });
    auto successor = [&](bool key) -> Window* {
        for (auto& w : m_windows) {
            if (key ? w->canBecomeKeyWindow() : w->canBecomeMainWindow())
                return w.get();
        }
        return nullptr;
    };
    if (m_keyWindow == window)
        setKeyWindow(successor(true));
    if (m_mainWindow == window)
        setMainWindow(successor(false));
    setNeedsItemValidation();
}

void Application::setKeyWindow(Window* window) {
    if (window == m_keyWindow)
        return;
    Window* old = m_keyWindow;
    m_keyWindow = window;
    if (old)
        old->resignKeyWindow();
    if (window)
        window->becomeKeyWindow();
    setNeedsItemValidation();
}

void Application::setMainWindow(Window* window) {
    if (window == m_mainWindow)
        return;
    Window* old = m_mainWindow;
    m_mainWindow = window;
    if (old)
        old->resignMainWindow();
    if (window)
        window->becomeMainWindow();
    setNeedsItemValidation();
}

} // namespace platform
