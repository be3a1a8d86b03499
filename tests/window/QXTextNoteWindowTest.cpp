/*
 * Types into the note pane of an open document window and checks when that text reaches the
 * branch's text note and where the keyboard goes afterwards. Typed letters stay in the pane's text
 * view until a save, a close, a layout switch or an export asks for them, so the tests compare the
 * model before and after the request. Each test installs the editor maker before opening a window
 * and clears it once the window's scope has ended. The run loop is drained after opening the pane
 * and after typing, before results are read.
 */
#include "window/WindowTestSupport.h"

#include "inspectors/QXTextNoteInspector.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

#include <functional>
#include <utility>

TEST(QXTextNoteWindowTest, TheNotePaneWritesOnSaveAndEscapeGivesTheKeyboardBackToTheMap) {
    // The maker is set through a static call, not on one window, so it has to be in place before
    // the controller is asked for its editor.
    QXWindowController::setTextNoteEditorMaker(
        [](QXWindowController& controller) { return QXTextNoteInspector::editorForWindow(controller); });
    {
        windowtest::OpenWindow open;
        auto& controller = *open.controller;
        controller.setDocumentLayout(QXLayoutMindMap);
        auto root = controller.documentNode()->rootBranches().front();
        controller.setSelection(QXSelection::selectionWithNode(root));
        controller.performAction("toggleTextEditor:", nullptr);
        platform::RunLoop::main().runUntilIdle();
        auto* text = controller.textNoteEditor().textView();
        ASSERT_TRUE(text);
        ASSERT_TRUE(text->window()) << "the editor is not in the note pane";
        ASSERT_TRUE(controller.window()->makeFirstResponder(text));
        // Keys go through the application as KeyDown events for this window, so they reach the
        // text view as first responder, not by a direct call. Draining the run loop lets deferred
        // work finish before the next check.
        auto key = [&](const std::string& characters, uint16_t code) {
            platform::Application::shared().sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, {}, 0, 0,
                                                                                controller.window().get(), characters,
                                                                                characters, false, code));
            platform::RunLoop::main().runUntilIdle();
        };
        key("N", platform::keycode::N);
        key("o", platform::keycode::O);
        // Typing alone has already given the branch a note, but an empty one: the count is 1 while
        // the letters are still in the text view.
        ASSERT_EQ(root->textnotes().size(), 1u);
        EXPECT_EQ(root->textnotes()[0]->text().string(), ""); // still in the pane
        // The save hook is called by itself, and that is enough to move "No" from the pane into
        // the note.
        controller.documentWillSave(false);
        EXPECT_EQ(root->textnotes()[0]->text().string(), "No");

        key("\x1b", platform::keycode::Escape);
        // The document view is the scroll view, so the responder to compare with is the view
        // inside it.
        auto* scroll = dynamic_cast<platform::ScrollView*>(controller.documentView().get());
        ASSERT_TRUE(scroll);
        EXPECT_EQ(controller.window()->firstResponder(), static_cast<platform::Responder*>(scroll->documentView()));
    }
    QXWindowController::setTextNoteEditorMaker(nullptr);
}

// With the pane shown, switchTextEditor: moves the keyboard between the note's text and the map itself (not the
// scroll view around it, which takes no keys).
TEST(QXTextNoteWindowTest, SwitchingTheTextEditorMovesTheKeyboardBetweenNoteAndMap) {
    QXWindowController::setTextNoteEditorMaker(
        [](QXWindowController& controller) { return QXTextNoteInspector::editorForWindow(controller); });
    {
        windowtest::OpenWindow open;
        auto& controller = *open.controller;
        controller.setDocumentLayout(QXLayoutMindMap);
        controller.setSelection(QXSelection::selectionWithNode(controller.documentNode()->rootBranches().front()));
        controller.performAction("switchTextEditor:", nullptr);
        platform::RunLoop::main().runUntilIdle();
        ASSERT_TRUE(controller.isTextNoteVisible()) << "a hidden pane is shown first";
        auto* text = controller.textNoteEditor().textView();
        auto* scroll = dynamic_cast<platform::ScrollView*>(controller.documentView().get());
        // All three are checked together because the next line reads through the scroll view and
        // the focus checks need a text view that is in a window.
        ASSERT_TRUE(text && text->window() && scroll);
        auto* map = static_cast<platform::Responder*>(scroll->documentView());
        // The keyboard is put in the text by hand to give the switches a known start: the first
        // must go to the map, the second back to the text.
        ASSERT_TRUE(controller.window()->makeFirstResponder(text));
        controller.performAction("switchTextEditor:", nullptr);
        EXPECT_EQ(controller.window()->firstResponder(), map);
        controller.performAction("switchTextEditor:", nullptr);
        EXPECT_EQ(controller.window()->firstResponder(), text);
    }
    QXWindowController::setTextNoteEditorMaker(nullptr);
}

// Text still in the note pane is an edit the moment the document is asked about closing, a layout switch or an
// export: the question comes, and the note holds the text. An export leaves the pane with the keyboard.
TEST(QXTextNoteWindowTest, TextStillInThePaneCountsWhenTheDocumentIsAsked) {
    QXWindowController::setTextNoteEditorMaker(
        [](QXWindowController& controller) { return QXTextNoteInspector::editorForWindow(controller); });
    // The last field is checked when true; false makes no claim about where the keyboard ends up.
    struct Case {
        const char* asked;
        std::function<void(windowtest::OpenWindow&)> ask;
        bool paneKeepsTheKeyboard;
    } cases[] = {
        {"close", [](auto& open) { EXPECT_FALSE(open.document->canCloseDocument()); }, false},
        {"layout switch", [](auto& open) { open.controller->setDocumentLayout(QXLayoutOutline); }, false},
        {"export", [](auto& open) { open.controller->performAction("exportOPML:", nullptr); }, true},
    };
    // Each request gets a window of its own, so no note or edited mark is left from the case
    // before.
    for (const auto& c : cases) {
        windowtest::OpenWindow open;
        auto& controller = *open.controller;
        controller.setDocumentLayout(QXLayoutMindMap);
        auto root = controller.documentNode()->rootBranches().front();
        controller.setSelection(QXSelection::selectionWithNode(root));
        controller.performAction("toggleTextEditor:", nullptr);
        platform::RunLoop::main().runUntilIdle();
        auto* text = controller.textNoteEditor().textView();
        ASSERT_TRUE(text && controller.window()->makeFirstResponder(text));
        for (auto [letter, code] : {std::pair{"H", platform::keycode::H}, std::pair{"i", platform::keycode::I}})
            platform::Application::shared().sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, {}, 0, 0,
                                                                                controller.window().get(), letter,
                                                                                letter, false, code));
        platform::RunLoop::main().runUntilIdle();
        // Typing has not marked the document as edited, so the mark found after the request must
        // come from the request itself.
        ASSERT_FALSE(open.document->isDocumentEdited()) << c.asked;
        // Every question and panel is answered Cancel.
        std::vector<std::string> questions;
        // The responder is installed after the typing, so it answers what the request brings up.
        // It answers other modal windows too, but records the heading of alerts alone.
        platform::Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
            if (auto* alert = platform::Alert::alertOfWindow(window))
                questions.push_back(alert->messageText());
            return platform::AlertSecondButtonReturn;
        });
        c.ask(open);
        // It is removed inside the loop body because it holds a reference to this round's list of
        // questions.
        platform::Application::shared().setModalResponder(nullptr);
        ASSERT_EQ(root->textnotes().size(), 1u) << c.asked;
        EXPECT_EQ(root->textnotes()[0]->text().string(), "Hi") << c.asked;
        EXPECT_TRUE(open.document->isDocumentEdited()) << c.asked;
        // Wrapping the name in a string compares the text and not the pointers. The number of
        // questions is fixed for closing alone.
        if (std::string(c.asked) == "close") {
            EXPECT_EQ(questions.size(), 1u);
        }
        if (c.paneKeepsTheKeyboard) {
            EXPECT_EQ(controller.window()->firstResponder(), text) << c.asked;
        }
    }
    QXWindowController::setTextNoteEditorMaker(nullptr);
}
