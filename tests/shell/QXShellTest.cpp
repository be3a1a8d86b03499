/*
 * Exercises the application shell from outside: import types, menus, opening, closing, quitting,
 * importing and the support text. The tests work on shared objects, namely the QXAppController,
 * the Application with its menu, delegate and modal responder, and the document controller's list,
 * so they remove their responders and delegates and close their documents before they end. A
 * typical run copies an example into a temporary folder, opens it through the controller, lets the
 * main run loop become idle and then looks at windows, menus or the file on disk. A responder
 * answers modal questions, and nullopt leaves a window unanswered.
 */
#include "document/QXDocument.h"
#include "platform/LocaleScope.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuDelegate.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Window.h"
#include "shell/QXAppController.h"
#include "shell/QXMainMenu.h"
#include "shell/QXPreferences.h"
#include "utilities/HSDateTime.h"
#include "support/TestSupport.h"
#include "canvas/QXSelection.h"
#include "inspectors/QXDocumentWarningsInspector.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXWarning.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarItem.h"
#include "window/QXWindowController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>

namespace {

// Walks a copy of the list, because closing takes documents out of the controller's own one. It
// calls close() on the document and not performClose() on the window, which is the way that asks
// about changes. The run loop pass at the end lets the closing finish before the next step.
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
        // The name that the reverse lookup accepts. It is kept apart from name because the two
        // differ for 8884.
        const char* recognised;
        size_t fileTypes;
    } cases[] = {
        {8880, "Plexmora Windows Document", "Plexmora Windows Document", 3},
        // The older binary files come with the current ones.
        {8883, "MS Word 2007 Document", "MS Word 2007 Document", 4},
        {8885, "MS PowerPoint Document", "MS PowerPoint Document", 3},
        {8884, "MS Project XML Document", "MS Project XML", 2},
        {8888, "OPML Document", "OPML Document", 2},
        {8899, "XML Document", "XML Document", 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QXAppController::documentTypeNameForImportType(c.type), c.name);
        EXPECT_EQ(QXAppController::importTypeForDocumentType(c.recognised), c.type);
        EXPECT_EQ(QXAppController::documentTypesForImportType(c.type).size(), c.fileTypes);
    }
    // -1 stands for no type. The lookup compares the whole name, case included: the full name
    // given out for 8884 is not taken back, since only "MS Project XML" is, and "opml document"
    // fails on its lower-case letters.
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
    // Declared after the folder and so destroyed before it: HOME stops pointing into the folder
    // before the folder itself is let go.
    testsupport::ScopedEnvironment environment("HOME", home.path().string());
    std::filesystem::create_directories(home.path() / "Documents");
    // An empty setting means the default place under Documents. Asking for that folder also
    // creates it, whereas a folder the user has named is only reported, as the two existence
    // checks below show.
    QXPreferences::setUserTemplatesFolder({});
    auto templates = QXPreferences::userTemplatesFolder();
    EXPECT_EQ(templates, (home.path() / "Documents" / "Plexmora Templates").string());
    EXPECT_TRUE(std::filesystem::is_directory(templates));
    QXPreferences::setUserTemplatesFolder("~/Elsewhere");
    // The tilde resolves to the temporary HOME, so "~/Elsewhere" comes back as a full path.
    EXPECT_EQ(QXPreferences::userTemplatesFolder(), (home.path() / "Elsewhere").string());
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Elsewhere"));
    // A folder that does not exist is not blocked as a path, but is as a URL.
    const std::string missing = (home.path() / "Elsewhere").string();
    EXPECT_TRUE(QXPreferences::blokedPaths({missing}).empty());
    EXPECT_EQ(QXPreferences::blokedURLs({missing}).size(), 1u);
    EXPECT_TRUE(QXPreferences::isExternalFoldersAccessible());
    // The setting lives in the shared defaults and would otherwise go on naming a folder of this
    // test.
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
    // The items are found by tag and not by title. 999 sits on a top-level item, while 88 and 777
    // are looked for one level down, in the submenus.
    std::shared_ptr<platform::MenuItem> layouts, info, tools;
    for (const auto& top : menu->itemArray()) {
        if (top->tag() == 999)
            tools = top;
        // Comes after the test for 999, so that item is found whether or not it has a submenu.
        if (!top->hasSubmenu())
            continue;
        for (const auto& item : top->submenu()->itemArray()) {
            if (item->tag() == 88)
                layouts = item;
            if (item->tag() == 777)
                info = item;
        }
    }
    // The search leaves a pointer empty when its tag is not met, and layouts is dereferenced next.
    ASSERT_TRUE(layouts && info && tools);
    for (const auto& item : layouts->submenu()->itemArray())
        EXPECT_EQ(item->action(), "switchToView:");
    // The layouts share one action and are told apart by tag. The shortcut digit is the tag plus
    // one: tag 1 has "2", and the Gantt layout with tag 7 has "8".
    EXPECT_EQ(layouts->submenu()->itemWithTag(1)->keyEquivalent(), "2");
}

TEST(QXShellTest, OpeningAFileTwiceShowsOneWindowAndClosingAsksAboutChanges) {
    QXAppController::initialize();
    auto& controller = QXAppController::sharedController();
    // The document is closed halfway through this test, and that must not end the shared
    // application.
    controller.setTerminatesAfterLastDocument(false);
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("map.zvd");
    // Works on a copy, so that nothing done here can touch the example itself.
    std::filesystem::copy_file("examples/welcome.zvd", path);
    auto document = controller.openDocumentFile(path, false);
    ASSERT_TRUE(document);
    // The same path gives back the same document object, and the next line makes sure that no
    // second window was added to it.
    EXPECT_EQ(controller.openDocumentFile(path, false), document);
    ASSERT_EQ(document->windowControllers().size(), 1u);
    auto window = document->windowControllers().front()->window();
    EXPECT_EQ(window->title(), "map.zvd");
    EXPECT_TRUE(window->toolbar());

    // An unchanged document closes without a question, leaving its file as it was.
    auto before = testsupport::commandOutput("sha256sum " + testsupport::shellQuoted(path));
    int asked = 0;
    // Stays installed for both halves, so the count has to be 0 after the unchanged document and 1
    // after the changed one. It refers to a local variable and must be removed before the test
    // returns.
    platform::Application::shared().setModalResponder([&](platform::Window&) -> std::optional<int64_t> {
        ++asked;
        return platform::AlertSecondButtonReturn; // Cancel
    });
    // Takes the way of the window's close button, questions included.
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
    // A precondition for the second half: without an edited document closing would not ask, and
    // the count below would say nothing about Cancel.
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
    // The extension is right and only the contents are wrong, so the refusal has to come from
    // reading the file. The stream is a temporary that closes at the end of the statement, so the
    // text is on disk before the file is opened.
    std::ofstream(path) << "not a map";
    EXPECT_FALSE(QXAppController::sharedController().openDocumentFile(path, false));
    EXPECT_TRUE(platform::DocumentController::sharedDocumentController().documents().empty());
}

// With a document window in front, every item of the main menu reaches something that answers its action (the
// help items excepted: there is no help book), and the document's sheets and panels open from their items.
TEST(QXShellTest, EveryMenuItemReachesAHandler) {
    QXAppController::initialize();
    auto& controller = QXAppController::sharedController();
    controller.setTerminatesAfterLastDocument(false);
    auto& application = platform::Application::shared();
    application.setDelegate(&controller);
    application.setMainMenu(controller.editorMainMenu());
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("map.zvd");
    std::filesystem::copy_file("examples/welcome.zvd", path);
    auto document = controller.openDocumentFile(path, true);
    ASSERT_TRUE(document);
    auto windowController = std::dynamic_pointer_cast<QXWindowController>(document->windowControllers().front());
    auto window = windowController->window();
    window->makeKeyAndOrderFront();
    platform::RunLoop::main().runUntilIdle();
    std::vector<std::string> unanswered;
    // A std::function, because the lambda has to call itself for submenus. Items with a target of
    // their own or with no action are passed over, since the search for a handler does not concern
    // them. The failures are collected, so that one run names them all.
    std::function<void(platform::Menu&)> walk = [&](platform::Menu& menu) {
        for (const auto& item : menu.itemArray()) {
            if (item->hasSubmenu())
                walk(*item->submenu());
            else if (!item->action().empty() && !item->target() && item->action() != "showHelp:" &&
                     item->action() != "helpByTagFor:" && !application.targetForAction(item->action()))
                unanswered.push_back(item->title() + " (" + item->action() + ")");
        }
    };
    walk(*controller.editorMainMenu());
    // Toolbar items are held to the same rule, without the exception for help.
    for (const auto& item : window->toolbar()->items())
        if (!item->action().empty() && !item->target() && !application.targetForAction(item->action()))
            unanswered.push_back("toolbar " + item->label() + " (" + item->action() + ")");
    EXPECT_TRUE(unanswered.empty()) << ::testing::PrintToString(unanswered);

    // The two sheets of the document window.
    application.setModalResponder([](platform::Window&) -> std::optional<int64_t> { return std::nullopt; });
    // The responder just set gives no answer, so each sheet stays attached and can be looked at.
    // It is then ended by hand and has to be gone before the next action is sent.
    for (const char* action : {"showDocummentSettings:", "showAdditionalFoldersPanel:"}) {
        SCOPED_TRACE(action);
        ASSERT_TRUE(application.sendAction(action, nullptr, nullptr));
        platform::RunLoop::main().runUntilIdle();
        auto sheet = window->attachedSheet();
        ASSERT_TRUE(sheet);
        window->endSheet(*sheet, platform::ModalResponseCancel);
        platform::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(window->attachedSheet());
    }
    application.setModalResponder(nullptr);

    // The warnings panel lists the document's warnings.
    auto* node = windowController->documentNode();
    // One warning is added and exactly one is expected below, in the list as well as in the table,
    // so the example must bring none of its own.
    node->addWarning(std::make_shared<QXWarning>("Missing file", "picture.png was not found", node, QXWarningInfo{}));
    ASSERT_TRUE(application.sendAction("showDocumentWarningsPanel:", nullptr, nullptr));
    platform::RunLoop::main().runUntilIdle();
    auto& warnings = *QXDocumentWarningsInspector::sharedInspector();
    EXPECT_TRUE(warnings.panel().isVisible());
    EXPECT_EQ(warnings.warnings().size(), 1u);
    EXPECT_EQ(warnings.tableView().numberOfRows(), 1);
    // The inspector is shared, and its panel would stay on screen after the document is closed.
    warnings.panel().orderOut();

    // "Text Note" (tag 1) adds a note to the selected branch and shows the note pane.
    auto root = node->rootBranches().front();
    auto* branch = root.get();
    // The action works on the selection, so the branch has to be selected before it is sent.
    windowController->setSelection(QXSelection::selectionWithNode(root));
    const size_t notes = branch->textnotes().size();
    // A menu item built only to be the sender. The handler reads the tag from it, and tag 1 asks
    // for a new note.
    platform::MenuItem item("Text Note", "editTextNote:");
    item.setTag(1);
    ASSERT_TRUE(application.sendAction("editTextNote:", nullptr, &item));
    EXPECT_EQ(branch->textnotes().size(), notes + 1);
    EXPECT_TRUE(windowController->isTextNoteVisible());

    application.setDelegate(nullptr);
    closeAll();
}

// The main menu follows the main window: View > Layout gains its Gantt item with Ctrl+Alt+8, the Gantt layout
// brings the "Gantt" menu after Tools, View > Branch Information offers the document's information items, the
// Gantt confirmation speaks in words, and a style document installs the style menu.
TEST(QXShellTest, TheMainMenuFollowsTheMainWindow) {
    QXAppController::initialize();
    auto& controller = QXAppController::sharedController();
    controller.setTerminatesAfterLastDocument(false);
    auto& application = platform::Application::shared();
    application.setDelegate(&controller);
    application.setMainMenu(controller.editorMainMenu());
    testsupport::TemporaryFolder folder;
    struct Case {
        const char* example;
        // The expected titles in menu order. An empty string stands for a separator.
        std::vector<std::string> information;
    };
    const Case cases[] = {
        {"welcome.zvd", {"Show All", "Hide All", "Reset", "", "Start and End"}},
        {"project.zvd",
         {"Show All", "Hide All", "Reset", "", "Start and End", "Duration", "Priority", "Completion", "Resources",
          "Actual Cost", "Remaining Cost", "Resource Cost", "Actual Work", "Remaining Work", "Work"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.example);
        const std::string path = folder.file(c.example);
        std::filesystem::copy_file(std::string("examples/") + c.example, path);
        auto document = controller.openDocumentFile(path, true);
        ASSERT_TRUE(document);
        auto windowController = std::dynamic_pointer_cast<QXWindowController>(document->windowControllers().front());
        windowController->window()->makeKeyAndOrderFront();
        platform::RunLoop::main().runUntilIdle();
        auto menu = application.mainMenu();
        ASSERT_EQ(menu, controller.editorMainMenu());

        // Tag 88 is the Layout item. The 7 is both the tag of the Gantt item and the number that
        // documentLayout() reports once it has been chosen.
        auto gantt = platform::itemWithTagInSubmenus(*menu, 88)->submenu()->itemWithTag(7);
        ASSERT_TRUE(gantt);
        EXPECT_EQ(gantt->title(), "Gantt");
        EXPECT_EQ(gantt->action(), "switchToView:");
        EXPECT_EQ(gantt->keyEquivalent(), "8");
        EXPECT_EQ(gantt->keyEquivalentModifierMask(), platform::CommandKeyMask | platform::AlternateKeyMask);

        // The information submenu is filled on demand by a delegate, so it has to be brought up to
        // date before its items are read.
        platform::updateMenuFromDelegates(*menu);
        auto info = platform::itemWithTagInSubmenus(*menu, 777);
        ASSERT_TRUE(info && info->hasSubmenu());
        std::vector<std::string> titles;
        for (const auto& item : info->submenu()->itemArray())
            titles.push_back(item->isSeparatorItem() ? "" : item->title());
        EXPECT_EQ(titles, c.information);
        // Asked again with nothing changed, the menu keeps its items.
        auto shown = info->submenu();
        platform::updateMenuFromDelegates(*menu);
        // Compares the submenu object and not the titles, so a menu rebuilt with equal items would
        // fail as well.
        EXPECT_EQ(info->submenu(), shown);
        // A window's own menu bar, built before the window becomes main, is filled for that window.
        auto untitled = controller.openUntitledDocument();
        ASSERT_TRUE(untitled);
        platform::RunLoop::main().runUntilIdle();
        // The point of this part: the new untitled document has taken over as main window, so a
        // menu filled for the main window would be filled for the wrong one.
        ASSERT_NE(application.mainWindow(), windowController->window().get());
        // Names the window that the menu is to be filled for and returns the one set before, which
        // is put back straight after the update.
        auto* before = application.setMenuWindow(windowController->window().get());
        platform::updateMenuFromDelegates(*menu);
        application.setMenuWindow(before);
        ASSERT_TRUE(info->hasSubmenu());
        size_t targeted = 0;
        for (const auto& item : info->submenu()->itemArray())
            if (item->action() == "toggleBranchDataProperty:") {
                // The target is a Responder pointer, so the controller is converted to the same
                // base before the addresses are compared.
                EXPECT_EQ(item->target().get(), static_cast<platform::Responder*>(windowController.get()));
                ++targeted;
            }
        // Without this count the loop would pass even if the submenu held no such item.
        EXPECT_GT(targeted, 0u);
        untitled->close();
        // The layout action below goes to whatever window is in front, so this one has to be main
        // again first.
        windowController->window()->makeKeyAndOrderFront();
        platform::RunLoop::main().runUntilIdle();
        ASSERT_EQ(application.mainWindow(), windowController->window().get());

        // The Gantt layout: confirmed in words for a map, at once for a project.
        std::vector<std::string> asked;
        application.setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
            // Only alerts are noted, with message and informative text joined, but whatever window
            // appears gets the first button as its answer.
            if (auto* alert = platform::Alert::alertOfWindow(window))
                asked.push_back(alert->messageText() + " | " + alert->informativeText());
            return platform::AlertFirstButtonReturn;
        });
        // The item is passed as sender because its tag is what tells the shared action which
        // layout is wanted.
        ASSERT_TRUE(application.sendAction("switchToView:", nullptr, gantt.get()));
        platform::RunLoop::main().runUntilIdle();
        application.setModalResponder(nullptr);
        EXPECT_EQ(windowController->documentLayout(), 7);
        EXPECT_EQ(asked.size(), std::string(c.example) == "welcome.zvd" ? 1u : 0u);
        for (const auto& text : asked)
            EXPECT_EQ(text.find("Switching to the Gantt view"), std::string::npos) << text;
        const int64_t tools = menu->indexOfItemWithTag(999);
        // A negative index means not found. Both bounds are asserted, since the item after Tools
        // is read next.
        ASSERT_GE(tools, 0);
        ASSERT_LT(tools + 1, menu->numberOfItems());
        EXPECT_EQ(menu->itemAtIndex(tools + 1)->title(), "Gantt");
        EXPECT_EQ(menu->itemAtIndex(tools + 1)->tag(), 88888);
        // No branch information in the chart.
        platform::updateMenuFromDelegates(*menu);
        EXPECT_FALSE(info->hasSubmenu());
        // Going back to layout 0 has to take the Gantt menu out again. The negative index in the
        // next line says that its tag is no longer there.
        windowController->setDocumentLayout(0);
        EXPECT_LT(menu->indexOfItemWithTag(88888), 0);
        closeAll();
    }

    // A style document installs the style menu while its window is main.
    const std::string style = folder.file("Ocean.qxstyle");
    std::filesystem::copy_file("examples/Ocean.qxstyle", style);
    auto document = controller.openDocumentFile(style, true);
    ASSERT_TRUE(document);
    document->windowControllers().front()->window()->makeKeyAndOrderFront();
    platform::RunLoop::main().runUntilIdle();
    // The whole main menu is exchanged, not just added to, so the editor menu is put back by hand
    // at the end for the tests that follow.
    EXPECT_EQ(application.mainMenu(), controller.styleMainMenu());
    closeAll();
    application.setMainMenu(controller.editorMainMenu());
    application.setDelegate(nullptr);
}

TEST(QXShellTest, QuitAsksAboutEveryUnsavedDocumentAndTheAnswerDecides) {
    QXAppController::initialize();
    auto& controller = QXAppController::sharedController();
    controller.setTerminatesAfterLastDocument(false);
    auto& application = platform::Application::shared();
    application.setDelegate(&controller);
    testsupport::TemporaryFolder folder;
    const std::string edited = folder.file("edited.zvd"), saved = folder.file("saved.zvd");
    // One row for each button of the question. titleOnDisk is what the root title in the file has
    // to begin with afterwards: only Save writes "Quit title", the other two leave "Welcome".
    const struct {
        const char* name;
        int64_t answer;
        bool quits;
        const char* titleOnDisk;
    } cases[] = {
        {"Cancel", platform::AlertSecondButtonReturn, false, "Welcome"},
        {"Don't Save", platform::AlertThirdButtonReturn, true, "Welcome"},
        {"Save", platform::AlertFirstButtonReturn, true, "Quit title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        application.run(); // headless: only clears the ended state of the previous case
        // Each case starts from fresh copies, because the Save case rewrites its file and a
        // leftover from one case would upset the next.
        for (const auto& path : {edited, saved}) {
            std::filesystem::remove(path);
            std::filesystem::copy_file("examples/welcome.zvd", path);
        }
        auto unsaved = controller.openDocumentFile(edited, false);
        auto clean = controller.openDocumentFile(saved, false);
        ASSERT_TRUE(unsaved && clean);
        unsaved->documentNode()->rootBranches().front()->setTitle("Quit title");
        platform::RunLoop::main().runUntilIdle();
        // The question depends on this state, so the case stops here if the new title did not
        // count as a change.
        ASSERT_TRUE(unsaved->isDocumentEdited());
        std::vector<std::string> asked;
        application.setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
            // Keeps the title of the window that was handed over, to tell below which document the
            // question was about.
            asked.push_back(window.title());
            return c.answer;
        });
        application.sendAction("terminate:", nullptr, nullptr);
        platform::RunLoop::main().runUntilIdle();
        application.setModalResponder(nullptr);
        // Only the unsaved document is asked about, once.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("edited.zvd"), std::string::npos) << asked[0];
        EXPECT_EQ(application.isTerminated(), c.quits);
        const auto& open = platform::DocumentController::sharedDocumentController().documents();
        // Cancel keeps both documents, the unchanged one included: quitting happens for all of
        // them or for none.
        EXPECT_EQ(open.size(), c.quits ? 0u : 2u);
        // The test's own pointer keeps the document alive after it is closed, so its windows can
        // still be examined. They are gone exactly when the application quits.
        EXPECT_TRUE(unsaved->windowControllers().empty() == c.quits);
        // Read afresh from the disk, since the open document has the new title in memory whatever
        // the answer was.
        auto reread = QXDocument::withContentsOfFile(edited, nullptr);
        ASSERT_TRUE(reread);
        // rfind with position 0 tests for a prefix, so the title may go on after "Welcome".
        EXPECT_EQ(reread->documentNode()->rootBranches().front()->title().rfind(c.titleOnDisk, 0), 0u)
            << reread->documentNode()->rootBranches().front()->title();
        // After Cancel both documents are still open, and they would be counted in the next case.
        closeAll();
    }
    application.setDelegate(nullptr);
}

TEST(QXShellTest, ImportedMapsKeepTheFileNameAndUntitledWindowsAreNumbered) {
    QXAppController::initialize();
    auto& controller = QXAppController::sharedController();
    controller.setTerminatesAfterLastDocument(false);
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("Project plan.opml");
    // A minimal outline with a single entry. The temporary stream closes at the end of the
    // statement, so the import finds the complete file.
    std::ofstream(path) << "<?xml version=\"1.0\"?><opml version=\"1.0\"><head><title>t</title></head><body>"
                           "<outline text=\"Plan\"/></body></opml>";
    ASSERT_TRUE(controller.importFile(path, "OPML Document"));
    const auto& documents = platform::DocumentController::sharedDocumentController().documents();
    ASSERT_EQ(documents.size(), 1u);
    auto imported = documents.front();
    EXPECT_TRUE(imported->fileURL().empty()); // saving asks for a place; the OPML file is never written
    // The name is the file's own without its extension: "Project plan.opml" gives "Project plan",
    // and the "t" in the outline's title element is not used.
    EXPECT_EQ(imported->displayName(), "Project plan");
    EXPECT_EQ(imported->windowControllers().front()->window()->title(), "Project plan");

    // Two new maps: their windows are told apart.
    auto first = controller.openUntitledDocument(), second = controller.openUntitledDocument();
    ASSERT_TRUE(first && second);
    const std::string one = first->windowControllers().front()->window()->title();
    const std::string two = second->windowControllers().front()->window()->title();
    EXPECT_EQ(one.rfind("Untitled", 0), 0u) << one;
    // The prefix ends in a space here, so the second window needs something after "Untitled",
    // while the first may do without.
    EXPECT_EQ(two.rfind("Untitled ", 0), 0u) << two;
    EXPECT_NE(one, two);
    closeAll();
}

// Every import chooser is titled after the format its menu item names, never a bare "Open".
TEST(QXShellTest, EachImportChooserNamesItsFormat) {
    auto& controller = QXAppController::sharedController();
    auto menu = controller.editorMainMenu();
    auto import = menu->itemWithTitle("File")->submenu()->itemWithTitle("Import")->submenu();
    // The number is fixed, so an added or dropped import format shows up here. The last check
    // expects as many different titles.
    ASSERT_EQ(import->numberOfItems(), 11);
    std::set<std::string> titles;
    for (const auto& item : import->itemArray()) {
        std::string title;
        // Set anew for each item, because it refers to the title variable of this round and the
        // previous one has gone.
        platform::Application::shared().setModalResponder([&](platform::Window& w) -> std::optional<int64_t> {
            if (!dynamic_cast<platform::OpenPanel*>(&w))
                return std::nullopt;
            title = w.title();
            return platform::ModalResponseCancel;
        });
        // The item's tag is the import type. The chooser is cancelled, so the import has to report
        // false.
        EXPECT_FALSE(controller.importDocumentType(item->tag()));
        // The last three characters are cut off and the next line makes sure that they were the
        // dots. What is left has to follow "Import " in the chooser's title.
        std::string format = item->title().substr(0, item->title().size() - 3);
        EXPECT_EQ(item->title().substr(format.size()), "...");
        EXPECT_EQ(title, "Import " + format) << item->tag();
        titles.insert(title);
    }
    platform::Application::shared().setModalResponder(nullptr);
    // A set keeps equal titles once, so two choosers with the same title would leave fewer than
    // eleven.
    EXPECT_EQ(titles.size(), 11u);
}

// The generic XML import offers the dialects beside the files; the one chosen decides how the file is read: an
// outline file taken as a Plexmora XML document is refused with an alert and opens nothing; taken as OPML, or left to
// the generic XML import to recognise, it opens.
TEST(QXShellTest, ImportingXMLAsksForTheDialect) {
    QXAppController::initialize();
    auto& controller = QXAppController::sharedController();
    controller.setTerminatesAfterLastDocument(false);
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("Places.opml");
    std::ofstream(path) << "<?xml version=\"1.0\"?><opml version=\"1.0\"><head><title>t</title></head><body>"
                           "<outline text=\"Plan\"/></body></opml>";
    struct Case {
        // The identifier of a dialect option, which is an import type number written as text. 8899
        // is the generic import itself, which recognises the format from the file.
        const char* dialect;
        bool opens;
    } cases[] = {{"8882", false}, {"8888", true}, {"8899", true}};
    for (const Case& c : cases) {
        std::vector<std::string> offered;
        int alerts = 0;
        platform::Application::shared().setModalResponder([&](platform::Window& w) -> std::optional<int64_t> {
            // Alerts are counted and dismissed; the import's progress panel runs its own course.
            if (platform::Alert::alertOfWindow(w)) {
                ++alerts;
                return platform::AlertFirstButtonReturn;
            }
            auto* panel = dynamic_cast<platform::OpenPanel*>(&w);
            if (!panel)
                return std::nullopt;
            // A panel can carry several groups of choices, so the dialects are picked out by the
            // group's identifier. The second part of an option is the name shown, and the names
            // are kept in the order in which they are offered.
            for (const auto& choice : panel->choices())
                if (choice.identifier == "dialect")
                    for (const auto& option : choice.options)
                        offered.push_back(option.second);
            panel->setSelectedChoice("dialect", c.dialect);
            panel->setURLs({path});
            return platform::ModalResponseOK;
        });
        // The generic type is asked for in each case, so any difference in the result comes from
        // the dialect chosen in the panel.
        EXPECT_EQ(controller.importDocumentType(8899), c.opens) << c.dialect;
        // Compared in order and as a whole: a panel shown twice would have doubled the list.
        EXPECT_EQ(offered, (std::vector<std::string>{"XML Document", "Plexmora XML Document", "MS Project XML Document",
                                                     "FreeMind Document", "OPML Document", "Visual Mind XML Document"}));
        // A refusal takes exactly one alert and leaves no document behind, while a successful
        // import shows none.
        EXPECT_EQ(alerts, c.opens ? 0 : 1) << c.dialect;
        EXPECT_EQ(platform::DocumentController::sharedDocumentController().documents().size(), c.opens ? 1u : 0u);
        platform::Application::shared().setModalResponder(nullptr);
        closeAll();
    }
}

TEST(QXShellTest, TheSupportRequestDescribesTheSystemAndTheLocale) {
    // The regional lines come from the current locale. Setting it for the length of the test makes
    // them the same on every machine.
    testsupport::LocaleScope german("de_DE");
    const auto lines = QXAppController::sharedController().prepareSupportInfo();
    // Eight lines about the system and ten about the region. The lines are read by index from here
    // on, hence the assertion.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[1], "System Information");
    EXPECT_EQ(lines[2], std::string(40, '='));
    // The values differ from machine to machine, so only the start of such a line is compared.
    EXPECT_EQ(lines[3].rfind("OS Version = Linux ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("Memory = ", 0), 0u);
    // "Memory = " is nine characters long, so the number starts at index 9. stoull throws if there
    // are no digits there.
    EXPECT_GT(std::stoull(lines[4].substr(9)), 0u);
    // The part after the label has to parse as an XML time, so any wrong form gives an empty
    // result and fails.
    EXPECT_TRUE(HSDateTime::dateWithXMLTimeString(lines[5].substr(std::string("Uptime = ").size())));
    EXPECT_EQ(lines[6].rfind("Plexmora version ", 0), 0u);
    EXPECT_NE(lines[6].find("Desktop Edition"), std::string::npos);
    EXPECT_EQ(lines[7], "org.plexmora.Plexmora");
    const std::vector<std::string> regional(lines.begin() + 8, lines.end());
    EXPECT_EQ(regional, (std::vector<std::string>{"Locale Identifier = de_DE", "Language Code = de",
                                                  "Country Code = DE", "Metric System = YES",
                                                  "Decimal Separator = ,", "Grouping Separator = .",
                                                  "Currency Symbol = \xE2\x82\xAC",
                                                  "Calendar Identifier = gregorian", "First Weekday = 2",
                                                  "First Week Days = 4"}));
}
