/*
 * Drives the export commands of a document window from start to finish and checks what they leave
 * behind: files, alerts, stored options and the edited state of the document. Most tests open a
 * window, put a ScriptedExport in place to answer the modal panels, start an export through the
 * window controller, let the main run loop empty itself and then look at the results. The modal
 * responder, the workspace opener and the "QXLastExportFolder" default belong to the whole
 * process, so one script at a time can be in force. The MapPicture test needs no window and calls
 * the picture code directly.
 */
#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "exporting/QXExportRun.h"
#include "exporting/QXMapPreview.h"
#include "htmlexport/QXHTMLExportViewController.h"
#include "importexport/ExportOptions.h"
#include "importexport/QXExportTypes.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Workspace.h"
#include "window/QXExportPanelController.h"
#include "window/QXHTMLExportPane.h"
#include "window/QXPictureExportViewController.h"
#include "window/QXPictureFormatTransformer.h"
#include "window/QXSelectRootPanelController.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::Application;

namespace {

// Answers the panels of an export as a person would: the save panel with a file of the folder, alerts with the
// chosen button; the export sheet itself is left open for the test to drive.
struct ScriptedExport {
    // The answers to the save panel point in here. The destructor body runs before the members go,
    // so the handlers are taken off while this folder still exists.
    testsupport::TemporaryFolder folder;
    // Read at the moment the save panel is answered, so a test sets it after opening the sheet and
    // before the click that brings up the panel. It may hold a subfolder, as in
    // "missing/out.opml".
    std::string fileName = "out";
    int64_t alertAnswer = 1; // the second button of a question
    bool openResult = false; // the answer to "Do you want to open the exported project?"

    // Message and informative text joined by " / ", in the order the alerts came up; the tests
    // compare against this joined form.
    std::vector<std::string> alerts;
    std::vector<std::string> defaultButtons; // each alert's button for Return
    std::vector<std::string> proposedNames;
    std::vector<std::string> proposedFolders;
    // Makes the save panel answer Cancel. The proposed name and folder are still recorded.
    bool cancelSavePanel = false;
    // URLs the program asked to open, in order; they are recorded here and not passed on.
    std::vector<std::string> opened;

    // Both handlers capture this object's address, so it must stay in place while they are set;
    // the destructor takes them off again.
    ScriptedExport() {
        platform::Workspace::shared().setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        Application::shared().setModalResponder([this](platform::Window& window) -> std::optional<int64_t> {
            // The resources folder is not chosen.
            if (dynamic_cast<platform::OpenPanel*>(&window))
                return platform::ModalResponseCancel;
            if (auto* save = dynamic_cast<platform::SavePanel*>(&window)) {
                // Recorded before the cancel check, so a test can look at the proposals without
                // having a file written.
                proposedNames.push_back(save->nameFieldStringValue());
                proposedFolders.push_back(save->directoryURL());
                if (cancelSavePanel)
                    return platform::ModalResponseCancel;
                save->setURL(folder.file(fileName));
                return platform::ModalResponseOK;
            }
            if (auto* alert = platform::Alert::alertOfWindow(window)) {
                alerts.push_back(alert->messageText() + " / " + alert->informativeText());
                const auto& buttons = alert->buttons();
                if (!buttons.empty())
                    defaultButtons.push_back(buttons.front()->title());
                // A button titled by openResult wins over alertAnswer. If the buttons are No and
                // Yes and openResult is false, "No" matches at index 0 and the answer is
                // AlertFirstButtonReturn; with openResult true, "Yes" matches at index 1 and the
                // answer is one higher.
                for (size_t i = 0; i < buttons.size(); ++i)
                    if (buttons[i]->title() == (openResult ? "Yes" : "No"))
                        return platform::AlertFirstButtonReturn + int64_t(i);
                // Reached by alerts with no button of the wanted title. alertAnswer counts from
                // zero, so 0 is the first button and 1 the second.
                return platform::AlertFirstButtonReturn + alertAnswer;
            }
            // No answer for other windows, which include the export sheet: it stays open and the
            // test presses its buttons itself.
            return std::nullopt;
        });
        // The default outlives a single test, so a folder left by an earlier export would change
        // where the first save panel starts.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey("QXLastExportFolder");
    }
    ~ScriptedExport() {
        Application::shared().setModalResponder(nullptr);
        platform::Workspace::shared().setOpener(nullptr);
        platform::UserDefaults::standardUserDefaults().removeObjectForKey("QXLastExportFolder");
    }
};

// Reads the type recorded by the last export. A missing entry gives -99, which cannot be mistaken
// for type 0 or for the -3 that one test stores on purpose.
int64_t lastView(QXDocumentNode& node) {
    auto& set = node.optionsForName("export");
    auto found = set.find(ExportLastViewKey);
    return found == set.end() ? -99 : found->second.integerValue();
}

} // namespace

// Follows one RTF export from the menu item to the written file, then cancels a picture export to
// show how much a cancelled sheet still records.
TEST(ExportSheet, ChoosingATypeAndExportingWritesTheFileAndRemembersTheType) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    auto& node = *controller.documentNode();
    // The menu's RTF item opens the sheet on RTF.
    platform::MenuItem item("RTF...", "export:");
    item.setTag(QXExportTypes::RTF);
    // The item is validated first, as a menu does before it lets an item be chosen; the tag
    // carries the export type to both calls.
    ASSERT_TRUE(controller.validateMenuItem(item));
    ASSERT_TRUE(controller.performAction("export:", &item));
    auto& sheet = controller.exportPanelController();
    ASSERT_TRUE(sheet.isExporting());
    EXPECT_EQ(controller.window()->attachedSheet(), sheet.exportPanel().get());
    EXPECT_EQ(sheet.exportType(), QXExportTypes::RTF);
    // A second entry while the sheet is open does nothing.
    sheet.beginQuickExportSheetForWindowController(controller);
    EXPECT_EQ(sheet.exportType(), QXExportTypes::RTF);

    node.optionsForName("export.rtf")[RTFExportOutputFormatKey] = int64_t(1);
    sheet.toolAction(QXExportTypes::RTF);
    // Set before the click, because the save panel is answered while the click and the run loop
    // are being worked through.
    script.fileName = "welcome.rtf";
    sheet.nextButtonClick();
    // The sheet's closing and the export's last steps may wait for the run loop, so the checks
    // come after it is idle.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(sheet.isExporting());
    ASSERT_TRUE(fs::is_regular_file(script.folder.file("welcome.rtf")));
    ASSERT_FALSE(script.proposedNames.empty());
    // The name offered is the title of the first root branch with the extension of the type, not
    // the name of the document file.
    EXPECT_EQ(script.proposedNames.back(), node.rootBranches().front()->title() + ".rtf");
    EXPECT_EQ(lastView(node), QXExportTypes::RTF);
    ASSERT_FALSE(script.alerts.empty());
    EXPECT_EQ(script.alerts.back(),
              "RTF Export has completed successfully / Do you want to open the exported project?");
    // Opening the written file is a choice: Return answers No, and nothing opens.
    EXPECT_EQ(script.defaultButtons.back(), "No");
    EXPECT_TRUE(script.opened.empty());
    // The constructor removed this key, so the value found here was stored by this export.
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("QXLastExportFolder"),
              script.folder.path().string());
    // The RTF set was given the format it already had: the export changed nothing in the map.
    EXPECT_FALSE(open.document->isDocumentEdited());

    // A cancelled sheet records the type only.
    controller.exportWithType(QXExportTypes::Picture);
    // Fetched again after the new export began, instead of going on with the reference from the
    // first one.
    auto& second = controller.exportPanelController();
    EXPECT_TRUE(second.isExporting());
    EXPECT_EQ(second.exportType(), QXExportTypes::Picture);
    // Gives a file written by mistake a known name, so that its absence can be checked below.
    script.fileName = "never.png";
    second.cancelButtonClick();
    platform::RunLoop::main().runUntilIdle();
    // The type is recorded although nothing was written: RTF from the first export has given way
    // to Picture.
    EXPECT_EQ(lastView(node), QXExportTypes::Picture);
    EXPECT_FALSE(fs::exists(script.folder.file("never.png")));
    EXPECT_FALSE(second.isExporting());
}

// Checks the starting folder of three save panels in a row: one before any export and two after,
// the last of them from an export without the sheet.
TEST(ExportSheet, SavePanelStartsInTheDocumentsFolderThenInTheLastExportFolder) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    const std::string documentFolder = fs::path(open.document->fileURL()).parent_path().string();
    ASSERT_FALSE(documentFolder.empty());
    // No export yet: the picture's save panel starts beside the document, not in the program's current folder.
    controller.exportWithType(QXExportTypes::Picture);
    script.fileName = "map.png";
    controller.exportPanelController().nextButtonClick();
    platform::RunLoop::main().runUntilIdle();
    // A fatal check, since back() on an empty vector is undefined; the count also shows that one
    // click brought up one panel.
    ASSERT_EQ(script.proposedFolders.size(), 1u);
    EXPECT_EQ(script.proposedFolders.back(), documentFolder);
    // Without a written file there would be no last export folder, and the checks that follow
    // would fail for a reason hard to see.
    ASSERT_FALSE(fs::is_empty(script.folder.path())) << "no picture written";
    // Then the sheet and the direct exports both start where the last export went.
    controller.exportWithType(QXExportTypes::Picture);
    script.fileName = "again.png";
    controller.exportPanelController().nextButtonClick();
    platform::RunLoop::main().runUntilIdle();
    script.fileName = "outline.opml";
    controller.directExport(QXExportTypes::OPML);
    platform::RunLoop::main().runUntilIdle();
    // Stops the test before the indexing below if one of the panels never came up.
    ASSERT_EQ(script.proposedFolders.size(), 3u);
    EXPECT_EQ(script.proposedFolders[1], script.folder.path().string());
    EXPECT_EQ(script.proposedFolders[2], script.folder.path().string());
}

// Checks first that the picture pane's settings reach both the file and the document, then asks
// the controller for pictures in single formats without the sheet.
TEST(ExportSheet, PictureRunWritesTheFormatOfThePane) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    controller.exportWithType(QXExportTypes::Picture);
    auto& sheet = controller.exportPanelController();
    auto* pane = dynamic_cast<QXPictureExportViewController*>(sheet.pictureViewController());
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->picturePreviewImageView()->image().has_value());
    // A change of format draws one new preview.
    const int previews = pane->previewCount();
    // This changes the pane's own set. The document's "export.picture" set is checked after the
    // run, when it must hold the same 2.
    pane->exportOptions()[kPictureExport_PictureFormat] = int64_t(2);
    pane->updatePicturePreview();
    EXPECT_EQ(pane->previewCount(), previews + 1);
    for (const auto& box : pane->modifiers())
        EXPECT_TRUE(box->isEnabled());
    script.fileName = "map.png";
    sheet.nextButtonClick();
    platform::RunLoop::main().runUntilIdle();
    // Decoding the file proves more than its existence would: the contents must be a picture that
    // can be read.
    auto picture = platform::Image::withContentsOfFile(script.folder.file("map.png"));
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->size().width, 10);
    // The pane's set became the document's picture set.
    EXPECT_EQ(pictureExportOption_Format(controller.documentNode()->optionsForName("export.picture")), 2);

    // PDF from the mind map is vector data; JPEG quality 75 is a compression factor of 0.75.
    auto options = pictureExportOptions();
    options[kPictureExport_PictureFormat] = int64_t(3);
    auto pdf = controller.pictureForExportOptions(options, {-1, -1});
    ASSERT_TRUE(pdf);
    // A PDF file begins with the characters %PDF, so the start of the data is enough to tell the
    // format.
    EXPECT_TRUE(pdf->view().starts_with("%PDF"));
    options[kPictureExport_PictureFormat] = int64_t(1);
    options[kPictureExport_PictureQuality] = 75.0;
    // The given size is an upper bound, so the decoded picture may be narrower than 200 but not
    // wider.
    auto jpeg = controller.pictureForExportOptions(options, {200, 200});
    ASSERT_TRUE(jpeg);
    auto decoded = platform::Image::withData(*jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_LE(decoded->size().width, 200);
    // A format number with no picture format behind it must give an empty result, not some default
    // format.
    options[kPictureExport_PictureFormat] = int64_t(7);
    EXPECT_FALSE(controller.pictureForExportOptions(options, {-1, -1}));
}

// An export with the options as they were leaves the map unedited; one whose options changed is one undoable step.
TEST(ExportSheet, OnlyChangedOptionsMakeAnExportAnEdit) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    // Three types with untouched options. Checking after each run names the type that marked the
    // document as edited, because the failure message prints it.
    for (int32_t type : {QXExportTypes::Word, QXExportTypes::Picture, QXExportTypes::RTF}) {
        controller.exportWithType(type);
        // The type number keeps the three names apart; with one shared name the later files would
        // replace the earlier ones and the count below would not reach 3.
        script.fileName = "plain" + std::to_string(type);
        controller.exportPanelController().nextButtonClick();
        platform::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(open.document->isDocumentEdited()) << type;
        EXPECT_FALSE(open.document->undoManager().canUndo()) << type;
    }
    // Counts the entries of the folder: a default-made directory_iterator is the end of the walk.
    EXPECT_EQ(std::distance(fs::directory_iterator(script.folder.path()), fs::directory_iterator()), 3);

    controller.exportWithType(QXExportTypes::Picture);
    auto& sheet = controller.exportPanelController();
    auto* pane = dynamic_cast<QXPictureExportViewController*>(sheet.pictureViewController());
    ASSERT_TRUE(pane);
    const int64_t format = pictureExportOption_Format(controller.documentNode()->optionsForName("export.picture"));
    // Picks a value sure to differ from the stored one: 2 becomes 1, and anything else becomes 2.
    // Writing the same value again would leave nothing to undo.
    pane->exportOptions()[kPictureExport_PictureFormat] = int64_t(format == 2 ? 1 : 2);
    script.fileName = "changed";
    sheet.nextButtonClick();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(open.document->isDocumentEdited());
    ASSERT_TRUE(open.document->undoManager().canUndo());
    // One undo must bring back the old format and also clear the edited mark, which shows that the
    // export made a single step.
    open.document->undoManager().undo();
    EXPECT_EQ(pictureExportOption_Format(controller.documentNode()->optionsForName("export.picture")), format);
    EXPECT_FALSE(open.document->isDocumentEdited());
    open.document->undoManager().redo();
    EXPECT_NE(pictureExportOption_Format(controller.documentNode()->optionsForName("export.picture")), format);
}

// Opens the picture sheet under three layouts and checks the map options it leaves for the other
// export types as well as the state of its own boxes.
TEST(ExportSheet, OutlineAndGanttLayoutsTurnMapPicturesOff) {
    windowtest::OpenWindow open("examples/project.zvd");
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    auto& node = *controller.documentNode();
    // The mind map comes last on purpose: the RTF option and the boxes were turned off by the two
    // layouts before it and must come back on.
    for (int layout : {int(QXLayoutOutline), int(QXLayoutGantt), int(QXLayoutMindMap)}) {
        controller.setDocumentLayout(layout);
        controller.exportWithType(QXExportTypes::Picture);
        auto& sheet = controller.exportPanelController();
        const bool noMap = layout != QXLayoutMindMap;
        EXPECT_EQ(exportOptionBool(node.optionsForName("export.rtf"), kRTFExport_ExportMapView), !noMap) << layout;
        // Stays off in all three layouts, the mind map included, unlike the RTF option above.
        EXPECT_FALSE(exportOptionBool(node.optionsForName("export.powerpoint"), kPowerPointExport_ExportMapView));
        auto* pane = dynamic_cast<QXPictureExportViewController*>(sheet.pictureViewController());
        ASSERT_TRUE(pane);
        EXPECT_EQ(pane->allowModificators(), !noMap) << layout;
        for (const auto& box : pane->modifiers())
            EXPECT_EQ(box->isEnabled(), !noMap) << layout;
        // The sheet must be gone before the next pass, since an export started while one is open
        // leaves the old sheet in place.
        sheet.cancelButtonClick();
        platform::RunLoop::main().runUntilIdle();
    }
}

// Covers how quick export turns the stored type into one it can use, and how the extension typed
// in the save panel then overrides that type.
TEST(ExportSheet, QuickExportStartsOnTheLastAllowedTypeAndFollowsTheExtension) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    auto& node = *controller.documentNode();
    // The case of 7 below rests on this: with time scale type 6 that type would be allowed and
    // would not be passed over.
    ASSERT_NE(node.timeScaleType(), 6);
    // Stored type and the type expected from it. 12 is too high and comes down to 9, -3 is too low
    // and comes up to 0, 7 is not allowed in this document and moves on to 8, and 5 is kept.
    const std::pair<int64_t, int32_t> cases[] = {{12, 9}, {-3, 0}, {7, 8}, {5, 5}};
    // Cancelling lets each case choose its starting type without writing a file.
    script.cancelSavePanel = true;
    for (const auto& [stored, expected] : cases) {
        node.optionsForName("export")[ExportLastViewKey] = stored;
        controller.quickExport();
        EXPECT_EQ(controller.exportPanelController().exportType(), expected) << stored;
        // Quick export works without the sheet, so nothing is left open when the call returns.
        EXPECT_FALSE(controller.exportPanelController().isExporting());
    }
    // The typed extension picks the type; the file is written by that type's run.
    script.cancelSavePanel = false;
    node.optionsForName("export")[ExportLastViewKey] = int64_t(QXExportTypes::RTF);
    script.fileName = "outline.opml";
    controller.quickExport();
    EXPECT_EQ(controller.exportPanelController().exportType(), QXExportTypes::OPML);
    EXPECT_TRUE(fs::is_regular_file(script.folder.file("outline.opml")));
    // Project XML is offered only in project documents.
    EXPECT_FALSE(QXExportPanelController::isAllowedExportType(7, &controller));
    // The same document changes its answer as soon as its time scale type is 6; no new window is
    // needed.
    node.setTimeScaleType(6);
    EXPECT_TRUE(QXExportPanelController::isAllowedExportType(7, &controller));
}

// The quick export's save panel carries the type pop-up: every allowed type, the current one chosen; a type picked
// there writes that type with its extension, whatever extension the name had.
TEST(ExportSheet, QuickExportTypePopUp) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    controller.documentNode()->optionsForName("export")[ExportLastViewKey] = int64_t(QXExportTypes::RTF);
    std::vector<std::string> titles;
    std::string shown;
    // Takes the place of the script's responder, because this test must work on the panel's
    // choices. The script still supplies the folder, and its destructor removes this handler too.
    Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
        auto* save = dynamic_cast<platform::SavePanel*>(&window);
        if (!save)
            return platform::AlertSecondButtonReturn;
        EXPECT_EQ(save->choices().size(), 1u);
        // The check above reports a failure but goes on, and ASSERT_ cannot be used in a function
        // that returns a value, so front() needs this guard.
        if (save->choices().empty())
            return platform::ModalResponseCancel;
        // Copied before the loop changes the selection, so it holds the type the panel came up
        // with.
        shown = save->choices().front().selected;
        // Each option pairs a value with a title. The value is the type number as text, which is
        // also the form compared with shown below.
        for (const auto& [value, title] : save->choices().front().options) {
            titles.push_back(title);
            if (title == QXExportTypes::title(QXExportTypes::OPML))
                save->setSelectedChoice("type", value);
        }
        // No extension is given, so the ".opml" of the written file must come from the chosen
        // type.
        save->setURL(script.folder.file("plan"));
        return platform::ModalResponseOK;
    });
    controller.quickExport();
    platform::RunLoop::main().runUntilIdle();
    std::vector<std::string> allowed;
    // Built in the order of the type numbers, so the comparison checks the order of the pop-up as
    // well as its contents.
    for (int32_t type = 0; type < QXExportTypes::Count; ++type)
        if (QXExportPanelController::isAllowedExportType(type, &controller))
            allowed.push_back(QXExportTypes::title(type));
    EXPECT_EQ(titles, allowed);
    EXPECT_EQ(shown, std::to_string(QXExportTypes::RTF));
    EXPECT_EQ(controller.exportPanelController().exportType(), QXExportTypes::OPML);
    EXPECT_TRUE(fs::is_regular_file(script.folder.file("plan.opml")));
}

TEST(ExportSheet, WordTemplateAndMissingCustomTemplate) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    auto& node = *controller.documentNode();
    // The capitals are deliberate: the extension of the template must be recognised in either
    // case. A macro template, dotm, gives a macro document, docm.
    node.optionsForName("export.word")[kWordExport_TemplateFile] = std::string("Report.DOTM");
    controller.exportWithType(QXExportTypes::Word);
    auto& sheet = controller.exportPanelController();
    EXPECT_EQ(sheet.fileExtensionForExportType(QXExportTypes::Word), "docm");
    // A custom template that is not there keeps the sheet open with the alert.
    node.optionsForName("export.word")[kWordExport_UseCustomTemplate] = true;
    node.optionsForName("export.word")[kWordExport_CustomTemplateFile] = script.folder.file("none.dotx");
    // The sheet is closed and opened again so that the run below begins with the custom template
    // already in the set.
    sheet.cancelButtonClick();
    platform::RunLoop::main().runUntilIdle();
    controller.exportWithType(QXExportTypes::Word);
    auto& again = controller.exportPanelController();
    // The run loop is not turned before the alert is checked: a missing template is reported
    // within the click, before any Word run is put off.
    again.nextButtonClick();
    ASSERT_FALSE(script.alerts.empty());
    EXPECT_EQ(script.alerts.back(),
              "Word Export / Failed to open Word template file " + script.folder.file("none.dotx"));
    EXPECT_TRUE(again.isExporting());
    EXPECT_EQ(controller.window()->attachedSheet(), again.exportPanel().get());
    // The failed attempt left the sheet attached, so it has to be closed here before the window
    // goes.
    again.cancelButtonClick();
    platform::RunLoop::main().runUntilIdle();
}

// Tests the root chooser by itself first, then the same choice made through the sheet, where it is
// stored in the document and decides the proposed file name.
TEST(ExportSheet, BranchTitleWithLineBreaksAndRootChooser) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    auto& node = *controller.documentNode();
    auto second = std::make_shared<QXBranchNode>();
    node.addRootBranch(second);
    second->setTitle("Two\nlines");
    auto third = std::make_shared<QXBranchNode>();
    node.addRootBranch(third);
    third->setTitle("Third");
    // The document starts with one root branch, so the valid indexes are now 0 to 2 and the 5 used
    // below is out of range.
    ASSERT_EQ(node.rootBranches().size(), 3u);

    QXSelectRootPanelController chooser(&controller);
    EXPECT_EQ(chooser.selectedRootBranchesIndex(), 0);
    EXPECT_EQ(chooser.selectedRootBranch(), node.rootBranches().front());
    // An index with no branch behind it falls back to the first root branch.
    chooser.setSelectedRootBranchesIndexes({5});
    EXPECT_EQ(chooser.selectedRootBranch(), node.rootBranches().front());
    // An empty selection is not kept either; it becomes the first branch, index 0.
    chooser.setSelectedRootBranchesIndexes({});
    EXPECT_EQ(chooser.selectedRootBranchesIndexes(), std::set<uint64_t>{0});
    // With several indexes chosen, the single-branch getter answers with the lowest, here 1.
    chooser.setSelectedRootBranchesIndexes({1, 2});
    EXPECT_EQ(chooser.selectedRootBranch(), second);
    // A branch that is not in the document clears the selection, giving -1 and an empty set,
    // unlike a bad index, which falls back to the first.
    chooser.setSelectedRootBranch(std::make_shared<QXBranchNode>());
    EXPECT_EQ(chooser.selectedRootBranchesIndex(), -1);
    EXPECT_TRUE(chooser.selectedRootBranchesIndexes().empty());

    controller.exportWithType(QXExportTypes::OPML);
    auto& sheet = controller.exportPanelController();
    sheet.setSelectedRootBranchesIndexes({1});
    EXPECT_EQ(sheet.branchToExport(), second.get());
    // The choice is stored by the branch's unique id and at once, before any export has run.
    EXPECT_EQ(exportOptionString(node.optionsForName("export"), kExport_RootBranch), second->uniqueId());
    // Changing the type on the open sheet must keep the branch chosen under OPML; the proposed
    // name below shows that it does.
    sheet.toolAction(QXExportTypes::RTF);
    script.cancelSavePanel = true;
    sheet.nextButtonClick();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_FALSE(script.proposedNames.empty());
    // The line break in "Two\nlines" becomes a space, since a file name should stay on one line.
    // The extension comes without its dot, so the dot is added here.
    EXPECT_EQ(script.proposedNames.back(), "Two lines." + QXExportTypes::fileExtensionForExportType(4, node));
    // The next opening takes the stored branch.
    controller.exportWithType(QXExportTypes::RTF);
    EXPECT_EQ(controller.exportPanelController().branchToExport(), second.get());
    controller.exportPanelController().cancelButtonClick();
    platform::RunLoop::main().runUntilIdle();
}

// Runs the same direct export twice, once into a folder that does not exist and once into one that
// does, and compares what each leaves behind.
TEST(ExportActions, DirectExportsRevealOnlyWrittenFiles) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    auto& node = *controller.documentNode();
    // Clears any stored type, so that -99 after the failure proves that nothing was recorded.
    node.optionsForName("export").erase(ExportLastViewKey);
    // A file that cannot be written is a failure: no reveal, no "lastView".
    script.fileName = "missing/out.opml";
    controller.directExport(QXExportTypes::OPML);
    EXPECT_TRUE(script.opened.empty());
    EXPECT_EQ(lastView(node), -99);
    ASSERT_FALSE(script.alerts.empty());
    // Compares the beginning alone, because the rest of the text may depend on the cause of the
    // failure.
    EXPECT_TRUE(script.alerts.back().starts_with("Failed to create the document")) << script.alerts.back();
    script.fileName = "out.opml";
    controller.directExport(QXExportTypes::OPML);
    EXPECT_TRUE(fs::is_regular_file(script.folder.file("out.opml")));
    // Exactly one entry for the two exports: the failed one opened nothing. The run loop is not
    // turned here, so the work is done by the time directExport returns.
    ASSERT_EQ(script.opened.size(), 1u);
    // A direct export shows the folder of the file, not the file itself.
    EXPECT_EQ(script.opened.front(), "file://" + script.folder.path().string());
    EXPECT_EQ(lastView(node), QXExportTypes::OPML);
    // After an OPML export the Project XML panel starts in its folder.
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("QXLastExportFolder"),
              script.folder.path().string());
}

TEST(ExportActions, NoBranchesNoExport) {
    windowtest::OpenWindow open("");
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    // Loops over a copy, because removeRootBranch changes the list that is being walked.
    for (auto branch : std::vector(controller.documentNode()->rootBranches()))
        controller.documentNode()->removeRootBranch(branch);
    controller.exportWithType(0);
    controller.quickExport();
    // Two equal entries, one for each way of starting an export: both must refuse with the same
    // alert.
    EXPECT_EQ(script.alerts, std::vector<std::string>(2, "Could not export / The document has no branches."));
    EXPECT_FALSE(controller.window()->attachedSheet());
}

// Covers the picture helpers that need no window: the format transformers, the drawing of a map
// with no branches and the fitting of sizes.
TEST(MapPicture, TransformersEmptyMapsAndTheBitmapLimit) {
    const auto* isJPEG = QXPictureFormatTransformer::named("QXIsJPGPictureFormatTransformer");
    const auto* notJPEG = QXPictureFormatTransformer::named("QXIsNotJPGPictureFormatTransformer");
    ASSERT_TRUE(isJPEG && notJPEG);
    // For a real format number the two transformers are opposites, and format 1 is the JPEG one.
    for (int64_t format : {0, 1, 2, 3}) {
        EXPECT_EQ(isJPEG->transformedValue(format), format == 1) << format;
        EXPECT_EQ(notJPEG->transformedValue(format), format != 1) << format;
    }
    // With no value both answer false, so the second is not simply the negation of the first.
    EXPECT_FALSE(isJPEG->transformedValue({}));
    EXPECT_FALSE(notJPEG->transformedValue({}));

    // An empty map draws an empty page.
    auto empty = std::make_shared<QXDocumentNode>();
    auto picture = QXMapPreview::exportPicture(*empty, "mindmap", QXMapPreview::AllIncluded, {-1, -1});
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->size().width, 0);
    EXPECT_FALSE(QXMapPreview::pdfPicture(*empty, "mindmap", 1).empty());

    // A JPEG preview keeps a small map's size; a wide one is fitted.
    EXPECT_EQ(QXMapPreview::fitSize({4096, 1024}, {2048, 2048}), (platform::Size{2048, 512}));
    EXPECT_EQ(QXMapPreview::fitSize({300, 200}, {2048, 2048}), (platform::Size{300, 200}));
}

// Runs the Word, PowerPoint and site exports through the sheet and looks inside the results, so
// that an empty or wrong file does not pass.
TEST(ExportSheet, OfficeAndSiteRunsThroughTheSheet) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    for (int32_t type : {QXExportTypes::Word, QXExportTypes::PowerPoint}) {
        controller.exportWithType(type);
        auto& sheet = controller.exportPanelController();
        script.fileName = type == QXExportTypes::Word ? "report.docx" : "slides.pptx";
        sheet.nextButtonClick();
        // The Word run starts on the next turn of the run loop.
        platform::RunLoop::main().runUntilIdle();
        // Checked before it is dereferenced below; a run that never started would leave no result.
        ASSERT_TRUE(sheet.lastResult()) << type;
        EXPECT_TRUE(sheet.lastResult()->succeeded) << sheet.lastResult()->error.failureReason;
        const platform::Data written = platform::Data::contentsOfFile(script.folder.file(script.fileName));
        // Both formats are ZIP packages, and a ZIP file with entries begins with the letters PK.
        EXPECT_TRUE(written.view().starts_with("PK")) << script.fileName;
    }
    // A site goes into the folder named like the file without its extension; an existing folder is replaced
    // after the question.
    fs::create_directories(script.folder.file("site/old"));
    // Answers the replace question with its first button, unless that alert has a Yes button,
    // which openResult below would pick first.
    script.alertAnswer = 0;
    script.openResult = true;
    controller.exportWithType(QXExportTypes::HTML);
    auto& sheet = controller.exportPanelController();
    script.fileName = "site.html";
    sheet.nextButtonClick();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(sheet.lastResult());
    EXPECT_TRUE(sheet.lastResult()->succeeded) << sheet.lastResult()->error.failureReason;
    EXPECT_TRUE(fs::is_regular_file(script.folder.file("site/index.htm")));
    EXPECT_FALSE(fs::exists(script.folder.file("site/old")));
    ASSERT_GE(script.alerts.size(), 2u);
    // The question comes just before the closing alert, so it is the last but one. The first 48
    // characters hold the question and the space after it; the rest is not compared.
    EXPECT_EQ(script.alerts[script.alerts.size() - 2].substr(0, 48),
              "site already exists. Do you want to replace it? ");
    ASSERT_FALSE(script.opened.empty());
    // For a site the page to open is the index inside the folder, although the name typed was
    // "site.html".
    EXPECT_EQ(script.opened.back(), "file://" + script.folder.file("site/index.htm"));

    // The sheet's site pane is the HTML export's own: the template chosen there writes the site.
    controller.exportWithType(QXExportTypes::HTML);
    auto* pane = dynamic_cast<QXHTMLExportPane*>(controller.exportPanelController().htmlViewController());
    ASSERT_TRUE(pane);
    ASSERT_TRUE(pane->exportView());
    EXPECT_TRUE(pane->sitePane().view()->isDescendantOf(pane->exportView().get()));
    ASSERT_TRUE(pane->sitePane().selectTemplateWithName("Tree"));
    script.fileName = "tree.html";
    controller.exportPanelController().nextButtonClick();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(controller.exportPanelController().lastResult());
    EXPECT_TRUE(controller.exportPanelController().lastResult()->succeeded);
    const platform::Data index = platform::Data::contentsOfFile(script.folder.file("tree/index.htm"));
    // This name appears in the index page when the site is made with the Tree template, so it
    // shows which template was used and not just that a site was written.
    EXPECT_NE(index.view().find("foldertext_treestyle"), std::string::npos);
}

// Another export chosen while the sheet is open, or before its put-off Word run, leaves that sheet and its
// controller as they are; a window closed before the Word run starts takes the run with it.
TEST(ExportSheet, OneSheetAtATimeAndNoRunAfterTheWindowWent) {
    // Declared outside both blocks so that it outlives the windows and can still record alerts
    // after the second one has gone.
    ScriptedExport script;
    {
        windowtest::OpenWindow open;
        ASSERT_TRUE(open.controller);
        auto& controller = *open.controller;
        controller.exportWithType(QXExportTypes::Word);
        auto& sheet = controller.exportPanelController();
        ASSERT_TRUE(sheet.isExporting());
        platform::MenuItem item("Picture...", "export:");
        item.setTag(QXExportTypes::Picture);
        controller.performAction("export:", &item);
        // Compares addresses: the same controller object must still be there, not a new one of the
        // same type.
        EXPECT_EQ(&controller.exportPanelController(), &sheet);
        EXPECT_EQ(sheet.exportType(), QXExportTypes::Word);
        EXPECT_EQ(controller.window()->attachedSheet(), sheet.exportPanel().get());
        sheet.cancelButtonClick();
        platform::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(sheet.isExporting());
        EXPECT_EQ(controller.window()->attachedSheet(), nullptr);
        // The refused picture export must leave no trace, so the recorded type is that of the
        // sheet that was cancelled.
        EXPECT_EQ(lastView(*controller.documentNode()), QXExportTypes::Word);
        // Once it is closed, the next export gets a sheet of its own type.
        controller.performAction("export:", &item);
        EXPECT_EQ(controller.exportPanelController().exportType(), QXExportTypes::Picture);
        EXPECT_EQ(controller.window()->attachedSheet(), controller.exportPanelController().exportPanel().get());
        controller.exportPanelController().cancelButtonClick();
        platform::RunLoop::main().runUntilIdle();

        // The Word run waits for the next turn of the run loop: an export chosen before then leaves it to run.
        controller.exportWithType(QXExportTypes::Word);
        auto& word = controller.exportPanelController();
        script.fileName = "report.docx";
        word.nextButtonClick();
        // The click has returned but the run has not begun, so the sheet still counts as
        // exporting. This is the gap in which the next call tries to get in.
        EXPECT_TRUE(word.isExporting());
        controller.performAction("export:", &item);
        EXPECT_EQ(&controller.exportPanelController(), &word);
        platform::RunLoop::main().runUntilIdle();
        ASSERT_TRUE(word.lastResult());
        EXPECT_TRUE(word.lastResult()->succeeded) << word.lastResult()->error.failureReason;
        EXPECT_TRUE(fs::is_regular_file(script.folder.file("report.docx")));
        EXPECT_FALSE(word.isExporting());
    }
    {
        windowtest::OpenWindow open;
        ASSERT_TRUE(open.controller);
        // Watches the controller without keeping it alive, so the test can tell whether the
        // put-off run still holds on to it.
        std::weak_ptr<QXWindowController> gone = open.controller;
        open.controller->exportWithType(QXExportTypes::Word);
        script.fileName = "late.docx";
        open.controller->exportPanelController().nextButtonClick();
        // The window is closed, the document detached and the test's own references dropped before
        // the run loop turns again, while the Word run is still waiting. Turning the loop earlier
        // would let the run finish and the test would prove nothing.
        open.controller->window()->close();
        open.controller->setQXDocument(nullptr);
        open.controller.reset();
        open.document.reset();
        // Counted before the loop turns, so neither a success nor a failure alert may come from
        // the abandoned run.
        const size_t alerts = script.alerts.size();
        platform::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(gone.expired());
        EXPECT_FALSE(fs::exists(script.folder.file("late.docx")));
        EXPECT_EQ(script.alerts.size(), alerts);
    }
}

// The HTML pane's thumbnails of templates: choosing one makes it the template of the site written.
TEST(ExportSheet, TheTemplateRowChoosesTheSiteTemplate) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    ScriptedExport script;
    auto& controller = *open.controller;
    controller.exportWithType(QXExportTypes::HTML);
    auto& sheet = controller.exportPanelController();
    auto* pane = dynamic_cast<QXHTMLExportPane*>(sheet.htmlViewController());
    ASSERT_TRUE(pane && pane->templateGrid());
    auto* grid = pane->templateGrid();
    const auto& shown = pane->sitePane().currentTemplates();
    // The grid and the template list must match one to one, because the index found in the list is
    // used to select in the grid.
    ASSERT_EQ(grid->numberOfItems(), shown.size());
    // Stays -1 if no template is named "Tree", which the check after the loop catches before the
    // value is converted to an unsigned index.
    int64_t tree = -1;
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(grid->titleForIndex(i), shown[i].readableTemplateName);
        if (shown[i].templateName == "Tree")
            tree = int64_t(i);
    }
    ASSERT_GE(tree, 0);
    grid->selectItemAtIndex(size_t(tree));
    // Selecting from code is followed by sending the action by hand, so that the grid's target
    // hears of the choice as it would after a click.
    grid->sendActionTo(grid->action(), grid->target());
    EXPECT_EQ(pane->sitePane().selectedTemplateIndex(), tree);
    script.fileName = "tree.html";
    sheet.nextButtonClick();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(sheet.lastResult());
    EXPECT_TRUE(sheet.lastResult()->succeeded) << sheet.lastResult()->error.failureReason;
    const platform::Data index = platform::Data::contentsOfFile(script.folder.file("tree/index.htm"));
    // The same mark of the Tree template as in the site test above, reached here through the
    // thumbnail instead of the template's name.
    EXPECT_NE(index.view().find("foldertext_treestyle"), std::string::npos);
}
