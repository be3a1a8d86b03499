// Runs on a real X display (run-under-xvfb.sh with GFILTER=ShellGtkTest.*): the preferences window and the
// template chooser driven by real clicks.
#ifdef PLEXMORA_HAS_GTK

#include "shell/ShellTestSupport.h"

#include "document/QXDocument.h"
#include "platform/UITestSupport.h"
#include "platform/ui/Application.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "shell/QXAppController.h"
#include "shell/QXImageBrowserView.h"
#include "shell/QXPreferences.h"
#include "shell/QXTemplateController.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

struct ShellGtkTest : shelltest::TemporaryHome {
    void SetUp() override {
        if (!std::getenv("PLEXMORA_UI_DISPLAY_TEST"))
            GTEST_SKIP() << "runs under run-under-xvfb.sh";
        auto backend = platform::GtkBackend::make();
        if (!backend)
            GTEST_SKIP() << "no display";
        gtk = backend.get();
        platform::Application::shared().setBackend(std::move(backend));
        TemporaryHome::SetUp();
        QXAppController::initialize();
        QXAppController::sharedController().setTerminatesAfterLastDocument(false);
    }
    void TearDown() override {
        if (!gtk)
            return;
        uitest::closeAllWindows();
        TemporaryHome::TearDown();
        platform::UserDefaults::standardUserDefaults().removeObjectForKey("QXShowTemplateChooserOnStart");
        platform::Application::shared().setMainMenu(nullptr);
        platform::Application::shared().setDelegate(nullptr);
        platform::Application::shared().setBackend(nullptr);
    }
    void clickAt(platform::Window& window, platform::Point point, int count = 1) {
        ASSERT_TRUE(uitest::waitUntilShown(*gtk, window));
        auto at = gtk->screenPointOfWindowPoint(window, point);
        ASSERT_TRUE(at);
        char arguments[160];
        std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click --repeat %d --delay 80 1", int(at->x),
                      int(at->y), count);
        ASSERT_TRUE(testsupport::xdotool(arguments));
    }
    platform::GtkBackend* gtk = nullptr;
};

} // namespace

TEST_F(ShellGtkTest, ACheckBoxOfThePreferencesWindowChangesTheSettingAndFollowsIt) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBoolForKey(true, "QXShowTemplateChooserOnStart");
    auto& preferences = QXPreferences::showPreferences();
    auto window = preferences.window();
    auto* box = preferences.checkBoxForKey("QXShowTemplateChooserOnStart");
    ASSERT_TRUE(box);
    clickAt(*window, uitest::centerOf(*box));
    EXPECT_TRUE(gtk->runUntil([&] { return !defaults.boolForKey("QXShowTemplateChooserOnStart"); }, uitest::hangBound));
    defaults.setBoolForKey(true, "QXShowTemplateChooserOnStart");
    EXPECT_TRUE(gtk->runUntil([&] { return box->state() == platform::ControlStateValue::On; }, uitest::hangBound));
}

TEST_F(ShellGtkTest, ADoubleClickInTheChooserOpensANewDocumentFromTheTemplate) {
    auto& chooser = QXTemplateController::sharedController();
    chooser.showChoosePanel();
    auto window = chooser.window();
    auto& browser = chooser.imagesView();
    ASSERT_FALSE(browser.items().empty());
    const platform::Rect item = browser.convertRectToView(browser.frameOfItemAtIndex(1), nullptr);
    clickAt(*window, {item.midX(), item.midY()}, 2);
    auto& documents = platform::DocumentController::sharedDocumentController();
    ASSERT_TRUE(gtk->runUntil([&] { return documents.documents().size() == 1; }, uitest::hangBound));
    EXPECT_FALSE(window->isVisible());
    auto document = std::dynamic_pointer_cast<QXDocument>(documents.documents().front());
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->fileURL().empty());
    EXPECT_FALSE(document->windowControllers().empty());
}

// File › Import › XML Document... from the map window's menu bar: the chooser lists the XML, OPML and FreeMind files;
// the dialect chosen in its "XML format:" pop-up narrows the list to that dialect's files; the file opened then is
// read as that dialect.
TEST_F(ShellGtkTest, ADialectChosenInTheImportPanelNarrowsTheListedFiles) {
    testsupport::TemporaryFolder folder;
    const std::string opml = "<?xml version=\"1.0\"?><opml version=\"2.0\"><head><title>Plan</title></head><body>"
                             "<outline text=\"Harbour\"/></body></opml>";
    for (const char* name : {"plan.xml", "outline.opml", "mind.mm", "notes.txt"})
        ASSERT_TRUE(platform::Data(std::string(opml)).writeToFile(folder.file(name)));
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::PropertyValue(folder.path().string()),
                                                                   "QXLastDocumentFolder");
    // The application's delegate and menu bar, as after a launch, and a map window to choose the command in.
    auto& app = QXAppController::sharedController();
    platform::Application::shared().setDelegate(&app);
    platform::Application::shared().setMainMenu(app.editorMainMenu());
    auto map = app.openUntitledDocument();
    ASSERT_TRUE(map);
    auto window = map->windowControllers().front()->window();
    // The window manager gives the new window the keyboard.
    ASSERT_TRUE(uitest::waitUntilShown(*gtk, *window));
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->hasInputFocus(*window); }, uitest::hangBound)) << "the map window has no focus";

    // While the chooser runs: its list is read, the pop-up is opened with a click and OPML chosen with the keys,
    // the list read again, and the OPML file opened with a double click on its row. Each step waits for the state
    // it acts in: a click for the chooser to have the keyboard and its target to have stayed in place for a tick
    // (the window manager places the chooser after it maps), the keys for the open list to hold the focus.
    std::vector<std::string> before, after;
    int step = 0;
    std::optional<platform::Point> lastSeen;
    auto settled = [&](std::optional<platform::Point> at) {
        const bool still = at && lastSeen && *at == *lastSeen;
        lastSeen = at;
        return still;
    };
    auto clickScreen = [](platform::Point at, int count) {
        char arguments[128];
        std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click --repeat %d --delay 80 1", int(at.x),
                      int(at.y), count);
        return testsupport::xdotool(arguments);
    };
    auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> allXML{"mind.mm", "outline.opml", "plan.xml"};
    // The import chooser is titled after its format.
    const std::string chooser = "Import XML Document";
    auto driving = platform::Timer::scheduledTimer(0.1, true, [&](platform::Timer& timer) {
        auto listed = gtk->fileNamesListedInChooser(chooser);
        if (!listed)
            return;
        if (step == 0 && sorted(*listed) == allXML && gtk->chooserHasKeys(chooser)) {
            before = sorted(*listed);
            auto popUp = gtk->screenPointOfChooserChoice(chooser, "XML format:");
            if (settled(popUp) && clickScreen(*popUp, 1))
                step = 1;
        } else if (step == 1 && gtk->chooserHasKeys(chooser, "XML format:")) {
            // The dialects' list is open and has the keys (keys sent before would reach the file list): OPML is the
            // fifth of six.
            if (testsupport::xdotool("key --delay 150 End Up Return"))
                step = 2;
        } else if (step == 2 && sorted(*listed) == std::vector<std::string>{"outline.opml"} &&
                   !gtk->chooserChoiceListShown(chooser, "XML format:") && gtk->chooserHasKeys(chooser)) {
            after = sorted(*listed);
            auto row = gtk->screenPointOfChooserFile(chooser, "outline.opml");
            if (settled(row) && clickScreen(*row, 2))
                step = 3;
        } else if (step == 3) {
            timer.invalidate();
        }
    });
    // Only a hang is cancelled, so that the test fails rather than waits for ever: each step above waits for its
    // state however long a loaded machine takes.
    auto giveUp = platform::Timer::scheduledTimer(uitest::hangBound, false, [](platform::Timer&) {
        const bool pressed = testsupport::xdotool("key Escape");
        (void)pressed;
    });
    ASSERT_TRUE(uitest::clickOnceSettled(*gtk, [&] { return gtk->screenPointOfMenuBarItem(*window, "File"); }))
        << "no File menu";
    ASSERT_TRUE(uitest::clickOnceSettled(*gtk, [&] { return gtk->screenPointOfOpenMenuEntry(*window, "Import"); }))
        << "no Import";
    ASSERT_TRUE(
        uitest::clickOnceSettled(*gtk, [&] { return gtk->screenPointOfOpenMenuEntry(*window, "XML Document..."); }))
        << "no XML Document... in the Import menu";
    auto& documents = platform::DocumentController::sharedDocumentController();
    auto imported = [&]() -> std::shared_ptr<QXDocument> {
        for (auto& document : documents.documents())
            if (document != map)
                return std::dynamic_pointer_cast<QXDocument>(document);
        return nullptr;
    };
    const bool ended =
        gtk->runUntil([&] { return step == 3 && !gtk->fileNamesListedInChooser(chooser); }, uitest::hangBound + 60);
    driving->invalidate();
    giveUp->invalidate();
    EXPECT_EQ(before, allXML) << "the chooser did not list the XML dialects' files";
    EXPECT_EQ(after, std::vector<std::string>{"outline.opml"}) << "choosing OPML did not narrow the list";
    ASSERT_TRUE(ended) << "the chooser did not open the file (step " << step << ")";
    ASSERT_TRUE(gtk->runUntil([&] { return imported() != nullptr; }, uitest::hangBound)) << "nothing was imported";
    auto document = imported();
    ASSERT_TRUE(document->documentNode());
    EXPECT_EQ(document->displayName(), "outline");
    EXPECT_TRUE(document->fileURL().empty());
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("QXLastDocumentFolder");
}

#endif
