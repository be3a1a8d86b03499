#include "document/QXDocument.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
#include "shell/QXAppController.h"
#include "shell/QXMainMenu.h"
#include "shell/QXPreferences.h"
#include "support/TestSupport.h"
#include "window/QXWindowController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

void closeAll() {
    auto documents = platform::DocumentController::sharedDocumentController().documents();
    for (auto& document : documents)
        document->close();
    platform::RunLoop::main().runUntilIdle();
}

} // namespace

TEST(QXShellTest, ImportTypesMapBothWays) {
    struct Case {
        int64_t type;
        const char* name;
        const char* recognised;
        size_t fileTypes;
    } cases[] = {
        {8880, "Plexmora Windows Document", "Plexmora Windows Document", 3},
        {8884, "MS Project XML Document", "MS Project XML", 2},
        {8888, "OPML Document", "OPML Document", 2},
        {8899, "XML Document", "XML Document", 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QXAppController::documentTypeNameForImportType(c.type), c.name);
        EXPECT_EQ(QXAppController::importTypeForDocumentType(c.recognised), c.type);
        EXPECT_EQ(QXAppController::documentTypesForImportType(c.type).size(), c.fileTypes);
    }
    EXPECT_EQ(QXAppController::importTypeForDocumentType("MS Project XML Document"), -1);
    EXPECT_EQ(QXAppController::importTypeForDocumentType("opml document"), -1);
    EXPECT_TRUE(QXAppController::documentTypeNameForImportType(1234).empty());
    // An unknown type shows no panel.
    EXPECT_FALSE(QXAppController::sharedController().importDocumentType(1234));
}

TEST(QXShellTest, RegisteredDefaultsComeFromTheBundle) {
    QXAppController::initialize();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    EXPECT_FALSE(defaults.objectForKey("QXShowTemplateChooserOnStart").isNull());
    EXPECT_FALSE(defaults.objectForKey("QXUIDocumentAnimation").isNull());
    EXPECT_EQ(QXPreferences::hoursPerDay(), 8.0f);
    EXPECT_EQ(QXPreferences::hoursPerWeek(), 40.0f);
}

TEST(QXShellTest, UserFoldersAndAccessChecks) {
    testsupport::TemporaryFolder home;
    testsupport::ScopedEnvironment environment("HOME", home.path().string());
    std::filesystem::create_directories(home.path() / "Documents");
    QXPreferences::setUserTemplatesFolder({});
    auto templates = QXPreferences::userTemplatesFolder();
    EXPECT_EQ(templates, (home.path() / "Documents" / "Plexmora Templates").string());
    EXPECT_TRUE(std::filesystem::is_directory(templates));
    QXPreferences::setUserTemplatesFolder("~/Elsewhere");
    EXPECT_EQ(QXPreferences::userTemplatesFolder(), (home.path() / "Elsewhere").string());
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Elsewhere"));
    // A folder that does not exist is not blocked as a path, but is as a URL.
    const std::string missing = (home.path() / "Elsewhere").string();
    EXPECT_TRUE(QXPreferences::blokedPaths({missing}).empty());
    EXPECT_EQ(QXPreferences::blokedURLs({missing}).size(), 1u);
    EXPECT_TRUE(QXPreferences::isExternalFoldersAccessible());
    QXPreferences::setUserTemplatesFolder({});
}

TEST(QXShellTest, MainMenuCarriesTheWindowsTagsAndTheAppName) {
    auto& controller = QXAppController::sharedController();
    platform::Application::shared().setMainMenu(controller.editorMainMenu());
    auto menu = controller.editorMainMenu();
    controller.removeForbiddenMenu();
    auto app = menu->itemAtIndex(0)->submenu();
    EXPECT_EQ(app->itemAtIndex(0)->title(), "About Plexmora");
    EXPECT_EQ(app->itemWithTitle("Quit Plexmora")->keyEquivalent(), "q");
    std::shared_ptr<platform::MenuItem> layouts, info, tools;
    for (const auto& top : menu->itemArray()) {
        if (top->tag() == 999)
            tools = top;
        if (!top->hasSubmenu())
            continue;
        for (const auto& item : top->submenu()->itemArray()) {
            if (item->tag() == 88)
                layouts = item;
            if (item->tag() == 777)
                info = item;
        }
    }
    ASSERT_TRUE(layouts && info && tools);
    for (const auto& item : layouts->submenu()->itemArray())
        EXPECT_EQ(item->action(), "switchToView:");
    EXPECT_EQ(layouts->submenu()->itemWithTag(1)->keyEquivalent(), "2");
}

TEST(QXShellTest, OpeningAFileTwiceShowsOneWindowAndClosingAsksAboutChanges) {
    QXAppController::initialize();
    auto& controller = QXAppController::sharedController();
    controller.setTerminatesAfterLastDocument(false);
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("map.zvd");
    std::filesystem::copy_file("examples/welcome.zvd", path);
    auto document = controller.openDocumentFile(path, false);
    ASSERT_TRUE(document);
    EXPECT_EQ(controller.openDocumentFile(path, false), document);
    ASSERT_EQ(document->windowControllers().size(), 1u);
    auto window = document->windowControllers().front()->window();
    EXPECT_EQ(window->title(), "map.zvd");
    EXPECT_TRUE(window->toolbar());

    // An unchanged document closes without a question, leaving its file as it was.
    auto before = testsupport::commandOutput("sha256sum " + testsupport::shellQuoted(path));
    int asked = 0;
    platform::Application::shared().setModalResponder([&](platform::Window&) -> std::optional<int64_t> {
        ++asked;
        return platform::AlertSecondButtonReturn; // Cancel
    });
    window->performClose();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(platform::DocumentController::sharedDocumentController().documents().empty());
    EXPECT_EQ(testsupport::commandOutput("sha256sum " + testsupport::shellQuoted(path)), before);

    // With a change, closing asks; Cancel keeps the window.
    document = controller.openDocumentFile(path, false);
    ASSERT_TRUE(document);
    auto windowController = std::dynamic_pointer_cast<QXWindowController>(document->windowControllers().front());
    windowController->setDocumentLayout(QXLayoutTopDown);
    ASSERT_TRUE(document->isDocumentEdited());
    windowController->window()->performClose();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(platform::DocumentController::sharedDocumentController().documents().size(), 1u);
    platform::Application::shared().setModalResponder(nullptr);
    closeAll();
}

TEST(QXShellTest, UnreadableFilesAreRefusedWithoutAWindow) {
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("broken.zvd");
    std::ofstream(path) << "not a map";
    EXPECT_FALSE(QXAppController::sharedController().openDocumentFile(path, false));
    EXPECT_TRUE(platform::DocumentController::sharedDocumentController().documents().empty());
}
