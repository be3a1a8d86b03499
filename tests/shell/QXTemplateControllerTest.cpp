/*
 * Drives the template chooser as a user would, by selecting a picture and sending a button tag,
 * and also calls its document-opening methods directly. Results are read back from the shared
 * document controller, the preferences and the chooser's own window and panes. Because that
 * document controller, the application's modal responder and the recent documents list are shared
 * by the whole process, the fixture puts them back after each test. Panel and sheet changes are
 * checked after the main run loop has been drained.
 */
#include "shell/ShellTestSupport.h"

#include "document/QXDocument.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"
#include "shell/QXAppController.h"
#include "shell/QXImageBrowserView.h"
#include "shell/QXPreferences.h"
#include "shell/QXTemplateController.h"
#include "shell/QXTemplateFolder.h"
#include "shell/QXTemplateItem.h"

using shelltest::TemporaryHome;

namespace {

// The base SetUp runs before any controller is touched and the base TearDown after the chooser is
// gone, so preferences and documents are used only between the two. Keep that order when adding
// steps.
struct TemplateChooserTest : TemporaryHome {
    void SetUp() override {
        TemporaryHome::SetUp();
        QXAppController::initialize();
        // Documents come and go within a test, for instance when one gives way to the next, and
        // the loss of the last one must not end the application.
        QXAppController::sharedController().setTerminatesAfterLastDocument(false);
        chooser = QXTemplateController::templateController();
    }
    void TearDown() override {
        // A test may install a responder that captures its local variables by reference, so it has
        // to be dropped before the next test can raise an alert.
        platform::Application::shared().setModalResponder(nullptr);
        if (chooser->isWindowLoaded())
            chooser->window()->close();
        chooser.reset();
        platform::DocumentController::sharedDocumentController().clearRecentDocuments();
        TemporaryHome::TearDown();
    }
    // Category 0 is the "All" marker, so 1 is the first real category, "Basic": index 0 gives
    // "Blank Map" and 1 gives "Welcome". An index past the end throws from at().
    std::shared_ptr<QXTemplateItem> basic(size_t index) {
        return QXTemplateStorage::sharedStorage().categoriesAtIndex(1)->items().at(index);
    }
    // A document of another class would appear as a null entry instead of being left out, so the
    // size still counts every open document.
    std::vector<std::shared_ptr<QXDocument>> documents() {
        std::vector<std::shared_ptr<QXDocument>> result;
        for (const auto& document : platform::DocumentController::sharedDocumentController().documents())
            result.push_back(std::dynamic_pointer_cast<QXDocument>(document));
        return result;
    }
    std::shared_ptr<QXTemplateController> chooser;
};

} // namespace

// The template serves as a source to copy from: the new document has no URL, no edited mark and no
// undo step, even though its time scale was changed while opening.
TEST_F(TemplateChooserTest, ChoosingATemplateOpensAnUntitledDocumentInTaskManagement) {
    chooser->showChoosePanel();
    ASSERT_TRUE(chooser->window()->isVisible());
    EXPECT_EQ(chooser->window()->title(), "New Document");
    // The category after "All" is selected and its first template with it.
    EXPECT_EQ(chooser->tableView().selectedRow(), 1);
    ASSERT_EQ(chooser->imagesView().items().size(), 2u);
    EXPECT_EQ(chooser->imagesView().items()[1].title, "Welcome");
    chooser->imagesView().setSelectedIndex(1);
    chooser->buttonAction(QXTemplateController::ChooseTag);

    auto open = documents();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_FALSE(chooser->window()->isVisible());
    EXPECT_TRUE(open[0]->fileURL().empty());
    EXPECT_FALSE(open[0]->isDocumentEdited());
    // The 5 is a result of the QXConvertTimelineScale preference, which is in force here without
    // being set: the same template opens with 0 once it is switched off below.
    EXPECT_EQ(open[0]->documentNode()->timeScaleType(), 5);
    EXPECT_FALSE(open[0]->undoManager().canUndo());
    // The template file itself is left as it was.
    EXPECT_EQ(shelltest::fileContents(basic(1)->filePath()), shelltest::fileContents("examples/welcome.zvd"));

    // Without the preference the time scale stays standard.
    platform::UserDefaults::standardUserDefaults().setBoolForKey(false, "QXConvertTimelineScale");
    auto second = chooser->openNewDocumentWithTemplate(basic(1)->filePath());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->documentNode()->timeScaleType(), 0);
}

TEST_F(TemplateChooserTest, AMissingTemplateIsReportedAndTheChooserStays) {
    std::vector<std::string> shown;
    // The responder answers for the user, so the alert returns at once. Only windows that are
    // alerts are recorded; any other modal window would get the same answer without adding to the
    // list.
    platform::Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
        if (auto* alert = platform::Alert::alertOfWindow(window))
            shown.push_back(alert->messageText() + " | " + alert->informativeText());
        return platform::AlertFirstButtonReturn;
    });
    EXPECT_FALSE(chooser->openNewDocumentWithTemplate(path("gone.zvd")));
    // This path exists but is a folder, and it is refused with an alert just like the absent file,
    // which makes two alerts in all.
    EXPECT_FALSE(chooser->openNewDocumentWithTemplate(home.path().string()));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Template cannot be open | The template file " + path("gone.zvd") + " not found.");
    EXPECT_TRUE(documents().empty());
}

// Opening the second document closes the first, so the list holds exactly one. After the second is
// marked as edited, the third joins it and the count becomes two.
TEST_F(TemplateChooserTest, AnUntouchedDefaultTemplateDocumentGivesWayToTheNextOne) {
    auto first = chooser->openNewDocumentWithDefaultTemplate();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->usesDefaultTemplate());
    auto second = chooser->openNewDocumentWithDefaultTemplate();
    ASSERT_TRUE(second);
    EXPECT_EQ(documents(), std::vector<std::shared_ptr<QXDocument>>{second});

    // An edited one stays.
    second->updateChangeCount(platform::DocumentChangeType::Done);
    auto third = chooser->openNewDocumentWithTemplate(basic(1)->filePath());
    ASSERT_TRUE(third);
    EXPECT_EQ(documents().size(), 2u);
    EXPECT_EQ(chooser->defaultTemplateName(), "Blank Map");
}

// Only a map nobody touched gives way: one saved under a name, or edited and undone back, is the user's.
TEST_F(TemplateChooserTest, ANewMapSavedOrEditedStays) {
    auto saved = chooser->openNewDocumentWithDefaultTemplate();
    ASSERT_TRUE(saved);
    platform::Error error;
    ASSERT_TRUE(saved->saveToURL(path("u3.zvd"), QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, &error))
        << error.failureReason;
    // A saved map counts as unedited again, so the edited mark alone could not keep it. The count
    // of two below shows that having been saved is enough.
    ASSERT_FALSE(saved->isDocumentEdited());
    auto undone = chooser->openNewDocumentWithDefaultTemplate();
    ASSERT_TRUE(undone);
    EXPECT_EQ(documents().size(), 2u);
    auto root = undone->documentNode()->rootBranches().front();
    const std::string title = root->title();
    root->setTitle("Renamed");
    // The rename is recorded in an automatic undo group that is still open here. Closing it first
    // gives undo() a complete group to revert.
    undone->undoManager().endAutomaticGroup();
    undone->undoManager().undo();
    ASSERT_EQ(root->title(), title);
    ASSERT_FALSE(undone->isDocumentEdited());
    auto last = chooser->openNewDocumentWithDefaultTemplate();
    ASSERT_TRUE(last);
    EXPECT_EQ(documents(), (std::vector<std::shared_ptr<QXDocument>>{saved, undone, last}));
}

// In mode 1 the chooser runs as a sheet that only picks a default: the pane switch and the button
// for existing files are hidden, and choosing writes a preference. Once the sheet has ended, mode
// is back to 0, ready for ordinary use.
TEST_F(TemplateChooserTest, TheDefaultTemplateSheetStoresTheChoiceWithoutOpeningIt) {
    auto parent = std::make_shared<platform::Window>(platform::Rect{0, 0, 600, 400}, platform::Window::Titled);
    parent->makeKeyAndOrderFront();
    chooser->showDefaultTemplateSheetForWindow(*parent);
    EXPECT_EQ(chooser->mode(), 1);
    EXPECT_TRUE(chooser->window()->isSheet());
    EXPECT_TRUE(chooser->segmentControl().isHidden());
    EXPECT_TRUE(chooser->existButton().isHidden());
    chooser->imagesView().setSelectedIndex(1);
    chooser->buttonAction(QXTemplateController::ChooseTag);
    // Ending the sheet can leave work queued on the run loop, so it is drained before the parent
    // is checked for an attached sheet.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(QXPreferences::defaultUserTemplate(), basic(1)->filePath());
    EXPECT_FALSE(parent->attachedSheet());
    EXPECT_EQ(chooser->mode(), 0);
    EXPECT_TRUE(documents().empty());
    parent->close();
}

TEST_F(TemplateChooserTest, RecentDocumentsOfOneNameAreToldApartByTheirFolder) {
    std::filesystem::create_directories(home.path() / "a");
    std::filesystem::create_directories(home.path() / "b");
    // The blank template carries a preview picture.
    std::filesystem::copy_file(basic(0)->filePath(), home.path() / "a" / "map.zvd");
    std::filesystem::copy_file(basic(0)->filePath(), home.path() / "b" / "map.zvd");
    auto& controller = platform::DocumentController::sharedDocumentController();
    controller.clearRecentDocuments();
    // With no recent documents the recent pane cannot be shown.
    chooser->showChoosePanel();
    chooser->setPanelType(QXTemplateController::RecentPane);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(chooser->panelType(), QXTemplateController::TemplatesPane);
    EXPECT_FALSE(chooser->segmentControl().isEnabledForSegment(QXTemplateController::RecentPane));

    controller.noteNewRecentDocumentURL(path("a/map.zvd"));
    controller.noteNewRecentDocumentURL(path("b/map.zvd"));
    chooser->refreshRecentItems();
    const auto& items = chooser->recentItems();
    ASSERT_EQ(items.size(), 2u);
    std::vector<std::string> shown{items[0].at("imageTitle").stringValue(), items[1].at("imageTitle").stringValue()};
    // The order of the recent items is not relied on. Sorting puts the plain "map" first, being a
    // prefix of the longer title, so one item keeps the bare name and the other gains its folder,
    // whichever of the two that is.
    std::sort(shown.begin(), shown.end());
    EXPECT_TRUE(shown[0] == "map" && (shown[1] == "map \u2014 a" || shown[1] == "map \u2014 b")) << shown[1];
    EXPECT_TRUE(items[0].count("imageRepresentation"));

    chooser->setPanelType(QXTemplateController::RecentPane);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(chooser->segmentControl().isEnabledForSegment(QXTemplateController::RecentPane));
    chooser->recentImageView().setSelectedIndex(0);
    chooser->buttonAction(QXTemplateController::ChooseTag);
    EXPECT_EQ(documents().size(), 1u);
    EXPECT_FALSE(chooser->window()->isVisible());
}
