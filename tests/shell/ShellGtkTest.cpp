// Runs on a real X display (run-under-xvfb.sh with GFILTER=ShellGtkTest.*): the preferences window and the
// template chooser driven by real clicks.
#ifdef PLEXMORA_HAS_GTK

#include "shell/ShellTestSupport.h"

#include "document/QXDocument.h"
#include "platform/UITestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "shell/QXAppController.h"
#include "shell/QXImageBrowserView.h"
#include "shell/QXPreferences.h"
#include "shell/QXTemplateController.h"

#include <cstdio>
#include <cstdlib>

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
        platform::Application::shared().setBackend(nullptr);
    }
    void clickAt(platform::Window& window, platform::Point point, int count = 1) {
        ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfWindowPoint(window, {0, 0}).has_value(); }, 5));
        gtk->runUntil([] { return false; }, 0.3);
        auto at = gtk->screenPointOfWindowPoint(window, point);
        ASSERT_TRUE(at);
        char arguments[160];
        std::snprintf(arguments, sizeof arguments, "xdotool mousemove --sync %d %d click --repeat %d --delay 80 1",
                      int(at->x), int(at->y), count);
        ASSERT_EQ(std::system(arguments), 0);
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
    EXPECT_TRUE(gtk->runUntil([&] { return !defaults.boolForKey("QXShowTemplateChooserOnStart"); }, 5));
    defaults.setBoolForKey(true, "QXShowTemplateChooserOnStart");
    EXPECT_TRUE(gtk->runUntil([&] { return box->state() == platform::ControlStateValue::On; }, 5));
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
    ASSERT_TRUE(gtk->runUntil([&] { return documents.documents().size() == 1; }, 5));
    EXPECT_FALSE(window->isVisible());
    auto document = std::dynamic_pointer_cast<QXDocument>(documents.documents().front());
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->fileURL().empty());
    EXPECT_FALSE(document->windowControllers().empty());
}

#endif
