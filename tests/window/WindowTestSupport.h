#pragma once

#include "document/QXDocument.h"
#include "inspectors/QXWindowSlots.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
#include "project/QXProjectModelGlue.h"
#include "support/TestSupport.h"
#include "window/QXWindowController.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace windowtest {

// A document of the examples opened in a headless window.
struct OpenWindow {
    std::shared_ptr<QXDocument> document;
    std::shared_ptr<QXWindowController> controller;

    explicit OpenWindow(const std::string& path = "examples/welcome.zvd") {
        QXProjectModelGlue::install();
        platform::Error error;
        document = path.empty() ? QXDocument::withType(QXPlexmoraDocumentType, &error)
                                : QXDocument::withContentsOfFile(path, &error);
        EXPECT_TRUE(document) << error.failureReason;
        if (!document)
            return;
        controller = std::make_shared<QXWindowController>();
        document->addWindowController(controller);
        controller->setQXDocument(document);
        controller->window()->setFrame({0, 0, 1000, 700});
        controller->showWindow();
        platform::RunLoop::main().runUntilIdle();
    }
    ~OpenWindow() {
        if (controller && controller->isWindowLoaded())
            controller->window()->close();
        if (controller)
            controller->setQXDocument(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }
};

// The first branch of the document with that title; null when none has it.
inline std::shared_ptr<QXBranchNode> branchTitled(QXDocumentNode& document, const std::string& title) {
    for (const auto& branch : document.allBranches())
        if (branch->title() == title)
            return branch;
    return nullptr;
}

} // namespace windowtest

#ifdef PLEXMORA_HAS_GTK
#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/View.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/UITestSupport.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace windowtest {

// Presses at one screen point, moves in steps to another and lets go, in the background.
inline void dragOnScreen(platform::Point from, platform::Point to) {
    auto at = [](platform::Point p) { return std::to_string(int(p.x)) + " " + std::to_string(int(p.y)); };
    std::string script = "(xdotool mousemove --sync " + at(from) + "; sleep 0.3; xdotool mousedown 1; sleep 0.3";
    for (int i = 1; i <= 8; ++i) {
        const double t = i / 8.0;
        script += "; xdotool mousemove " + at({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}) +
                  "; sleep 0.15";
    }
    script += "; xdotool mousemove " + at({to.x + 1, to.y}) + "; sleep 0.4; xdotool mouseup 1) >/dev/null 2>&1 &";
    std::system(script.c_str());
}

// Where clickOnScreen last pressed, in this process: a press there again within the double-click interval would be
// counted as the click's second.
inline std::optional<platform::Point>& lastClickOnScreen() {
    static std::optional<platform::Point> at;
    return at;
}

// Clicks a screen point with the real pointer; whether xdotool did it.
inline bool clickOnScreen(platform::Point at, int button = 1) {
    lastClickOnScreen() = at;
    return testsupport::xdotool("mousemove --sync " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) +
                                " click " + std::to_string(button));
}

using uitest::waitUntilRepainted;
using uitest::waitUntilShown;

// Waits until the document's last change is a closed step of its undo and the window has shown a frame since: the
// state in which the user's Ctrl+Z takes the change back.
inline bool waitUntilUndoable(platform::GtkBackend& gtk, platform::Window& window, platform::Document& document,
                              double timeout = uitest::hangBound) {
    auto& undo = document.undoManager();
    return gtk.runUntil([&] { return undo.groupingLevel() == 0 && undo.canUndo(); }, timeout) &&
           waitUntilRepainted(gtk, window, timeout);
}

// Waits until the window is key with the display's keyboard focus and the document's last change can be undone
// there: a Ctrl+Z typed now takes it back.
inline bool waitUntilKeysReach(platform::GtkBackend& gtk, platform::Window& window, platform::Document& document,
                               double timeout = uitest::hangBound) {
    return uitest::waitUntilKeysReach(gtk, window, timeout) && waitUntilUndoable(gtk, window, document, timeout);
}

// Clicks the entry of that title in the menu that opens over the window (a pop-up's list, a context menu) once the
// menu is on the screen and the entry has stayed in place for a tick (a popover is placed after it maps). A menu
// runs its own loop, so a repeating timer watches for it while this lives. A click the menu did not take (it
// stays open with the entry in place for ten more ticks) is made again, else the menu's loop would never end.
class MenuEntryClick {
public:
    MenuEntryClick(platform::GtkBackend& gtk, platform::Window& window, std::string title)
        : m_timer(platform::Timer::scheduledTimer(0.05, true, [this, &gtk, &window, title](platform::Timer&) {
              auto at = gtk.screenPointOfOpenMenuEntry(window, title);
              m_stillShown = at && m_shown && *at == *m_shown ? m_stillShown + 1 : 0;
              if (at && m_stillShown == (m_clicked ? 10 : 1)) {
                  m_clicked = clickOnScreen(*at) || m_clicked;
                  m_stillShown = 0;
              }
              m_shown = at;
          })) {}
    ~MenuEntryClick() { m_timer->invalidate(); }
    MenuEntryClick(const MenuEntryClick&) = delete;
    MenuEntryClick& operator=(const MenuEntryClick&) = delete;
    bool clicked() const { return m_clicked; }

private:
    bool m_clicked = false;
    int m_stillShown = 0;
    std::optional<platform::Point> m_shown;
    std::shared_ptr<platform::Timer> m_timer;
};

// A main menu of one item with Command and a key, in a menu of that title, as the application installs it.
inline std::shared_ptr<platform::MenuItem> installMenuItem(const std::string& menuTitle, const std::string& title,
                                                          const std::string& action, const std::string& key) {
    auto menu = std::make_shared<platform::Menu>("Main Menu");
    auto top = menu->addItemWithTitle(menuTitle);
    auto submenu = std::make_shared<platform::Menu>(menuTitle);
    top->setSubmenu(submenu);
    auto item = submenu->addItemWithTitle(title, action);
    item->setKeyEquivalent(key);
    item->setKeyEquivalentModifierMask(platform::CommandKeyMask);
    platform::Application::shared().setMainMenu(menu);
    return item;
}

// The Edit menu's Undo with its key, as the application installs it.
inline void installUndoMenu() { installMenuItem("Edit", "Undo", "undo:", "z"); }

// The first shown view of the class under `root` (itself included) that the test accepts, depth first.
template <class T>
T* shownView(platform::View& root, const std::function<bool(T&)>& accepts = nullptr) {
    if (auto* view = dynamic_cast<T*>(&root); view && !root.isHiddenOrHasHiddenAncestor() && (!accepts || accepts(*view)))
        return view;
    for (const auto& subview : root.subviews())
        if (auto* found = shownView<T>(*subview, accepts))
            return found;
    return nullptr;
}
// The shown button of that title in the window.
inline platform::Button* shownButton(platform::Window& window, const std::string& title) {
    auto titled = [&](platform::Button& button) { return button.title() == title; };
    return window.contentView() ? shownView<platform::Button>(*window.contentView(), titled) : nullptr;
}

// Steps of a test taken one after the other by a repeating timer of the main run loop, which the loop of a modal
// window keeps running: the step at hand is tried at every tick until it reports itself done. When the steps are not
// all done in time, `giveUp` ends what runs (by default a modal session still running is stopped), so that the test
// fails instead of waiting for ever. One step is taken at a tick.
class TimedSteps {
public:
    using Step = std::pair<std::string, std::function<bool()>>;
    explicit TimedSteps(std::vector<Step> steps, double timeout = uitest::hangBound, std::function<void()> giveUp = {});
    ~TimedSteps() { m_timer->invalidate(); }
    TimedSteps(const TimedSteps&) = delete;
    TimedSteps& operator=(const TimedSteps&) = delete;
    bool done() const { return m_next == m_steps.size(); }
    // The step not taken, for messages.
    std::string pending() const { return done() ? "none" : m_steps[m_next].first; }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::shared_ptr<platform::Timer> m_timer;
};

// A point that has stood still: the same at two looks in a row (a window or a pop-over is placed after it maps).
class SettledPoint {
public:
    std::optional<platform::Point> operator()(std::optional<platform::Point> now) {
        const bool still = now && m_last && *now == *m_last;
        m_last = now;
        return still ? now : std::nullopt;
    }

private:
    std::optional<platform::Point> m_last;
};

// What an alert run modally over a window showed.
struct ShownAlert {
    std::string message, informative;
    ::testing::AssertionResult placement = ::testing::AssertionFailure() << "the alert was not shown";
};
// A step done once the modal alert stands on the screen with the keys and has stayed in place for a tick: notes its
// texts and whether it stands centred over the window `over`.
TimedSteps::Step alertShown(platform::GtkBackend& gtk, platform::Window& over, ShownAlert& shown);

// The middle of a view on the X screen.
inline std::optional<platform::Point> screenPointOfView(platform::GtkBackend& gtk, platform::View& view) {
    const platform::Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
    return view.window() ? gtk.screenPointOfWindowPoint(*view.window(), {inWindow.midX(), inWindow.midY()})
                         : std::nullopt;
}

// Whether the window stands where the window manager placed it over the document window: marked transient for it,
// its middle within a few pixels of the document window's middle, and wholly on the screen with its frame.
::testing::AssertionResult standsCentredOver(platform::GtkBackend& gtk, platform::Window& window,
                                             platform::Window& documentWindow);

// Clicks the close button the window manager draws at the right end of the window's title bar.
bool clickTitleBarCloseButton(platform::GtkBackend& gtk, platform::Window& window);

// Clicks the middle of a branch's title on the shown map.
bool clickBranch(platform::GtkBackend& gtk, QXWindowController& controller, QXBranchNode* branch, int button = 1);
// Clicks a point of the shown map where no node is, away from its edges and out of a double-click's reach of the last
// click (two clicks there in quick succession make a double-click, which adds a root branch), and waits until no
// branch is selected (the map itself is); says which step failed otherwise.
::testing::AssertionResult clickEmptyMap(platform::GtkBackend& gtk, QXWindowController& controller);

// The desktop's opener as the program finds it on the PATH while this lives: a stand-in xdg-open in `folder` that
// writes each address it is given, one a line, to `folder`/opened.txt; or, made with `installed` false, no xdg-open
// at all (the PATH keeps only the folders without one, and the folder links the xdotool the tests run).
class StandInOpener {
public:
    explicit StandInOpener(const std::string& folder, bool installed = true);
    ~StandInOpener();
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;
    // What the stand-in was given so far.
    std::string opened() const;

private:
    std::string m_folder, m_path;
};

// A test of real GTK windows on the virtual display of run-under-xvfb.sh; skipped elsewhere.
class GtkWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PLEXMORA_UI_DISPLAY_TEST"))
            GTEST_SKIP() << "runs under run-under-xvfb.sh";
        auto backend = platform::GtkBackend::make();
        if (!backend)
            GTEST_SKIP() << "no display";
        gtk = backend.get();
        platform::Application::shared().setBackend(std::move(backend));
    }
    void TearDown() override {
        auto& application = platform::Application::shared();
        application.setModalResponder(nullptr);
        application.setMainMenu(nullptr);
        for (auto& window : application.windows())
            window->close();
        platform::RunLoop::main().runUntilIdle();
        if (gtk)
            application.setBackend(nullptr);
    }
    platform::GtkBackend* gtk = nullptr;
};

// A document window opened as the application opens files, with its menu bar, toolbar and sidebar, for tests that
// go the user's way with the pointer and the keys.
class DocumentWindowGtkTest : public GtkWindowTest {
protected:
    // Opens a copy of an example in `folder`; its window controller once the map is laid out, the window's header
    // bar is on the screen and the window is key with its inspectors; none, with the reason on standard error, when
    // that does not happen within the hang bound.
    QXWindowController* open(const std::string& folder, const std::string& example);
    // A click with the button at a point of the X screen.
    static bool clickOnScreen(platform::Point at, int button = 1) { return windowtest::clickOnScreen(at, button); }
    // A click at a point of a view (its own coordinates).
    bool clickInView(platform::View& view, platform::Point point, int button = 1);
    bool clickBranch(QXWindowController& controller, QXBranchNode* branch, int button = 1) {
        return windowtest::clickBranch(*gtk, controller, branch, button);
    }
    ::testing::AssertionResult clickEmptyMap(QXWindowController& controller) {
        return windowtest::clickEmptyMap(*gtk, controller);
    }
    // Clicks a toolbar item (or one of its segments, "QXInspector_1") in the header bar once the window has painted
    // a frame (and so laid out its header bar again after a change of layout or sidebar) and the item has stayed in
    // place for a tick.
    bool clickToolbarItem(platform::Window& window, const std::string& identifier) {
        std::optional<platform::Point> at, last;
        waitUntilRepainted(*gtk, window);
        gtk->runUntil(
            [&] {
                last = at;
                at = gtk->screenPointOfToolbarItem(window, identifier);
                return at && last && *at == *last;
            },
            5);
        return at && clickOnScreen(*at);
    }
    // Shows the inspector type of the toolbar segment with a click on it and waits for it (a click on the segment
    // shown would hide it).
    bool showInspectorSegment(QXWindowController& controller, int64_t segment) {
        if (controller.inspectorManager().activeInspectorType() == QXWindowController::typeForSegment(segment))
            return true;
        return clickToolbarItem(*controller.window(), "QXInspector_" + std::to_string(segment)) &&
               gtk->runUntil(
                   [&] {
                       return controller.inspectorManager().activeInspectorType() ==
                              QXWindowController::typeForSegment(segment);
                   },
                   5);
    }
    // Waits for the entry of an open menu (or of the menu bar) to stay in place and clicks it.
    bool chooseOpenMenuEntry(platform::Window& window, const std::string& title);
    // Opens the menus of the path from the menu bar with the pointer, one after the other, and chooses the last
    // entry.
    bool choose(platform::Window& window, std::initializer_list<const char*> path) {
        for (const char* title : path)
            if (!chooseOpenMenuEntry(window, title))
                return false;
        return true;
    }
    // A click on the middle of a view.
    bool clickView(platform::View& view) { return clickInView(view, {view.bounds().midX(), view.bounds().midY()}); }
    // The map has the keyboard: its window is active and the map view is the window's first responder.
    bool mapHasTheKeys(QXWindowController& controller);
};

} // namespace windowtest
#endif
