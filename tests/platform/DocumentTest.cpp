#include "UITestSupport.h"
#include "support/TestSupport.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/WindowController.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

// A document of one line of text; "fail" as the text makes saving fail.
class NoteDocument : public Document {
public:
    bool readFromData(const Data& data, const std::string&, Error* error) override {
        if (data.string().find('\0') != std::string::npos) {
            setError(error, Error("Test", 1, "The note is damaged."));
            return false;
        }
        text = data.string();
        return true;
    }
    Data dataOfType(const std::string&, Error* error) override {
        if (text == "fail") {
            setError(error, Error("Test", 2, "The note cannot be written."));
            return {};
        }
        return Data::fromString(text);
    }
    void makeWindowControllers() override {
        addWindowController(std::make_shared<WindowController>(
            std::make_shared<Window>(Rect{0, 0, 200, 100}, Window::Titled | Window::Closable)));
    }
    std::string text;
};

struct DocumentTest : ::testing::Test {
    void SetUp() override {
        auto& controller = DocumentController::sharedDocumentController();
        controller.registerDocumentType("Note", {"note"}, [] { return std::make_shared<NoteDocument>(); });
        controller.clearRecentDocuments();
    }
    void TearDown() override {
        DocumentController::sharedDocumentController().closeAllDocuments();
        DocumentController::sharedDocumentController().clearRecentDocuments();
        uitest::closeAllWindows();
    }
    testsupport::TemporaryFolder folder;
};

TEST_F(DocumentTest, OpensEachFileOnceAndSavesWithoutHarmingTheOldFile) {
    auto& controller = DocumentController::sharedDocumentController();
    std::string path = folder.file("a.note");
    ASSERT_TRUE(Data::fromString("first").writeToFile(path));

    Error error;
    auto document =
        std::dynamic_pointer_cast<NoteDocument>(controller.openDocumentWithContentsOfURL(path, true, &error));
    ASSERT_TRUE(document) << error.description;
    EXPECT_EQ(document->text, "first");
    EXPECT_EQ(document->displayName(), "a.note");
    EXPECT_EQ(controller.openDocumentWithContentsOfURL(folder.file("./a.note"), true), document);
    EXPECT_EQ(controller.documents().size(), 1u);
    EXPECT_EQ(controller.currentDocument(), document);
    EXPECT_EQ(document->windowControllers().front()->window()->title(), "a.note");
    EXPECT_EQ(controller.recentDocumentURLs(), std::vector<std::string>{path});

    document->text = "second";
    document->updateChangeCount(DocumentChangeType::Done);
    EXPECT_TRUE(controller.hasEditedDocuments());
    // The save action reaches the document through the window's responder chain.
    EXPECT_TRUE(Application::shared().sendAction("saveDocument:", nullptr, nullptr));
    EXPECT_EQ(Data::contentsOfFile(path).string(), "second");
    EXPECT_FALSE(document->isDocumentEdited());

    // A failed save reports the error in an alert and leaves the file as it was.
    std::string alerted;
    Application::shared().setModalResponder([&](Window& w) -> std::optional<int64_t> {
        if (Alert* alert = Alert::alertOfWindow(w))
            alerted = alert->messageText();
        return AlertFirstButtonReturn;
    });
    document->text = "fail";
    document->updateChangeCount(DocumentChangeType::Done);
    document->saveDocument();
    EXPECT_EQ(alerted, "The note cannot be written.");
    EXPECT_EQ(Data::contentsOfFile(path).string(), "second");
    EXPECT_TRUE(document->isDocumentEdited());

    document->revertDocumentToSaved();
    EXPECT_EQ(document->text, "second");
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(DocumentTest, UntitledDocumentsAskWhereToSaveAndBadFilesDoNotOpen) {
    auto& controller = DocumentController::sharedDocumentController();
    Error error;
    auto first = controller.openUntitledDocumentAndDisplay(false, &error);
    auto second = controller.openUntitledDocumentAndDisplay(false, &error);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->displayName(), second->displayName());
    EXPECT_EQ(second->displayName().rfind("Untitled", 0), 0u);

    std::string target = folder.file("saved");
    Application::shared().setModalResponder([&](Window& w) -> std::optional<int64_t> {
        if (auto* panel = dynamic_cast<SavePanel*>(&w)) {
            panel->setURL(target);
            return ModalResponseOK;
        }
        return ModalResponseCancel;
    });
    static_cast<NoteDocument&>(*first).text = "untitled";
    first->saveDocument();
    EXPECT_EQ(first->fileURL(), target + ".note"); // the type's extension is added
    EXPECT_EQ(Data::contentsOfFile(target + ".note").string(), "untitled");

    ASSERT_TRUE(Data::fromString(std::string("bad\0bytes", 9)).writeToFile(folder.file("bad.note")));
    EXPECT_FALSE(controller.openDocumentWithContentsOfURL(folder.file("bad.note"), false, &error));
    EXPECT_EQ(error.description, "The note is damaged.");
    EXPECT_FALSE(controller.openDocumentWithContentsOfURL(folder.file("picture.png"), false, &error));
    EXPECT_FALSE(error.description.empty());
    EXPECT_EQ(controller.documents().size(), 2u);
}

} // namespace
