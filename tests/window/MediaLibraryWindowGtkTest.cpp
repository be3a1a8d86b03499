// The media library in the sidebar of a real GTK window on a virtual X display under a window manager (run by
// run-under-xvfb.sh with PLEXMORA_WM=openbox): its system-media button opens the desktop's media folders, and the
// application menu's Reset Media Library... asks before it empties the user area. All with the pointer and keys.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "media/QXMCFolder.h"
#include "media/QXMCMediaController.h"
#include "media/QXMCStorage.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "utilities/QXReferenceOpener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class MediaLibraryWindowGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    static std::shared_ptr<QXMCFolder> userArea() {
        return std::dynamic_pointer_cast<QXMCFolder>(QXMCStorage::sharedInstance().itemForId("MMC-AREA-USER"));
    }
    // A step that clicks the shown alert's button of that title.
    windowtest::TimedSteps::Step clickAlertButton(const std::string& title) {
        auto still = std::make_shared<windowtest::SettledPoint>();
        return {title + " clicked", [this, title, still] {
                    auto* shown = Application::shared().modalWindow();
                    auto* button = shown ? windowtest::shownButton(*shown, localizedString(title)) : nullptr;
                    auto at = button ? (*still)(windowtest::screenPointOfView(*gtk, *button)) : std::nullopt;
                    return at && clickOnScreen(*at);
                }};
    }
};

} // namespace

// Each item of the system-media button's menu opens the desktop's folder of its kind, as user-dirs.dirs names it,
// with xdg-open.
TEST_F(MediaLibraryWindowGtkTest, TheSystemMediaItemsOpenTheDesktopsMediaFolders) {
    testsupport::TemporaryFolder folder;
    const fs::path home = std::getenv("HOME"), photos = folder.path() / "Photos";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(config);
    fs::create_directories(config);
    std::ofstream(fs::path(config) / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/My Songs\"\nXDG_VIDEOS_DIR=\"$HOME/Films\"\n"
        << "XDG_PICTURES_DIR=\"" << photos.string() << "\"\n";
    for (const fs::path& made : {home / "My Songs", home / "Films", photos})
        fs::create_directories(made);
    windowtest::StandInOpener opener(folder.path().string());
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    ASSERT_TRUE(showInspectorSegment(*controller, 3)) << "the Pictures segment did not show the media library";
    auto titled = [](Button& button) { return button.accessibilityLabel() == localizedString("Media Folders"); };
    Button* button = nullptr;
    ASSERT_TRUE(gtk->runUntil(
        [&] { return (button = windowtest::shownView<Button>(*window->contentView(), titled)) != nullptr; }, 5))
        << "no system-media button in the media library";

    const std::pair<const char*, fs::path> items[] = {
        {"Music", home / "My Songs"}, {"Videos", home / "Films"}, {"Pictures", photos}};
    std::string expected;
    for (const auto& [title, path] : items) {
        SCOPED_TRACE(title);
        windowtest::MenuEntryClick entry(*gtk, *window, localizedString(title));
        ASSERT_TRUE(clickView(*button));
        expected += QXReferenceOpener::fileURL(path.string()) + "\n";
        EXPECT_TRUE(gtk->runUntil([&] { return opener.opened() == expected; }, uitest::hangBound))
            << "clicked: " << entry.clicked() << "; xdg-open was given:\n"
            << opener.opened();
    }
}

// Plexmora > Reset Media Library... asks first: Cancel keeps the user's categories, Reset empties the user area.
TEST_F(MediaLibraryWindowGtkTest, TheResetAlertCancelKeepsAndResetEmptiesTheUserArea) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    // A category of the user's own, saved as the program saves it.
    auto& storage = QXMCStorage::sharedInstance();
    auto category = storage.addGroup();
    category->setUserItem(true);
    category->setName("Holidays");
    ASSERT_TRUE(userArea());
    userArea()->addSubitem(category);
    storage.flushStorage();
    const fs::path content = fs::path(QXMCStorage::pathForUserStorage()) / "content.plist";
    ASSERT_TRUE(fs::exists(content));

    for (const char* answer : {"Cancel", "Reset"}) {
        SCOPED_TRACE(answer);
        windowtest::ShownAlert alert;
        windowtest::TimedSteps steps({windowtest::alertShown(*gtk, *window, alert), clickAlertButton(answer)});
        ASSERT_TRUE(choose(*window, {"Plexmora", "Reset Media Library..."}));
        ASSERT_TRUE(gtk->runUntil([&] { return steps.done() && !Application::shared().modalWindow(); }, uitest::hangBound))
            << "stopped at: " << steps.pending();
        EXPECT_TRUE(alert.placement);
        EXPECT_EQ(alert.message,
                  localizedString("Are you sure you want to reset all custom settings of the Multimedia Catalog?"));
        const bool kept = std::string(answer) == "Cancel";
        EXPECT_EQ(fs::exists(content), kept);
        EXPECT_EQ(userArea()->subitems().size(), kept ? 1u : 0u);
        EXPECT_EQ(storage.itemForId(category->uniqueId()) != nullptr, kept);
        EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound)) << "the keys are not back in the map";
    }
}

#endif
