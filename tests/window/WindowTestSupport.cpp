// The document window tests' shared steps (WindowTestSupport.h).
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXSelection.h"
#include "inspectors/QXInspectorManager.h"
#include "model/QXBranchNode.h"
#include "platform/ui/Alert.h"
#include "shell/QXAppController.h"
#include "shell/QXApplication.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace windowtest {

// Works on a copy of the example under its own file name, so the original stays as it is. The copy
// throws when the folder already holds a file of that name, so each call needs a folder without
// one. Two waits follow: first for a controller with a laid-out map, then for its window to stay
// in place.
QXWindowController* DocumentWindowGtkTest::open(const std::string& folder, const std::string& example) {
    const std::string path = (std::filesystem::path(folder) / std::filesystem::path(example).filename()).string();
    std::filesystem::copy_file(example, path);
    QXAppController::initialize();
    auto& app = QXAppController::sharedController();
    // The application's delegate answers the application's commands (Help, Tools) as after a launch.
    platform::Application::shared().setDelegate(&app);
    QXApplication::shared().install();
    app.removeForbiddenMenu();
    platform::Application::shared().setMainMenu(app.editorMainMenu());
    app.openFiles({path});
    QXWindowController* controller = nullptr;
    // The window is recognised by file name alone, not by the whole path, so another open document
    // of the same name would match too; the last match in the window list wins.
    gtk->runUntil(
        [&] {
            for (auto& window : platform::Application::shared().windows())
                if (auto* found = dynamic_cast<QXWindowController*>(window->windowController());
                    found && found->qxDocument() &&
                    std::filesystem::path(found->qxDocument()->fileURL()).filename() ==
                        std::filesystem::path(path).filename())
                    controller = found;
            return controller && controller->layoutContext() &&
                   gtk->screenPointOfToolbarItem(*controller->window(), "QXViews").has_value();
        },
        uitest::hangBound);
    if (!controller || !controller->layoutContext()) {
        std::cerr << "open: no window laid out " << path << "\n";
        return nullptr;
    }
    // Clicks go to the window once it is key and its sidebar has its inspectors, and the window manager has put
    // it in its place (a new window is zoomed to fill the screen): the same place and size on several passes.
    auto& window = *controller->window();
    // Empty until the first look, so that look never counts as a repeat.
    std::optional<platform::Point> origin;
    platform::Size size;
    int same = 0;
    // Both position and size must repeat, and a single difference sets the count back to zero. Ten
    // repeats therefore take at least eleven looks in a row: the first only fills `origin`, the
    // second makes `same` 1, the eleventh makes it 10.
    const bool settled = gtk->runUntil(
        [&] {
            auto now = gtk->screenPointOfWindowPoint(window, {0, window.frame().height()});
            const bool still = now && origin && now->x == origin->x && now->y == origin->y &&
                               window.frame().size.width == size.width && window.frame().size.height == size.height;
            same = still ? same + 1 : 0;
            origin = now;
            size = window.frame().size;
            return same >= 10 && window.isKeyWindow() &&
                   dynamic_cast<QXInspectorManager*>(&controller->inspectorManager()) != nullptr;
        },
        uitest::hangBound);
    if (!settled) {
        std::cerr << "open: the window did not settle in its place as the key window with its inspectors\n";
        return nullptr;
    }
    return controller;
}

// Converting to a null view gives window coordinates, which the backend turns into a screen point.
// A view in no window, or a window with no screen point, gives false and nothing is clicked.
bool DocumentWindowGtkTest::clickInView(platform::View& view, platform::Point point, int button) {
    auto* window = view.window();
    auto at = window ? gtk->screenPointOfWindowPoint(*window, view.convertPointToView(point, nullptr)) : std::nullopt;
    return at && clickOnScreen(*at, button);
}

bool clickBranch(platform::GtkBackend& gtk, QXWindowController& controller, QXBranchNode* branch, int button) {
    auto* context = controller.layoutContext();
    auto* view = context ? dynamic_cast<platform::View*>(context->view()) : nullptr;
    if (!view)
        return false;
    // Pending layout would still move the cells, so it is done before the cell's bounds are read.
    context->performLayoutIfNeeded();
    auto* cell = context->branchCellForNode(branch);
    if (!cell)
        return false;
    // The point passes through four coordinate systems: the cell's, the map view's, the window's
    // and the screen's.
    const platform::Rect r = context->convertRectFromCell(cell->bounds(), cell);
    auto* window = view->window();
    auto at = window ? gtk.screenPointOfWindowPoint(*window, view->convertPointToView({r.midX(), r.midY()}, nullptr))
                     : std::nullopt;
    return at && clickOnScreen(*at, button);
}

::testing::AssertionResult clickEmptyMap(platform::GtkBackend& gtk, QXWindowController& controller) {
    auto* context = controller.layoutContext();
    auto* view = context ? dynamic_cast<platform::View*>(context->view()) : nullptr;
    if (!view)
        return ::testing::AssertionFailure() << "the window shows no map";
    context->performLayoutIfNeeded();
    // A point of the visible map with no node within 12 points of it, nearest the left edge's middle, and on the
    // screen farther from the last click than a double-click reaches (GTK's distance is 5 pixels unless set).
    constexpr double DoubleClickReach = 16;
    // The inset is twice the 12 points probed around a candidate, so the probes stay inside the
    // visible part too.
    const platform::Rect shown = view->visibleRect().insetBy(24, 24);
    // Probes nine points, the candidate and its eight neighbours on a 12-point grid; the corner
    // ones lie about 17 points away.
    auto empty = [&](platform::Point p) {
        for (double dy : {-12.0, 0.0, 12.0})
            for (double dx : {-12.0, 0.0, 12.0})
                if (context->nodeAtPoint({p.x + dx, p.y + dy}))
                    return false;
        return true;
    };
    auto* window = view->window();
    if (!window)
        return ::testing::AssertionFailure() << "the map is in no window";
    // A copy, because clickOnScreen overwrites the shared value with the new click.
    const auto last = lastClickOnScreen();
    std::optional<platform::Point> at, onScreen;
    bool placed = true;
    auto take = [&](platform::Point p) {
        if (!empty(p))
            return;
        const auto screen = gtk.screenPointOfWindowPoint(*window, view->convertPointToView(p, nullptr));
        // Without a screen point for the window no other candidate would do better, so `placed`
        // ends the scan and gives the failure its own message.
        if (!screen) {
            placed = false;
            return;
        }
        // A candidate is refused only when it is near on both axes: 10 across and 10 down is too
        // close, while 0 across and 17 down is far enough.
        if (last && std::abs(screen->x - last->x) <= DoubleClickReach &&
            std::abs(screen->y - last->y) <= DoubleClickReach)
            return;
        at = p;
        onScreen = screen;
    };
    // Columns go from left to right, and each is searched from its middle outwards: with midY 300
    // the tries are at 300, 292, 308, 284, 316 and so on. The conditions on `at` and `placed` in
    // all three loops keep the first point accepted.
    for (double x = shown.minX(); !at && placed && x < shown.maxX(); x += 8)
        for (double dy = 0; !at && placed && dy < shown.height() / 2; dy += 8)
            for (double y : {shown.midY() - dy, shown.midY() + dy})
                if (!at && placed)
                    take({x, y});
    if (!placed)
        return ::testing::AssertionFailure() << "the map's window has no place on the screen";
    if (!at)
        return ::testing::AssertionFailure() << "no point of the shown map is away from every node and the last click";
    if (!clickOnScreen(*onScreen))
        return ::testing::AssertionFailure() << "xdotool could not click " << onScreen->x << ", " << onScreen->y;
    // Asked anew at every call, so the wait and the failure message each see the current
    // selection. A controller without a selection object counts as having nothing selected.
    auto selected = [&] {
        auto selection = controller.selection();
        return selection ? selection->allBranches() : std::vector<std::shared_ptr<QXBranchNode>>{};
    };
    if (gtk.runUntil([&] { return selected().empty(); }, uitest::hangBound))
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "a click at " << onScreen->x << ", " << onScreen->y << " (map point " << at->x << ", " << at->y
            << ") left selected:";
    for (const auto& branch : selected())
        failure << " \"" << branch->title() << "\"";
    return failure;
}

// The deadline is fixed here, at construction, and covers all the steps together. The timer's
// callback holds `this`, which is why the class can't be copied and its destructor stops the
// timer.
TimedSteps::TimedSteps(std::vector<Step> steps, double timeout, std::function<void()> giveUp)
    : m_steps(std::move(steps)),
      m_timer(platform::Timer::scheduledTimer(
          0.05, true,
          [this, giveUp = std::move(giveUp),
           deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout)](platform::Timer& timer) {
              // A step that returns false is called again at the next tick, so it must bear
              // repetition. With a tick every 0.05 seconds, three steps take at least three ticks,
              // about 0.15 seconds.
              if (!done() && m_steps[m_next].second())
                  ++m_next;
              // Looked at before the deadline, so a last step that succeeds late still counts as
              // done.
              if (done()) {
                  timer.invalidate();
              } else if (std::chrono::steady_clock::now() > deadline) {
                  timer.invalidate();
                  // A given `giveUp` replaces the default altogether: the modal session is then
                  // left for it to end.
                  if (giveUp)
                      giveUp();
                  else if (platform::Application::shared().modalWindow())
                      platform::Application::shared().stopModalWithCode(platform::ModalResponseAbort);
              }
          })) {}

::testing::AssertionResult standsCentredOver(platform::GtkBackend& gtk, platform::Window& window,
                                             platform::Window& documentWindow) {
    if (!gtk.isTransientFor(window, documentWindow))
        return ::testing::AssertionFailure() << "\"" << window.title() << "\" is not transient for its document window";
    auto client = gtk.screenRectOfWindow(window);
    // The rectangle with the window manager's frame serves the check against the screen's edges;
    // the one without it serves the centring.
    auto framed = gtk.screenRectOfWindow(window, true);
    auto under = gtk.screenRectOfWindow(documentWindow);
    if (!client || !framed || !under)
        return ::testing::AssertionFailure()
               << "\"" << window.title() << "\" or its document window is not on the screen";
    int width = 0, height = 0;
    const std::string screen = testsupport::commandOutput("xdotool getdisplaygeometry");
    if (std::sscanf(screen.c_str(), "%d %d", &width, &height) != 2)
        return ::testing::AssertionFailure() << "no screen size";
    auto text = [](const platform::Rect& r) {
        return std::to_string(int(r.minX())) + "," + std::to_string(int(r.minY())) + " " +
               std::to_string(int(r.width())) + "x" + std::to_string(int(r.height()));
    };
    const std::string where = "\"" + window.title() + "\" at " + text(*client) + " (framed " + text(*framed) +
                              "), its document window at " + text(*under) + ", the screen " + screen;
    if (framed->minX() < 0 || framed->minY() < 0 || framed->maxX() > width || framed->maxY() > height)
        return ::testing::AssertionFailure() << where << ": not wholly on the screen";
    // Up to 4 pixels off is accepted on each axis separately: middles at 500 and 504 pass, 500 and
    // 505 fail.
    if (std::abs(client->midX() - under->midX()) > 4 || std::abs(client->midY() - under->midY()) > 4)
        return ::testing::AssertionFailure() << where << ": not centred over its document window";
    return ::testing::AssertionSuccess();
}

bool clickTitleBarCloseButton(platform::GtkBackend& gtk, platform::Window& window) {
    auto client = gtk.screenRectOfWindow(window);
    auto framed = gtk.screenRectOfWindow(window, true);
    // The title bar's height is how far the client area starts below the frame's top; under 8
    // pixels there is taken to be no bar to click.
    if (!client || !framed || client->minY() - framed->minY() < 8)
        return false;
    // The button is a square of the title bar's height less its padding, against the frame's right border.
    const double title = client->minY() - framed->minY();
    const double border = framed->maxX() - client->maxX();
    // With a frame top at 100, a client top at 124, and right edges at 605 and 600, the title is
    // 24 and the border 5, so the click lands at 588, 112.
    return clickOnScreen({framed->maxX() - border - title / 2, framed->minY() + title / 2});
}

bool DocumentWindowGtkTest::mapHasTheKeys(QXWindowController& controller) {
    auto* map =
        controller.layoutContext() ? dynamic_cast<platform::Responder*>(controller.layoutContext()->view()) : nullptr;
    // The first responder is the window's own state and the input focus is the display's; typed
    // keys reach the map only when both hold.
    return map && controller.window()->firstResponder() == map && gtk->hasInputFocus(*controller.window());
}

// The step keeps references to `gtk`, `over` and `shown`, so all three must outlive it.
TimedSteps::Step alertShown(platform::GtkBackend& gtk, platform::Window& over, ShownAlert& shown) {
    // Shared, so that copies of the step's function go on with the same last point.
    auto still = std::make_shared<SettledPoint>();
    return {"the alert shows with the keys", [&gtk, &over, &shown, still] {
                auto* window = platform::Application::shared().modalWindow();
                auto* alert = window ? platform::Alert::alertOfWindow(*window) : nullptr;
                // The point is looked at only once the other conditions hold, and the first such
                // look never settles it, so the step needs at least two ticks.
                if (!alert || gtk.paintedFrames(*window) == 0 || !gtk.standsWherePlaced(*window) ||
                    !gtk.hasInputFocus(*window) || !(*still)(gtk.screenPointOfWindowPoint(*window, {0, 0})))
                    return false;
                shown.message = alert->messageText();
                shown.informative = alert->informativeText();
                // A bad placement does not hold the step back; it is noted in `shown` for the test
                // to assert.
                shown.placement = standsCentredOver(gtk, *window, over);
                return true;
            }};
}

StandInOpener::StandInOpener(const std::string& folder, bool installed) : m_folder(folder) {
    if (const char* path = std::getenv("PATH"))
        m_path = path;
    std::string path = folder;
    std::istringstream folders(m_path);
    for (std::string entry; std::getline(folders, entry, ':');) {
        if (entry.empty())
            continue;
        // Dropping a folder that holds xdg-open would lose an xdotool beside it. If /usr/bin holds
        // both, it leaves the PATH and its xdotool is linked into `folder`; the first one found is
        // kept.
        if (!installed && std::filesystem::exists(entry + "/xdotool") && !std::filesystem::exists(folder + "/xdotool"))
            std::filesystem::create_symlink(entry + "/xdotool", folder + "/xdotool");
        if (installed || !std::filesystem::exists(entry + "/xdg-open"))
            path += ":" + entry;
    }
    if (installed) {
        const std::string script = folder + "/xdg-open";
        // The stream is a temporary, closed at the end of this statement, so the script is fully
        // written before it is made executable.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << folder
                              << "/opened.txt'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    // Changes the PATH of the whole process, and so of the programs it starts, until the
    // destructor puts the old value back.
    setenv("PATH", path.c_str(), 1);
}

StandInOpener::~StandInOpener() {
    setenv("PATH", m_path.c_str(), 1);
}

std::string StandInOpener::opened() const {
    std::ifstream file(m_folder + "/opened.txt");
    return std::string(std::istreambuf_iterator<char>(file), {});
}

bool DocumentWindowGtkTest::chooseOpenMenuEntry(platform::Window& window, const std::string& title) {
    // The entry's place is passed as a function, so it can be asked again while the menu is still
    // moving.
    return uitest::clickOnceSettled(*gtk, [&] { return gtk->screenPointOfOpenMenuEntry(window, title); }, 5);
}

} // namespace windowtest

#endif
