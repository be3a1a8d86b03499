// Capture into a real document window (headless): the kinds of target a selection allows, what Done inserts
// for each kind with its bibliography source and citation, the one-edit-at-a-time rule, and sound notes
// recorded from a generated tone and attached to the selected branch.
#include "WindowTestSupport.h"

#include "support/TestSupport.h"

#include "media/QXCaptureController.h"
#include "media/QXCaptureCoordinator.h"
#include "media/QXCaptureEditor.h"
#include "media/QXCaptureMetaEditor.h"
#include "media/QXScreenshotController.h"
#include "media/QXSoundNoteController.h"
#include "model/QXBibliographySourceNode.h"
#include "model/QXBranchNode.h"
#include "model/QXCitationNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "platform/graphics/Graphics.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioCapture.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using platform::PropertyValue;

// Answers every alert with its first button and keeps its message.
struct Alerts {
    std::vector<std::string> messages;
    Alerts() {
        platform::Application::shared().setModalResponder([this](platform::Window& window) -> std::optional<int64_t> {
            if (auto* alert = platform::Alert::alertOfWindow(window))
                messages.push_back(alert->messageText());
            return platform::AlertFirstButtonReturn;
        });
    }
    ~Alerts() { platform::Application::shared().setModalResponder(nullptr); }
};

struct CaptureWindowTest : ::testing::Test {
    testsupport::TemporaryFolder folder;
    testsupport::ScopedEnvironment data{"XDG_DATA_HOME", folder.file("data")};
    windowtest::OpenWindow open;
    std::shared_ptr<QXCaptureController> capture = std::make_shared<QXCaptureController>();
    std::shared_ptr<QXBranchNode> root;

    void SetUp() override {
        ASSERT_TRUE(open.document);
        platform::DocumentController::sharedDocumentController().addDocument(open.document);
        root = node().rootBranches().front();
        selectRoot();
        capture->setCurrentController(open.controller.get());
    }
    void TearDown() override {
        if (capture->isEditorActive())
            capture->closeEditor();
        platform::DocumentController::sharedDocumentController().removeDocument(open.document.get());
    }
    QXDocumentNode& node() { return *open.document->documentNode(); }
    void selectRoot() { open.controller->setSelection(QXSelection::selectionWithNode(root)); }

    static platform::Image picture() {
        return platform::Image::withSize({20, 10}, false, [](const platform::Rect& rect) {
            platform::Graphics::current()->setFillColor(platform::Color::rgb(0, 0, 1));
            platform::Graphics::current()->fillRect(rect);
        });
    }
    // A text capture from a pasteboard with a plain string and, when given, a link.
    bool captureText(const std::string& text, const std::string& url = {}) {
        auto pasteboard = platform::Pasteboard::pasteboardWithUniqueName();
        std::vector<std::string> types = {platform::PasteboardTypeString};
        if (!url.empty())
            types.push_back(platform::PasteboardTypeURL);
        pasteboard->declareTypes(types, nullptr);
        pasteboard->setStringForType(text, platform::PasteboardTypeString);
        if (!url.empty())
            pasteboard->setStringForType(url, platform::PasteboardTypeURL);
        return capture->captureTextFromPasteboard(*pasteboard);
    }
    void done(int kind) {
        capture->captureCoordinator().setSelectedTargetType(kind);
        auto& editor = capture->captureEditor();
        ASSERT_TRUE(editor.doneButton().isEnabled());
        editor.buttonAction(&editor.doneButton());
        platform::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(capture->isEditorActive());
    }
    std::shared_ptr<QXBibliographySourceNode> citedSource(const QXNode& owner) {
        auto citations = node().citationsForOwner(owner.uniqueId());
        if (citations.size() != 1)
            return nullptr;
        return node().bibliographySourceForCitation(citations.front().get());
    }
    static std::string text(const QXBibliographySourceNode& source, const std::string& name) {
        const auto* value = source.attribute(name);
        return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : "<none>";
    }
};

TEST_F(CaptureWindowTest, AllowedKindsFollowTheSelectionAndTheSource) {
    struct Case {
        bool branch;
        int type;
        std::vector<int> kinds;
        std::optional<std::string> group;
    };
    const Case cases[] = {
        {true, 1, {3, 4, 5}, "Branch"}, {true, 2, {0, 1, 2}, "Branch"},   {true, 0, {}, "Branch"},
        {false, 1, {3}, "Document"},    {false, 2, {1}, "Document"},      {false, 0, {}, "Document"},
    };
    for (const Case& test : cases) {
        open.controller->setSelection(test.branch ? QXSelection::selectionWithNode(root)
                                                  : QXSelection::selectionWithNode(open.document->documentNode()));
        EXPECT_EQ(QXCaptureController::allowTargetsForControllerForType(open.controller.get(), test.type), test.kinds)
            << test.branch << " " << test.type;
        EXPECT_EQ(QXCaptureController::titleGroupSelectionForController(open.controller.get()), test.group);
    }
    EXPECT_TRUE(QXCaptureController::allowTargetsForControllerForType(nullptr, 1) == std::vector<int>{3});

    // A kind the new selection no longer allows falls back to the first allowed one on the next reload.
    selectRoot();
    capture->captureImages({{picture(), "Shot"}});
    auto& coordinator = capture->captureCoordinator();
    coordinator.setSelectedTargetType(5);
    coordinator.reload();
    EXPECT_EQ(coordinator.selectedTargetType(), 5);
    open.controller->setSelection(QXSelection::selectionWithNode(open.document->documentNode()));
    coordinator.reload();
    EXPECT_EQ(coordinator.selectedTargetType(), 3);
    EXPECT_EQ(coordinator.rowTexts(coordinator.targetsView()),
              (std::vector<std::string>{"Documents", open.document->displayName(), "Selection - Document",
                                        "Floating Picture"}));
    // The kind is a check box over its row, on; the kinds not listed have none shown.
    EXPECT_EQ(coordinator.kindCheck(3).state(), platform::ControlStateValue::On);
    EXPECT_FALSE(coordinator.kindCheck(3).isHidden());
    EXPECT_TRUE(coordinator.kindCheck(5).isHidden());
}

// Each kind of target through Done, with a title in the metadata: the node made, and a journal-article
// source of that title with a citation owned by the node.
TEST_F(CaptureWindowTest, DoneInsertsEveryKindWithASourceAndACitation) {
    Alerts alerts;
    open.document->setFileURL(folder.file("Map.zvd"));
    for (int kind = 0; kind <= 5; ++kind) {
        SCOPED_TRACE(kind);
        selectRoot();
        size_t notes = root->textnotes().size(), comments = node().comments().size(),
               pictures = node().pictures().size(), attachments = root->attachments().size();
        if (kind <= 2)
            ASSERT_TRUE(captureText("captured words"));
        else
            capture->captureImages({{picture(), ""}});
        ASSERT_TRUE(capture->isEditorActive());
        // The title typed into the metadata strip goes into the source.
        auto& meta = capture->captureEditor().metaEditor();
        meta.titleField().setStringValue("Kind " + std::to_string(kind));
        meta.action(meta.titleField());
        done(kind);

        std::shared_ptr<QXNode> inserted;
        switch (kind) {
        case 0:
            ASSERT_EQ(root->textnotes().size(), notes + 1);
            inserted = root->textnotes().back();
            EXPECT_EQ(root->textnotes().back()->text().string(), "captured words");
            EXPECT_EQ(root->textnotes().back()->title(), "Kind 0");
            break;
        case 1:
            ASSERT_EQ(node().comments().size(), comments + 1);
            inserted = node().comments().back();
            EXPECT_EQ(node().comments().back()->text().string(), "captured words");
            EXPECT_EQ(node().comments().back()->floatingTargetNode(), root.get());
            EXPECT_EQ(alerts.messages.back(), "Text was added as a floating comment.");
            break;
        case 2:
            ASSERT_TRUE(root->comment());
            inserted = root->comment();
            EXPECT_EQ(root->comment()->text().string(), "captured words");
            break;
        case 3:
            ASSERT_EQ(node().pictures().size(), pictures + 1);
            inserted = node().pictures().back();
            EXPECT_EQ(node().pictures().back()->title(), "Kind 3");
            EXPECT_EQ(node().pictures().back()->floatingTargetNode(), root.get());
            break;
        case 4:
            ASSERT_TRUE(root->picture());
            inserted = root->picture();
            break;
        case 5: {
            ASSERT_EQ(root->attachments().size(), attachments + 1);
            auto attachment = root->attachments().back();
            inserted = attachment;
            EXPECT_EQ(attachment->subtype(), QXAttachmentPicture);
            EXPECT_EQ(attachment->title(), "Kind 5.tiff");
            break;
        }
        }
        ASSERT_TRUE(inserted);
        auto source = citedSource(*inserted);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->type(), QXBibliographyTypeJournalArticle);
        EXPECT_EQ(text(*source, "title"), "Kind " + std::to_string(kind));
        EXPECT_EQ(text(*source, "year"), std::to_string(HSDateTime::systemDate().year()));
    }
    // The attached picture is a TIFF file written beside the document.
    EXPECT_TRUE(platform::Image::withContentsOfFile(folder.file("Kind 5.tiff")));
}

// A link on the pasteboard makes an internet-site source; a capture without metadata records none.
TEST_F(CaptureWindowTest, ALinkMakesAnInternetSiteAndNoMetadataNoSource) {
    Alerts alerts;
    ASSERT_TRUE(captureText("from the web", "https://example.org/page"));
    done(2);
    auto source = citedSource(*root->comment());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), QXBibliographyTypeInternetSite);
    EXPECT_EQ(text(*source, "url"), "https://example.org/page");
    EXPECT_EQ(text(*source, "title"), "<none>");

    size_t sources = node().bibliographySources().size();
    capture->captureImages({{picture(), ""}});
    // The edited picture carries no name, so the picture is titled "Image"... unless metadata names it.
    capture->captureCoordinator().selectedResource()->metadata().clear();
    done(3);
    EXPECT_EQ(node().pictures().back()->title(), "Image");
    EXPECT_EQ(node().bibliographySources().size(), sources);
    EXPECT_TRUE(node().citationsForOwner(node().pictures().back()->uniqueId()).empty());
}

// One edit at a time: captures while the editor is open show the busy alert and add nothing, except given
// pictures, which join the open edit.
TEST_F(CaptureWindowTest, OneEditAtATime) {
    Alerts alerts;
    capture->captureImages({{picture(), "First"}, {picture(), ""}, {picture(), ""}});
    ASSERT_TRUE(capture->isEditorActive());
    auto& coordinator = capture->captureCoordinator();
    ASSERT_EQ(coordinator.sources().size(), 3u);
    EXPECT_EQ(coordinator.sources()[0]->metadataString(kMetaKeyTitle), "First");
    EXPECT_EQ(coordinator.sources()[1]->metadataString(kMetaKeyTitle), "Image 1");
    EXPECT_EQ(coordinator.sources()[2]->metadataString(kMetaKeyTitle), "Image 2");

    EXPECT_FALSE(captureText("refused"));
    capture->captureScreenshot();
    capture->captureScreenshotRegion();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(alerts.messages.size(), 3u);
    for (const auto& message : alerts.messages)
        EXPECT_EQ(message, "Capturing is impossible.");
    EXPECT_EQ(coordinator.sources().size(), 3u);
    EXPECT_FALSE(capture->screenshotController().isBusy());

    capture->captureImages({{picture(), "Late"}});
    EXPECT_EQ(coordinator.sources().size(), 4u);
    // Cancel closes the edit and empties the coordinator.
    auto& editor = capture->captureEditor();
    editor.buttonAction(&editor.cancelButton());
    EXPECT_FALSE(capture->isEditorActive());
    EXPECT_TRUE(coordinator.sources().empty());
    EXPECT_EQ(coordinator.selectedTargetType(), -1);
    // A pasteboard with nothing of text: no editor, no message.
    auto empty = platform::Pasteboard::pasteboardWithUniqueName();
    EXPECT_FALSE(capture->captureTextFromPasteboard(*empty));
    EXPECT_EQ(alerts.messages.size(), 3u);
}

// Without an open document there is nowhere to insert: the kind is -1 and Done is disabled.
TEST_F(CaptureWindowTest, NoOpenDocumentDisablesDone) {
    platform::DocumentController::sharedDocumentController().removeDocument(open.document.get());
    capture->captureImages({{picture(), "Shot"}});
    auto& coordinator = capture->captureCoordinator();
    EXPECT_EQ(coordinator.selectedController(), nullptr);
    coordinator.reload();
    EXPECT_EQ(coordinator.selectedTargetType(), -1);
    EXPECT_FALSE(capture->captureEditor().doneButton().isEnabled());
    EXPECT_EQ(coordinator.rowTexts(coordinator.targetsView()), (std::vector<std::string>{"Documents", "Selection - "}));
    platform::DocumentController::sharedDocumentController().addDocument(open.document);
}

// Switching between an image and a text source swaps the panels and keeps the metadata strip; Cancel
// also stores the edited text into the source.
TEST_F(CaptureWindowTest, TheEditorSwapsPanelsBySource) {
    capture->captureImages({{picture(), "Shot"}});
    auto& coordinator = capture->captureCoordinator();
    auto text = std::make_shared<QXCaptureSourceItem>(std::string("words"), kTextFormat);
    coordinator.addSourceResource(text);
    coordinator.addSourceResource(text);
    EXPECT_EQ(coordinator.sources().size(), 2u);
    auto& editor = capture->captureEditor();
    EXPECT_EQ(editor.container().subviews().size(), 2u);
    coordinator.setSelectedResource(text.get());
    EXPECT_EQ(editor.currentEditor(), editor.availableEditors()[1]);
    EXPECT_EQ(editor.container().subviews().size(), 2u);
    coordinator.reload();
    EXPECT_EQ(coordinator.rowTexts(coordinator.sourcesView()), (std::vector<std::string>{"Image", "Image", "Text", "Text"}));
    editor.buttonAction(&editor.cancelButton());
    EXPECT_TRUE(std::holds_alternative<platform::AttributedString>(text->resource()));
    // The sidebar hides and shows; a second hide does nothing.
    editor.hideSidebarWithAnimation(true);
    EXPECT_FALSE(editor.isSidebarVisible());
    EXPECT_EQ(editor.container().frame().origin.x, 0);
    editor.hideSidebarWithAnimation(false);
    EXPECT_FALSE(editor.showSidebar());
    editor.showSidebarWithAnimation(true);
    EXPECT_TRUE(editor.isSidebarVisible());
}

// A sound note: named after the saved document, recorded from a generated tone into a playable file, and
// attached to the selected branch on Done.
TEST_F(CaptureWindowTest, SoundNoteIsRecordedAndAttached) {
    Alerts alerts;
    platform::AudioCapture::setInputDescription("audiotestsrc is-live=true freq=440");
    open.document->setFileURL(folder.file("Plan.zvd"));
    auto recorder = QXSoundNoteController::sharedController();
    platform::UserDefaults::standardUserDefaults().setIntegerForKey(5, "QXAudioNoteType");
    capture->captureSound();
    EXPECT_EQ(recorder->audioType(), 5);
    EXPECT_EQ(recorder->filepath(), folder.file("Plan - AudioNote.wav"));
    EXPECT_TRUE(recorder->window()->isVisible());
    EXPECT_FALSE(recorder->button("doneAction:").isEnabled());
    // With nothing recorded (no microphone) Cancel, and Escape as Cancel, leave the recorder; nothing is attached.
    const size_t before = root->attachments().size();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        ASSERT_TRUE(recorder->button("cancel:").isEnabled());
        if (escape)
            uitest::key(*recorder->window(), platform::keycode::Escape, "\x1b");
        else
            uitest::click(*recorder->window(), uitest::centerOf(recorder->button("cancel:")));
        EXPECT_FALSE(recorder->window()->isVisible());
        EXPECT_EQ(root->attachments().size(), before);
        capture->captureSound();
        ASSERT_TRUE(recorder->window()->isVisible());
    }

    // The length is what was recorded between the two clicks, however long a busy machine makes them.
    const auto started = std::chrono::steady_clock::now();
    recorder->recordAction();
    ASSERT_TRUE(recorder->isRecording()) << (alerts.messages.empty() ? "" : alerts.messages.front());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    recorder->stopAction();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_FALSE(recorder->hasRecorder());
    EXPECT_GT(recorder->finalDuration(), 0.1);
    EXPECT_LE(recorder->finalDuration(), elapsed + 0.05);
    EXPECT_TRUE(recorder->hasRecordedFile());
    EXPECT_TRUE(recorder->button("doneAction:").isEnabled());
    EXPECT_EQ(recorder->stateText(), "ready");
    bool ok = false;
    std::string out = testsupport::commandOutput(
        "python3 -c 'import sys, wave\nw = wave.open(sys.argv[1])\nprint(w.getnchannels(), w.getframerate())' " +
            testsupport::shellQuoted(folder.file("Plan - AudioNote.wav")),
        &ok);
    EXPECT_TRUE(ok) << out;
    EXPECT_EQ(out.substr(0, 8), "2 44100\n");

    // Done without a selected branch keeps the window and the file.
    open.controller->setSelection(QXSelection::selectionWithNode(open.document->documentNode()));
    recorder->doneAction();
    EXPECT_EQ(alerts.messages.back(), "The audio note was not attached.");
    EXPECT_TRUE(recorder->window()->isVisible());

    selectRoot();
    size_t attachments = root->attachments().size();
    recorder->doneAction();
    ASSERT_EQ(root->attachments().size(), attachments + 1);
    EXPECT_EQ(root->attachments().back()->subtype(), QXAttachmentSound);
    EXPECT_EQ(root->attachments().back()->title(), "Plan - AudioNote.wav");
    EXPECT_FALSE(recorder->window()->isVisible());

    // The next note of the same document takes the next free name.
    capture->captureSound();
    EXPECT_EQ(recorder->filepath(), folder.file("Plan - AudioNote-1.wav"));
    // A source that delivers no sound: the failure alert, no recorder and no file.
    platform::AudioCapture::setInputDescription("audiotestsrc num-buffers=0");
    platform::AudioCapture::setStartTimeout(1);
    recorder->recordAction();
    EXPECT_EQ(alerts.messages.back(), "Failed to start recording");
    EXPECT_FALSE(recorder->hasRecorder());
    EXPECT_FALSE(std::filesystem::exists(folder.file("Plan - AudioNote-1.wav")));
    platform::AudioCapture::setInputDescription({});
    platform::AudioCapture::setStartTimeout(5);
    recorder->window()->close();
}

} // namespace
