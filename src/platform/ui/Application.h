#pragma once

#include "platform/ui/Backend.h"
#include "platform/ui/Event.h"
#include "platform/ui/Responder.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Menu;
class MenuItem;
class ToolbarItem;
class Window;

// Codes that modal sessions, sheets, alerts and panels return.
enum ModalResponse : int64_t {
    ModalResponseCancel = 0,
    ModalResponseOK = 1,
    ModalResponseStop = -1000,
    ModalResponseAbort = -1001,
    ModalResponseContinue = -1002,
    AlertFirstButtonReturn = 1000,
    AlertSecondButtonReturn = 1001,
    AlertThirdButtonReturn = 1002,
};

enum class ApplicationTerminateReply { Cancel = 0, Now = 1, Later = 2 };

inline constexpr const char* ApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";

// What the application asks its delegate; neutral defaults.
class ApplicationDelegate : public Responder {
public:
    virtual ApplicationTerminateReply applicationShouldTerminate() { return ApplicationTerminateReply::Now; }
    virtual void applicationWillTerminate() {}
    // A window that was off the screen is about to show: told before the windowing backend is asked to map it,
    // so what the delegate orders out in turn leaves the screen first.
    virtual void applicationWillShowWindow(Window&) {}
};

// What the application offers an interaction tool before its own event and action handling (installed once
// by the application; none by default).
class EventInterceptor {
public:
    virtual ~EventInterceptor() = default;
    // An event fetched by nextEventMatchingMask; true swallows it (the fetch answers none).
    virtual bool onNextEvent(const Event&) { return false; }
    // An event about to be dispatched; true consumes it.
    virtual bool onSendEvent(const Event&) { return false; }
    // The receiver of an action sent without a target, before the responder chains; null for none.
    virtual Responder* targetForAction(const std::string&) { return nullptr; }
};

// One per process: the backend chosen at start, the visible windows, key and main status, the event
// queue, action routing through the responder chain, menu validation, modal sessions and termination.
class Application : public Responder {
public:
    static Application& shared();

    // Chooses the backend; the headless one until set. Call before making windows.
    void setBackend(std::unique_ptr<Backend> backend);
    Backend& backend() const { return *m_backend; }

    // Not owned.
    ApplicationDelegate* delegate() const { return m_delegate; }
    void setDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }
    // A responder consulted after the delegate (the document controller); not owned.
    void setFinalResponder(Responder* responder) { m_finalResponder = responder; }
    // Not owned; null removes it.
    void setEventInterceptor(EventInterceptor* interceptor) { m_interceptor = interceptor; }
    EventInterceptor* eventInterceptor() const { return m_interceptor; }

    // Windows in front-to-back order of the visible ones.
    std::vector<std::shared_ptr<Window>> windows() const { return m_windows; }
    Window* keyWindow() const { return m_keyWindow; }
    // The key child window: only a window that can become one, or none. The old one resigns and the new
    // one becomes it.
    Window* keyChildWindow() const { return m_keyChildWindow.lock().get(); }
    void setKeyChildWindow(Window* window);
    Window* mainWindow() const { return m_mainWindow; }
    // The window whose own menu bar is being built or brought up to date (set by the backend meanwhile), else the
    // main window: the window that menu delegates fill the main menu for. A window's bar is built as it first
    // shows, before it becomes main.
    Window* menuWindow() const { return m_menuWindow ? m_menuWindow : m_mainWindow; }
    // Returns the window set before (null: none).
    Window* setMenuWindow(Window* window) { return std::exchange(m_menuWindow, window); }
    std::shared_ptr<Window> windowWithWindowNumber(int64_t number) const;

    // Events: sendEvent routes at once; postEvent queues for nextEventMatchingMask. A backend delivers
    // native input through handleNativeEvent, which queues while a tracking loop waits; native input the
    // loop left behind is routed in order once no loop waits, before any newer input.
    void sendEvent(const Event& event);
    void postEvent(const Event& event, bool atStart = false);
    void handleNativeEvent(const Event& event);
    // Waits up to `timeout` seconds; the backend's input is always looked at once more without waiting when the
    // time is up (a timeout of 0 only looks). Without `dequeue`, the event found stays first in line for the next
    // taker (a peek).
    std::optional<Event> nextEventMatchingMask(EventMask mask, double timeout = 1e9, bool dequeue = true);
    void discardEventsMatchingMask(EventMask mask);
    // Drops the queued events addressed to a window that closes, so that no later loop takes them.
    void discardEventsForWindow(const Window* window);
    const std::optional<Event>& currentEvent() const { return m_currentEvent; }

    // Actions: a null target means the responder chain of the key window, then the main window, then the
    // application, its delegate and the final responder.
    Responder* targetForAction(const std::string& action) const;
    bool sendAction(const std::string& action, Responder* target, UserInterfaceItem* sender);
    // Whether a menu item is enabled: its target (or the chain's) must answer the action and validate it.
    bool isMenuItemEnabled(MenuItem& item) const;
    bool validateItem(const UserInterfaceItem& item, Responder* target) const;
    // A toolbar item is enabled when its target (or the chain's) answers the action and validates it.
    bool isToolbarItemEnabled(ToolbarItem& item) const;
    // Enables the items of a menu (and its submenus) as validation says.
    void updateMenu(Menu& menu) const;
    const std::shared_ptr<Menu>& mainMenu() const { return m_mainMenu; }
    void setMainMenu(std::shared_ptr<Menu> menu);

    // Modal sessions. A scripted responder, when set, answers every modal session, sheet, alert and panel
    // instead of a person: it may return a code, or act on the window (stopModalWithCode, endSheet) and
    // return none. Without one a headless modal session answers ModalResponseAbort at once.
    using ModalResponder = std::function<std::optional<int64_t>(Window&)>;
    void setModalResponder(ModalResponder responder) { m_modalResponder = std::move(responder); }
    bool hasModalResponder() const { return bool(m_modalResponder); }
    std::optional<int64_t> askModalResponder(Window& window);
    int64_t runModalForWindow(Window& window);
    // Pop-up menus: a scripted answer (the chosen index, -1 for none) in place of the backend's menu.
    using MenuResponder = std::function<int64_t(const Menu&)>;
    void setMenuResponder(MenuResponder responder) { m_menuResponder = std::move(responder); }
    // The index a person (or the scripted responder) picks from the menu shown at a window location.
    int64_t popUpMenu(const Menu& menu, Window& window, Point location);
    void stopModal() { stopModalWithCode(ModalResponseStop); }
    void stopModalWithCode(int64_t code);
    void abortModal() { stopModalWithCode(ModalResponseAbort); }
    Window* modalWindow() const { return m_modalStack.empty() ? nullptr : m_modalStack.back().window; }
    struct ModalSession {
        Window* window;
        std::optional<int64_t> code;
        bool asked = false;
    };
    ModalSession* beginModalSessionForWindow(Window& window);
    // One pass of the session: ModalResponseContinue until stopped.
    int64_t runModalSession(ModalSession* session);
    void endModalSession(ModalSession* session);

    // The system's alert sound; counted, so that headless runs can tell it sounded.
    void beep();
    int64_t beepCount() const { return m_beepCount; }

    // Termination: asks the delegate, then announces and stops the backend.
    void terminate();
    bool isTerminated() const { return m_terminated; }
    void run();

    // The windowing side, for Window.
    void windowDidOrderFront(const std::shared_ptr<Window>& window);
    void windowDidOrderOut(Window* window);
    // A window that was off the screen is about to show: tells the delegate.
    void windowWillShowOnScreen(Window& window);
    void setKeyWindow(Window* window);
    void setMainWindow(Window* window);

private:
    Application();
    Responder* searchWindow(Window* window, const std::string& action) const;

    std::unique_ptr<Backend> m_backend;
    ApplicationDelegate* m_delegate = nullptr;
    Responder* m_finalResponder = nullptr;
    EventInterceptor* m_interceptor = nullptr;
    int64_t m_beepCount = 0;
    std::vector<std::shared_ptr<Window>> m_windows;
    Window* m_keyWindow = nullptr;
    std::weak_ptr<Window> m_keyChildWindow;
    Window* m_mainWindow = nullptr;
    Window* m_menuWindow = nullptr;
    void routeLeftNativeEvents();

    struct QueuedEvent {
        Event event;
        bool native = false;
    };
    std::deque<QueuedEvent> m_queue;
    int m_trackingDepth = 0;
    std::optional<Event> m_currentEvent;
    std::shared_ptr<Menu> m_mainMenu;
    ModalResponder m_modalResponder;
    MenuResponder m_menuResponder;
    std::deque<ModalSession> m_modalStack;
    bool m_terminated = false;
};

} // namespace platform
