// Runs on a real X display under openbox (run-under-xvfb.sh with GFILTER=ImportProgressGtkTest.*): a long import
// chosen from the menu bar shows its progress panel, and its Cancel clicked with the pointer drops the import.
#ifdef PLEXMORA_HAS_GTK

#include "shell/ShellTestSupport.h"
#include "support/TestSupport.h"

#include "document/QXDocument.h"
#include "platform/UITestSupport.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocumentController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "shell/QXAppController.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

namespace {

using namespace platform;

// A well-formed OPML file of `count` main branches with ten sub-branches each.
void writeLargeOPML(const std::string& path, int count) {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\"><head><title>Large</title></head><body>\n";
    for (int i = 0; i < count; ++i) {
        out << "<outline text=\"Branch " << i << "\">";
        for (int j = 0; j < 10; ++j)
            out << "<outline text=\"Point " << i << '.' << j << " of the plan\"/>";
        out << "</outline>\n";
    }
    out << "</body></opml>\n";
}

// The shown button of that title in the window, if any.
Button* importProgressButton(View& view, const std::string& title) {
    if (auto* button = dynamic_cast<Button*>(&view);
        button && button->title() == title && !button->isHiddenOrHasHiddenAncestor())
        return button;
    for (const auto& subview : view.subviews())
        if (auto* found = importProgressButton(*subview, title))
            return found;
    return nullptr;
}

bool holdsProgressBar(View& view) {
    if (dynamic_cast<ProgressIndicator*>(&view))
        return true;
    for (const auto& subview : view.subviews())
        if (holdsProgressBar(*subview))
            return true;
    return false;
}

// Every path under the folder but those under `skipped` and GTK's own list of the files its chooser opened.
std::set<std::string> filesUnder(const std::filesystem::path& folder, const std::filesystem::path& skipped) {
    std::set<std::string> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder); it != std::filesystem::end(it); ++it) {
        if (it->path() == skipped) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->path().filename() == "recently-used.xbel")
            continue;
        files.insert(it->path().string());
    }
    return files;
}

struct ImportProgressGtkTest : shelltest::TemporaryHome {
    void SetUp() override {
        if (!std::getenv("PLEXMORA_UI_DISPLAY_TEST"))
            GTEST_SKIP() << "runs under run-under-xvfb.sh";
        auto backend = GtkBackend::make();
        if (!backend)
            GTEST_SKIP() << "no display";
        gtk = backend.get();
        Application::shared().setBackend(std::move(backend));
        TemporaryHome::SetUp();
        QXAppController::initialize();
        QXAppController::sharedController().setTerminatesAfterLastDocument(false);
    }
    void TearDown() override {
        if (!gtk)
            return;
        uitest::closeAllWindows();
        TemporaryHome::TearDown();
        Application::shared().setMainMenu(nullptr);
        Application::shared().setDelegate(nullptr);
        Application::shared().setBackend(nullptr);
    }
    bool clickOnceSettled(const std::function<std::optional<Point>()>& where) {
        return uitest::clickOnceSettled(*gtk, where);
    }
    // Presses the keys on the window once it has the keyboard back.
    bool pressOn(Window& window, const std::string& keys) {
        return uitest::waitUntilKeysReach(*gtk, window) && testsupport::xdotool("key --clearmodifiers " + keys);
    }
    GtkBackend* gtk = nullptr;
};

} // namespace

// File > Import > OPML Outline... in the map window's menu bar imports a large OPML file: the import's progress panel
// is drawn on the screen, a click on its Cancel ends the import, and afterwards no document, alert or file is left
// and the window takes keys again.
TEST_F(ImportProgressGtkTest, CancelOnTheProgressPanelDropsALongImport) {
    const std::string opml = path("Documents/large.opml");
    writeLargeOPML(opml, 200000);
    // The application object's delegate, as at launch: the import commands are the delegate's.
    auto& app = QXAppController::sharedController();
    Application::shared().setDelegate(&app);
    Application::shared().setMainMenu(app.editorMainMenu());
    // The Open panel starts in the folder of the file.
    platform::UserDefaults::standardUserDefaults().setObjectForKey(PropertyValue(path("Documents")),
                                                                   "QXLastDocumentFolder");
    // GTK's chooser runs its own loop: this timer answers each chooser that lists the file, the user's way, once
    // the window manager has given it the keyboard: the file's path typed into its location (Ctrl+L) and Return, or
    // Escape. A chooser the keys did not end is cancelled after 40 s, so the test fails rather than waits.
    int openPanels = 0, alerts = 0;
    bool answerOpen = true, seen = false, answered = false;
    std::chrono::steady_clock::time_point shownAt;
    // The import's chooser is titled after its format; Ctrl+O's is "Open".
    std::string title;
    auto answering = Timer::scheduledTimer(0.1, true, [&](Timer&) {
        std::optional<std::vector<std::string>> listed;
        for (const char* name : {"Import OPML Outline", "Open"})
            if ((listed = gtk->fileNamesListedInChooser(name))) {
                title = name;
                break;
            }
        if (!listed) {
            seen = answered = false;
            return;
        }
        if (!seen) {
            ++openPanels;
            shownAt = std::chrono::steady_clock::now();
        }
        seen = true;
        if (answered && std::chrono::steady_clock::now() - shownAt > std::chrono::seconds(40))
            testsupport::xdotool("key --clearmodifiers Escape");
        if (answered || std::find(listed->begin(), listed->end(), "large.opml") == listed->end() ||
            !uitest::activeWindowIs(title))
            return;
        answered = answerOpen ? testsupport::xdotool("key --clearmodifiers ctrl+l") &&
                                    testsupport::xdotool("type --delay 20 " + testsupport::shellQuoted(opml)) &&
                                    testsupport::xdotool("key Return")
                              : testsupport::xdotool("key --clearmodifiers Escape");
    });
    auto map = app.openUntitledDocument();
    ASSERT_TRUE(map);
    auto& documents = DocumentController::sharedDocumentController();
    ASSERT_EQ(documents.documents().size(), 1u);
    auto window = map->windowControllers().front()->window();
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfWindowPoint(*window, {0, 0}).has_value(); }, uitest::hangBound));
    const auto before = filesUnder(home.path(), home.path() / "config");

    // The import runs its own loop: this timer finds the progress panel, and once it is drawn and has stayed in
    // place for a tick, clicks its Cancel with the pointer.
    std::shared_ptr<Window> progress;
    std::optional<Point> shown;
    bool clicked = false;
    auto watch = Timer::scheduledTimer(0.05, true, [&](Timer&) {
        Window* modal = Application::shared().modalWindow();
        // An alert would hold the test in its loop: it is counted and dismissed.
        if (modal && Alert::alertOfWindow(*modal)) {
            ++alerts;
            Application::shared().stopModalWithCode(AlertFirstButtonReturn);
            return;
        }
        if (clicked || !modal || !modal->contentView() || !holdsProgressBar(*modal->contentView()))
            return;
        Button* cancel = importProgressButton(*modal->contentView(), "Cancel");
        const Point centre = cancel ? uitest::centerOf(*cancel) : Point{};
        auto at = cancel && cancel->isEnabled() && gtk->paintedFrames(*modal) > 0
                      ? gtk->screenPointOfWindowPoint(*modal, centre)
                      : std::nullopt;
        if (at && shown && *at == *shown) {
            progress = modal->shared_from_this();
            char arguments[96];
            std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click 1", int(at->x), int(at->y));
            clicked = testsupport::xdotool(arguments);
        }
        shown = at;
    });
    // The window manager gives the new window the keyboard.
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->hasInputFocus(*window); }, uitest::hangBound)) << "the map window has no focus";
    ASSERT_TRUE(clickOnceSettled([&] { return gtk->screenPointOfMenuBarItem(*window, "File"); })) << "no File menu";
    ASSERT_TRUE(clickOnceSettled([&] { return gtk->screenPointOfOpenMenuEntry(*window, "Import"); })) << "no Import";
    ASSERT_TRUE(clickOnceSettled([&] { return gtk->screenPointOfOpenMenuEntry(*window, "OPML Outline..."); }))
        << "no OPML Outline... in the Import menu";
    const bool ended =
        gtk->runUntil([&] { return openPanels == 1 && Application::shared().modalWindow() == nullptr; }, 120);
    watch->invalidate();
    ASSERT_TRUE(ended) << "the import did not end";
    ASSERT_TRUE(clicked) << "the progress panel was never drawn with its Cancel";
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(documents.documents().size(), 1u) << "the cancelled import opened a document";
    EXPECT_EQ(alerts, 0) << "a cancelled import is no failure to report";
    for (const auto& recent : documents.recentDocumentURLs())
        EXPECT_NE(std::filesystem::path(recent).filename(), "large.opml");
    EXPECT_EQ(filesUnder(home.path(), home.path() / "config"), before) << "the import left files behind";

    // The program goes on: the map window takes Ctrl+O again.
    answerOpen = false;
    ASSERT_TRUE(pressOn(*window, "ctrl+o"));
    EXPECT_TRUE(gtk->runUntil([&] { return openPanels == 2 && !gtk->fileNamesListedInChooser("Open"); }, uitest::hangBound))
        << "the window took no keys after the cancel";
    answering->invalidate();
    EXPECT_EQ(documents.documents().size(), 1u);
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("QXLastDocumentFolder");
}

#endif
