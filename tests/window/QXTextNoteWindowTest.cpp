#include "window/WindowTestSupport.h"

#include "inspectors/QXTextNoteInspector.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

TEST(QXTextNoteWindowTest, TheNotePaneWritesOnSaveAndEscapeGivesTheKeyboardBackToTheMap) {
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
        auto key = [&](const std::string& characters, uint16_t code) {
            platform::Application::shared().sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, {}, 0, 0,
                                                                                controller.window().get(), characters,
                                                                                characters, false, code));
            platform::RunLoop::main().runUntilIdle();
        };
        key("N", platform::keycode::N);
        key("o", platform::keycode::O);
        ASSERT_EQ(root->textnotes().size(), 1u);
        EXPECT_EQ(root->textnotes()[0]->text().string(), ""); // still in the pane
        controller.documentWillSave(false);
        EXPECT_EQ(root->textnotes()[0]->text().string(), "No");

        key("\x1b", platform::keycode::Escape);
        auto* scroll = dynamic_cast<platform::ScrollView*>(controller.documentView().get());
        ASSERT_TRUE(scroll);
        EXPECT_EQ(controller.window()->firstResponder(), static_cast<platform::Responder*>(scroll->documentView()));
    }
    QXWindowController::setTextNoteEditorMaker(nullptr);
}
