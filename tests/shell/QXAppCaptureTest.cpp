/*
 * Drives the shared application controller through its hot keys, its captures of text, files and
 * screenshots, and its launch and quit, without a real desktop. A recording backend stands in for
 * global key registration, and a modal responder answers alerts and counts them. Accepted captures
 * end up as sources in the capture coordinator, with the editor active. The controllers and user
 * defaults are shared by the whole process, so the tests and the fixture's teardown put back what
 * they changed.
 */
#include "ShellTestSupport.h"

#include "media/QXCaptureController.h"
#include "media/QXCaptureCoordinator.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "shell/QXAppController.h"
#include "utilities/QXReferenceOpener.h"

#include <fstream>

namespace {

// The headless backend, recording what the application asks of the desktop's global keys.
struct HotKeyBackend : platform::Backend {
    // One request as the controller made it; the title and the handler are dropped, so no key
    // press can be played back through this backend.
    struct Registration {
        uint32_t identifier;
        uint16_t keyCode;
        uint64_t modifiers;
    };
    std::vector<Registration> registered;
    std::vector<uint32_t> unregistered;
    bool registerGlobalHotKey(uint32_t identifier, const std::string&, uint16_t keyCode, uint64_t modifiers,
                              std::function<void(uint32_t)>) override {
        registered.push_back({identifier, keyCode, modifiers});
        // Reports success, so the controller goes on as if the desktop had granted the key.
        return true;
    }
    void unregisterGlobalHotKey(uint32_t identifier) override { unregistered.push_back(identifier); }
};

struct QXAppCaptureTest : shelltest::TemporaryHome {
    HotKeyBackend* backend = nullptr;
    void SetUp() override {
        TemporaryHome::SetUp();
        auto owned = std::make_unique<HotKeyBackend>();
        // Ownership moves to the application on the next line; this plain pointer stays usable
        // until the teardown replaces the backend.
        backend = owned.get();
        platform::Application::shared().setBackend(std::move(owned));
    }
    void TearDown() override {
        auto& controller = QXAppController::sharedController();
        // Done while the recording backend is still installed, as the shared controller would
        // otherwise carry its registered keys into the next test.
        controller.unregisterGlobalShortcuts();
        auto capture = QXCaptureController::shared();
        // The screenshot test ends with the editor open, and a failed assertion can leave it open
        // elsewhere. Left so, the next test's capture would be refused as busy.
        if (capture->isEditorActive())
            capture->closeEditor();
        capture->captureCoordinator().resetCoordinator();
        // The responder refers to a counter local to the finished test, so it must not stay
        // installed.
        platform::Application::shared().setModalResponder(nullptr);
        platform::Application::shared().setBackend(nullptr);
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        // With the stored values gone, the registered defaults apply again, which the hot key test
        // counts on at its start.
        for (const char* key : {kHotKeyScreenRegion, kModCodeScreenRegion, kHotKeyScreenShot, kModCodeScreenShot})
            defaults.removeObjectForKey(key);
        TemporaryHome::TearDown();
    }
};

} // namespace

TEST_F(QXAppCaptureTest, HotKeysFollowThePreferencesAndShowInTheMenu) {
    auto& controller = QXAppController::sharedController();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    platform::Menu menu("Capture");
    auto region = menu.addItemWithTitle("Region", "captureScreenRegion:");
    auto screen = menu.addItemWithTitle("Screen", "captureScreen:");

    // The registered defaults: both keys, with their modifiers, under identifiers 1 and 2.
    controller.registerGlobalShortcuts();
    // An assertion that stops the test, because the lines below index both entries.
    ASSERT_EQ(backend->registered.size(), 2u);
    EXPECT_EQ(backend->registered[0].identifier, 1u);
    EXPECT_EQ(backend->registered[0].keyCode, platform::keycode::Four);
    EXPECT_EQ(backend->registered[1].identifier, 2u);
    EXPECT_EQ(backend->registered[1].keyCode, platform::keycode::Three);
    const uint64_t modifiers = platform::CommandKeyMask | platform::AlternateKeyMask | platform::ShiftKeyMask;
    EXPECT_EQ(backend->registered[0].modifiers, modifiers);
    // The menu text is derived from the key code: keycode::Four shows as "4" and keycode::Three as
    // "3".
    QXAppController::showHotKeysInMenu(menu);
    EXPECT_EQ(region->keyEquivalent(), "4");
    EXPECT_EQ(region->keyEquivalentModifierMask(), modifiers);
    EXPECT_EQ(screen->keyEquivalent(), "3");
    controller.unregisterGlobalShortcuts();
    EXPECT_EQ(backend->unregistered, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(controller.registeredHotKeys().empty());

    // -999: no hot key and no key equivalent; a key without modifiers shows none either.
    backend->registered.clear();
    defaults.setIntegerForKey(-999, kHotKeyScreenRegion);
    defaults.setIntegerForKey(-999, kHotKeyScreenShot);
    controller.registerGlobalShortcuts();
    EXPECT_TRUE(backend->registered.empty());
    // The items still carry "4" and "3" from above, so this checks that an old key equivalent is
    // cleared.
    QXAppController::showHotKeysInMenu(menu);
    EXPECT_EQ(region->keyEquivalent(), "");
    EXPECT_EQ(region->keyEquivalentModifierMask(), 0u);
    defaults.setIntegerForKey(platform::keycode::S, kHotKeyScreenShot);
    defaults.setIntegerForKey(0, kModCodeScreenShot);
    QXAppController::showHotKeysInMenu(menu);
    EXPECT_EQ(screen->keyEquivalent(), "");
}

TEST_F(QXAppCaptureTest, TextAndFilesFromOtherProgramsOpenTheCaptureEditor) {
    auto& controller = QXAppController::sharedController();
    auto capture = QXCaptureController::shared();
    auto& coordinator = capture->captureCoordinator();
    int alerts = 0;
    // Ends each alert at once with its first button, so no modal loop waits for a user, and the
    // count tells how many refusals were reported.
    platform::Application::shared().setModalResponder([&](platform::Window&) -> std::optional<int64_t> {
        ++alerts;
        return platform::AlertFirstButtonReturn;
    });

    ASSERT_TRUE(controller.captureText("some text"));
    EXPECT_TRUE(capture->isEditorActive());
    ASSERT_EQ(coordinator.sources().size(), 1u);
    // std::get throws if the source holds something other than a string, which also fails the
    // test.
    EXPECT_EQ(std::get<std::string>(coordinator.sources()[0]->resource()), "some text");
    // One edit at a time: a second capture meets the busy alert.
    EXPECT_FALSE(controller.captureText("more"));
    EXPECT_EQ(alerts, 1);
    // The cases below need a closed editor and no sources, or the first of them would be refused
    // as busy.
    capture->closeEditor();
    coordinator.resetCoordinator();

    struct Case {
        const char* name;
        std::string contents;
        bool captured;
    };
    // Encoded at run time, so the picture case has genuine PNG bytes without a file kept beside
    // the test.
    const std::string png = [] {
        auto image = platform::Image::withSize({4, 3}, false, [](const platform::Rect&) {});
        return image.pngRepresentation().string();
    }();
    // The binary case states its length of 4 because its first byte is zero: built from a plain C
    // string it would be empty and repeat the last case.
    const Case cases[] = {
        {"note.txt", "Lines of a file\n", true},
        {"page.html", "<p>Hello <b>there</b></p>", true},
        {"picture.png", png, true},
        {"binary.bin", std::string("\x00\x01\xff\xfe", 4), false},
        {"empty.txt", "", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string file = path(test.name);
        // The temporary stream closes at the end of this statement, so the contents are on disk
        // before the capture reads them.
        std::ofstream(file, std::ios::binary) << test.contents;
        alerts = 0;
        EXPECT_EQ(controller.captureFile(file), test.captured);
        EXPECT_EQ(capture->isEditorActive(), test.captured);
        // A refusal must raise exactly one alert and a capture none.
        EXPECT_EQ(alerts, test.captured ? 0 : 1);
        if (test.captured) {
            EXPECT_EQ(coordinator.sources().size(), 1u);
        }
        capture->closeEditor();
        coordinator.resetCoordinator();
    }
    alerts = 0;
    EXPECT_FALSE(controller.captureFile(path("no such file")));
    EXPECT_FALSE(controller.captureFile(path("Documents")));
    EXPECT_FALSE(controller.captureText(""));
    // One alert for each of the three refusals above.
    EXPECT_EQ(alerts, 3);
}

// Pictures the desktop saves into its screenshot folder after launch reach the capture editor while
// "QXCaptureSysScreenshots" is on; older ones, and those saved while it was off, never do.
TEST_F(QXAppCaptureTest, NewScreenshotsAreCapturedOnlyWhileAsked) {
    // Points the pictures folder into the temporary home for the length of this test.
    testsupport::ScopedEnvironment pictures("XDG_PICTURES_DIR", path("Pictures"));
    const std::string folder = path("Pictures/Screenshots");
    std::filesystem::create_directories(folder);
    auto png = platform::Image::withSize({8, 6}, false, [](const platform::Rect&) {}).pngRepresentation();
    auto save = [&](const std::string& name) { png.writeToFile(folder + "/" + name, false); };
    auto& controller = QXAppController::sharedController();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    auto capture = QXCaptureController::shared();
    // Must be saved before the watch starts, so that it counts as already there.
    save("before launch.png");
    controller.startScreenshotWatch();
    defaults.setBoolForKey(false, "QXCaptureSysScreenshots");
    save("while off.png");
    // Called directly in place of a folder notification. Although nothing is captured, the call
    // must note the file as seen: the same call with the setting on still has to ignore it.
    controller.screenshotsChanged(folder);
    EXPECT_FALSE(capture->isEditorActive());
    defaults.setBoolForKey(true, "QXCaptureSysScreenshots");
    controller.screenshotsChanged(folder);
    EXPECT_FALSE(capture->isEditorActive());
    save("Screenshot 1.png");
    std::ofstream(folder + "/notes.txt") << "not a picture";
    controller.screenshotsChanged(folder);
    ASSERT_TRUE(capture->isEditorActive());
    const auto& sources = capture->captureCoordinator().sources();
    ASSERT_EQ(sources.size(), 1u);
    // The title is the file name without its extension.
    EXPECT_EQ(sources[0]->metadataString(kMetaKeyTitle), "Screenshot 1");
    defaults.removeObjectForKey("QXCaptureSysScreenshots");
}

// Copies of packed files handed to other programs live as long as the application: quitting removes them, and
// launching removes those an earlier run left behind once they are a day old.
TEST_F(QXAppCaptureTest, PrivateCopiesOfPackedFilesGoWhenTheApplicationQuits) {
    auto& controller = QXAppController::sharedController();
    const platform::Data bytes(std::string_view("bytes"));
    const std::string left = QXReferenceOpener::writePrivateCopy(bytes, QXReferenceOpener::privateCopyFolder("left"), "a.txt");
    const std::string recent = QXReferenceOpener::writePrivateCopy(bytes, QXReferenceOpener::privateCopyFolder("recent"), "b.txt");
    // Stops here unless the copies lie in the test's own cache folder, before anything is aged or
    // removed.
    ASSERT_TRUE(left.starts_with(path("cache"))) << left;
    const auto twoDaysAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(left, twoDaysAgo);
    // Both the file and its folder are set back 48 hours, well past the one-day limit, so neither
    // looks recent.
    std::filesystem::last_write_time(std::filesystem::path(left).parent_path(), twoDaysAgo);
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBoolForKey(false, "QXCheckForUpdateOnStart");
    controller.applicationDidFinishLaunching();
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(recent));
    // Quitting ignores age: the recent copy that survived the launch goes too, together with the
    // root folder.
    controller.applicationWillTerminate();
    EXPECT_FALSE(std::filesystem::exists(QXReferenceOpener::privateCopiesRoot()));
    defaults.removeObjectForKey("QXCheckForUpdateOnStart");
}
