/*
 * Drives the document settings sheet, the warnings list, the additional folders sheet and the
 * attributes inspector against a TestWindow, then reads the results back from its document and
 * undo manager. The tests call the actions behind the buttons directly and answer modal panels
 * through a responder set on the shared Application. Work posted to the main run loop takes effect
 * when a test runs the loop, so several checks come after runUntilIdle(). The application and the
 * workspace are shared by the whole process, so hooks installed on them have to be taken out
 * again.
 */
#include "InspectorTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXAdditionalFoldersController.h"
#include "inspectors/QXAttributesInspector.h"
#include "inspectors/QXDocumentSettingsManager.h"
#include "inspectors/QXDocumentWarningsInspector.h"
#include "inspectors/QXInspectorManager.h"
#include "inspectors/QXWarningSolving.h"
#include "model/QXPictureNode.h"
#include "model/QXWarning.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Workspace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Field = QXDocumentSettingsManager::Field;

namespace {

// Controllers local to a test are already gone when TearDown runs, while window still lives.
// Callbacks left in the run loop therefore run with the document still in place. The modal
// responder is cleared first, so neither these callbacks nor a later test gets its answers.
struct SheetFixture : ::testing::Test {
    void TearDown() override {
        platform::Application::shared().setModalResponder(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }
    TestWindow window;
};

} // namespace

TEST_F(SheetFixture, DocumentSettingsDoneWithoutEditsChangesNothing) {
    window.document->setDocumentSubject("Plans");
    auto sheet = QXDocumentSettingsManager::manager();
    sheet->beginSheetForWindowController(&window);
    EXPECT_EQ(sheet->fieldText(Field::Subject), "Plans");
    EXPECT_FALSE(sheet->fieldText(Field::Author).empty());
    // Setting the subject above may have left an undo step. With the stack emptied here, canUndo()
    // afterwards speaks for done() alone.
    window.undo->removeAllActions();
    sheet->done();
    // The author and title the sheet showed by default stay unset; nothing to undo, nothing changed.
    EXPECT_FALSE(window.undo->canUndo());
    EXPECT_EQ(window.document->documentCompany(), "");
    platform::Error error;
    // Writing the document out and reading it back checks the stored user name too, not just the
    // live object that the sheet worked on.
    auto saved = window.document->zipData(&error);
    ASSERT_TRUE(saved);
    auto reopened = QXDocumentNode::withZipData(*saved, &error);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->userName(), window.document->userName());
}

TEST_F(SheetFixture, DocumentSettingsWritesOnlyTheChangedFieldsOnDone) {
    auto sheet = QXDocumentSettingsManager::manager();
    // Cancel after typing changes nothing.
    sheet->beginSheetForWindowController(&window);
    sheet->setFieldText(Field::Keywords, "alpha, beta");
    sheet->cancel();
    EXPECT_EQ(window.document->documentKeywords(), "");
    EXPECT_FALSE(window.undo->canUndo());
    EXPECT_FALSE(sheet->isOpen());
    // The sheet was given the plain address of the fixture's window, so it has to drop that
    // pointer when it closes.
    EXPECT_EQ(sheet->controller(), nullptr);

    // The title changes between two runs of the sheet. The second begin must load the fields from
    // the document again instead of showing what the first run left in them.
    window.document->setDocumentTitle("Elsewhere");
    window.undo->removeAllActions();
    sheet->beginSheetForWindowController(&window);
    EXPECT_EQ(sheet->fieldText(Field::Title), "Elsewhere");
    sheet->setFieldText(Field::Keywords, "alpha, beta");
    sheet->setFieldText(Field::Comments, "Line one\nLine two");
    sheet->done();
    EXPECT_EQ(window.document->documentKeywords(), "alpha, beta");
    EXPECT_EQ(window.document->documentComments(), "Line one\nLine two");
    EXPECT_EQ(window.document->documentTitle(), "Elsewhere");
    // One undo takes back both keywords and comments, so the writes of a single done() form one
    // undo step.
    window.undo->undo();
    EXPECT_EQ(window.document->documentKeywords(), "");
    EXPECT_EQ(window.document->documentComments(), "");
}

TEST_F(SheetFixture, DocumentSettingsRunsAsASheetOfTheWindow) {
    // The sheet needs a platform window to hang on; attachedSheet() is then compared by address,
    // which proves that it is this very sheet and not a copy.
    window.window = std::make_shared<platform::Window>(platform::Rect{0, 0, 800, 600}, platform::Window::Titled);
    auto sheet = QXDocumentSettingsManager::manager();
    sheet->beginSheetForWindowController(&window);
    EXPECT_EQ(window.window->attachedSheet(), &sheet->sheet());
    sheet->setFieldText(Field::Manager, "Ada");
    sheet->done();
    EXPECT_EQ(window.window->attachedSheet(), nullptr);
    EXPECT_EQ(window.document->documentManager(), "Ada");
}

namespace {

// The members are public so that a test can change the answers between two steps. copy() builds a
// SolvingNode from whatever it is called on, so the copy of a Solver carries title and answer but
// not the QXWarningSolving side.
class SolvingNode : public QXPictureNode {
public:
    std::string title;
    bool answer = false;
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<SolvingNode>(*this); }
};

// Owner of a warning with adjustable answers: title decides whether the solve button is offered,
// answer whether solving succeeds. Both methods ignore the warning passed in, so the answers hold
// for whichever warning of this node is asked about.
class Solver : public SolvingNode, public QXWarningSolving {
public:
    std::string warningSolveTitle(const QXWarning&) override { return title; }
    bool warningSolve(const QXWarning&) override { return answer; }
};

} // namespace

TEST_F(SheetFixture, WarningsListClearsAndSolves) {
    auto inspector = std::make_shared<QXDocumentWarningsInspector>();
    inspector->setController(&window);
    inspector->panel();
    EXPECT_EQ(inspector->clearButton().title(), "Clear All");
    EXPECT_FALSE(inspector->clearButton().isEnabled());

    auto solver = std::make_shared<Solver>();
    // A node's warnings join the document's list when it attaches (as when a document is read).
    solver->addWarning(QXWarning::warningWithTitleMessageOwnerInfo("Missing", "The file is gone", solver.get()));
    window.document->addPicture(solver);
    // This one goes straight to the document and names it as owner, which gives the list a second
    // row that the solver has no part in.
    window.document->addWarning(QXWarning::warningWithTitleMessageOwnerInfo("Other", "Second", window.document.get()));
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(inspector->numberOfRowsInTableView(inspector->tableView()), 2);
    // Row 0 is the solver's warning, because its node was attached before the document's own
    // warning was added.
    EXPECT_EQ(inspector->objectValueForTableColumn(inspector->tableView(),
                                                   *inspector->tableView().tableColumnWithIdentifier("descr"), 0),
              platform::PropertyValue("The file is gone"));
    // An owner without a title offers no solve button; one that fails to solve keeps its warning.
    inspector->tableView().selectRowIndexes({0}, false);
    // The row was selected from code, so the controls are refreshed by hand. With a row selected
    // the button's title changes from "Clear All" to "Clear".
    inspector->updateControls();
    EXPECT_EQ(inspector->clearButton().title(), "Clear");
    EXPECT_TRUE(inspector->solveButton().isHidden());
    solver->title = "Find Again";
    inspector->updateControls();
    EXPECT_FALSE(inspector->solveButton().isHidden());
    inspector->solveAction();
    EXPECT_EQ(window.document->warnings().size(), 2u);
    // A successful solve removes just the solver's warning, so the count goes from 2 to 1 and the
    // document's own warning is left for the clear that follows.
    solver->answer = true;
    inspector->solveAction();
    EXPECT_EQ(window.document->warnings().size(), 1u);
    // Clear with no row selected removes them all.
    inspector->clearAction();
    EXPECT_TRUE(window.document->warnings().empty());
    // Switching to a document without warnings empties the list.
    TestWindow other;
    // The first document gets a warning again before the switch. Without it the list would be
    // empty anyway and the check after setController() would prove nothing.
    window.document->addWarning(QXWarning::warningWithTitleMessageOwnerInfo("Again", "x", window.document.get()));
    inspector->setController(&other);
    EXPECT_EQ(inspector->numberOfRowsInTableView(inspector->tableView()), 0);
}

TEST_F(SheetFixture, AdditionalFoldersAddRemoveAndReportAccess) {
    testsupport::TemporaryFolder temporary;
    const std::string open = temporary.file("open"), locked = temporary.file("locked");
    std::filesystem::create_directories(open);
    std::filesystem::create_directories(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // Asks the system about the folder itself instead of looking at the user id. The later counts
    // expect 1 where the permission bits hold and 0 where they do not.
    const bool enforced = ::access(locked.c_str(), R_OK) != 0; // not when the tests run as root
    auto controller = std::make_shared<QXAdditionalFoldersController>(window);
    // Installs a responder that picks the given path in an open panel and presses the first button
    // of other modal windows. The path is captured by value because the responder outlives this
    // call.
    auto choose = [&](const std::string& path) {
        platform::Application::shared().setModalResponder([path](platform::Window& panel) -> std::optional<int64_t> {
            if (auto* chooser = dynamic_cast<platform::OpenPanel*>(&panel)) {
                chooser->setURLs({path});
                return platform::ModalResponseOK;
            }
            return platform::AlertFirstButtonReturn;
        });
    };
    choose(open);
    controller->addAction();
    choose(locked);
    controller->addAction();
    choose(open);
    controller->addAction();
    // Three additions leave two entries, since open was chosen twice. The repeated choice also
    // leaves the selection on row 1, the folder that was added last.
    ASSERT_EQ(controller->folderKeys().size(), 2u);
    EXPECT_EQ(controller->tableView().selectedRow(), 1);
    auto& table = controller->tableView();
    EXPECT_EQ(controller->objectValueForTableColumn(table, *table.tableColumnWithIdentifier("size"), 0),
              platform::PropertyValue("-"));
    EXPECT_EQ(controller->objectValueForTableColumn(table, *table.tableColumnWithIdentifier("check"), 0),
              platform::PropertyValue(true));
    EXPECT_EQ(table.tableColumnWithIdentifier("access"), nullptr);
    // Unreadable folders are recorded by folder key, not by path, so the key at index 1 stands for
    // the locked folder.
    EXPECT_EQ(controller->unreadableFolders().count(controller->folderKeys()[1]), enforced ? 1u : 0u);

    // A folder that is gone is not counted as unreadable; access checked again reports an unreadable choice.
    window.document->addAdditionalFolder(temporary.file("gone"));
    controller->updateAccess();
    EXPECT_EQ(controller->unreadableFolders().size(), enforced ? 1u : 0u);
    // Where the permission does not hold, the choice would be readable and nothing would be
    // logged. The capture lives in this block alone, so the message must come from accessAction().
    if (enforced) {
        testsupport::LogCapture log;
        table.selectRowIndexes({1}, false);
        choose(locked);
        controller->accessAction();
        EXPECT_TRUE(log.contains("cannot be read"));
    }

    // A folder still used by linked files cannot be removed; remove without a selection beeps.
    window.document->addAdditionalFolderForFilePath(open + "/picture.png");
    table.selectRowIndexes({0}, false);
    controller->tableViewSelectionDidChange(table);
    EXPECT_FALSE(controller->removeButton().isEnabled());
    table.selectRowIndexes({1}, false);
    controller->tableViewSelectionDidChange(table);
    EXPECT_TRUE(controller->removeButton().isEnabled());
    controller->removeAction();
    // There were three folders, open, locked and gone. Removing the locked one leaves two, which
    // also shows that linking a picture in open added no entry of its own.
    EXPECT_EQ(controller->folderKeys().size(), 2u);
    // The counter is shared by the process, so its value is read first and the check looks at the
    // difference.
    const int64_t beeps = platform::Application::shared().beepCount();
    controller->removeAction();
    EXPECT_EQ(platform::Application::shared().beepCount(), beeps + 1);
    // Gives the owner the rights back, because a folder without permissions cannot be listed, not
    // even by code that clears it away.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);

    // Revealing a folder given relative to the document opens it beside the document.
    std::string opened;
    // The opener writes to a local variable by reference, so it must be taken out before this test
    // returns.
    platform::Workspace::shared().setOpener([&](const std::string& url) {
        opened = url;
        return true;
    });
    // The document's path lies in the temporary folder, so the relative path "open" resolves to
    // the folder open created at the start.
    window.document->setWorkingPath(temporary.file("map.zvd"));
    auto key = window.document->addAdditionalFolder("relative");
    window.document->additionalFolders()[key].mutableDictionary()["path"] = "open";
    // The position of the new key is looked up, not assumed. The table is reloaded before the row
    // is selected, because the entry was added behind its back.
    auto keys = controller->folderKeys();
    table.reloadData();
    table.selectRowIndexes({int64_t(std::find(keys.begin(), keys.end(), key) - keys.begin())}, false);
    controller->doubleAction();
    platform::Workspace::shared().setOpener(nullptr);
    EXPECT_EQ(opened, "file://" + open);
}

// The additional folders sheet holds its controller while it runs; ended by Done or closed from its title bar, it
// lets the document window take input again and the controller goes with its window.
TEST_F(SheetFixture, AdditionalFoldersSheetIsFreedHoweverItEnds) {
    window.window = std::make_shared<platform::Window>(platform::Rect{0, 0, 800, 600}, platform::Window::Titled);
    for (const bool fromTitleBar : {true, false}) {
        auto controller = std::make_shared<QXAdditionalFoldersController>(window);
        // Weak pointers let the test watch the controller and its window without keeping them
        // alive.
        std::weak_ptr<QXAdditionalFoldersController> held = controller;
        std::weak_ptr<platform::Window> sheet = controller->window();
        controller->runModalSheet();
        // Drops the test's own reference. What survives the run loop pass is then held by the
        // running sheet, and not by a callback that was still waiting.
        controller.reset();
        platform::RunLoop::main().runUntilIdle();
        ASSERT_FALSE(held.expired()) << fromTitleBar;
        EXPECT_TRUE(held.lock()->isRunningAsSheet());
        EXPECT_EQ(window.window->attachedSheet(), sheet.lock().get());
        if (fromTitleBar)
            sheet.lock()->performClose();
        else
            held.lock()->doneAction();
        EXPECT_EQ(window.window->attachedSheet(), nullptr) << fromTitleBar;
        // The sheet is detached at once, but its release is checked after a run loop pass, so the
        // controller may still exist while the call that ended it returns.
        platform::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(held.expired()) << fromTitleBar;
        EXPECT_TRUE(sheet.expired()) << fromTitleBar;
    }
}

TEST_F(SheetFixture, AttributesInspectorTitlesAndContentByKindOfSelection) {
    auto inspector = std::make_shared<QXAttributesInspector>();
    inspector->setController(&window);
    window.type = 0;
    inspector->setSelection(QXSelection::selection());
    EXPECT_EQ(inspector->inspectorTitle(), "Inspector");
    EXPECT_EQ(inspector->inspectorView(), nullptr);
    inspector->setSelection(QXSelection::selectionWithNode(window.document));
    EXPECT_EQ(inspector->inspectorTitle(), "Mind Map View");
    EXPECT_EQ(inspector->inspectorView(), nullptr);
    // The contained map inspector observes the document while it has the selection, and lets go before it goes.
    auto map = inspector->inspectorNamed("QXMindMapInspector");
    // Asserted before use, since the next line reads through the pointer. The contained inspector
    // must share the very selection object of the outer one.
    ASSERT_TRUE(map);
    EXPECT_EQ(map->selection(), inspector->selection());
    std::weak_ptr<QXInspectorController> contained = map;
    // The test gives up its own reference first, so that the expiry after inspector.reset() shows
    // that nobody else holds the map inspector.
    map.reset();
    inspector.reset();
    EXPECT_TRUE(contained.expired());
    // An observer still registered would be called here, or in the run loop pass that follows, on
    // an object that no longer exists.
    window.document->setDocumentSubject("after");
    platform::RunLoop::main().runUntilIdle();
}
