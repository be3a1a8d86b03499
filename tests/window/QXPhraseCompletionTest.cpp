/*
 * Tests phrase completion while a branch title is being typed in the mind map. Keys go through the
 * application to the map view, whose title tool opens a text view; after a pause that view holds
 * the typed letters plus the selected rest of a phrase. One test takes the offer with Return, the
 * other drops it with Escape and types on.
 */
#include "window/WindowTestSupport.h"
#include "window/PhraseSuggestions.h"

#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "support/TestSupport.h"
#include "views/QXBranchTitleTool.h"
#include "views/QXMindMapView.h"
#include "window/QXSuggestionController.h"
#include "window/QXSuggestionSource.h"
#include "window/QXXMLSuggesionSource.h"

#include <fstream>

using windowtest::OpenWindow;
namespace keycode = platform::keycode;

namespace {

// A map window with suggestions on and one XML source of phrases.
struct CompletionWindow {
    // Declared before the window, so it is constructed first and destroyed last: the phrases are
    // in place for the window's whole life.
    windowtest::PhraseSuggestions phrases;
    OpenWindow open;
    QXWindowController& controller = *open.controller;
    QXMindMapView* view = nullptr;

    CompletionWindow() {
        controller.setDocumentLayout(QXLayoutMindMap);
        platform::RunLoop::main().runUntilIdle();
        auto* scroll = dynamic_cast<platform::ScrollView*>(controller.documentView().get());
        // Stays null when the layout's view is not a map inside a scroll view, which is why the
        // tests assert it before typing.
        view = scroll ? dynamic_cast<QXMindMapView*>(scroll->documentView()) : nullptr;
        if (view)
            controller.window()->makeFirstResponder(view);
    }
    void key(const std::string& characters, uint16_t code) {
        platform::Application::shared().sendEvent(platform::Event::keyEvent(
            platform::EventType::KeyDown, {}, 0, 0, controller.window().get(), characters, characters, false, code));
        platform::RunLoop::main().runUntilIdle();
    }
    // Looked up anew on each call, since the current tool changes as an edit starts and ends; null
    // when it is not the title tool.
    platform::TextView* editor() {
        auto* tool = dynamic_cast<QXBranchTitleTool*>(QXToolManager::sharedManager().currentTool());
        return tool ? tool->textView() : nullptr;
    }
};

} // namespace

TEST(QXPhraseCompletionTest, AFinishedPauseOffersThePhraseAndReturnTakesIt) {
    CompletionWindow window;
    ASSERT_TRUE(window.view);
    auto child = window.controller.documentNode()->rootBranches().front()->branches().front();
    window.controller.setSelection(QXSelection::selectionWithNode(child));
    platform::RunLoop::main().runUntilIdle();
    window.key("p", keycode::P);
    window.key("l", keycode::L);
    window.key("a", keycode::A);
    ASSERT_TRUE(window.editor());
    // Draining the loop is not enough here, because the offer waits for a pause in the typing.
    platform::RunLoop::main().runFor(0.7);
    EXPECT_EQ(window.editor()->string(), "Plan the week");
    // Three letters were typed and the phrase has 13 characters, so the selection starts at 3 and
    // covers the other 10.
    EXPECT_EQ(window.editor()->selectedRange(), (platform::Range{3, 10})) << "the added part is selected";
    window.key("\r", keycode::Return);
    EXPECT_EQ(child->title(), "Plan the week");
}

TEST(QXPhraseCompletionTest, EscapeDropsTheOfferAndLeavesPhraseModeForTheEdit) {
    CompletionWindow window;
    ASSERT_TRUE(window.view);
    auto child = window.controller.documentNode()->rootBranches().front()->branches().front();
    window.controller.setSelection(QXSelection::selectionWithNode(child));
    platform::RunLoop::main().runUntilIdle();
    window.key("p", keycode::P);
    window.key("l", keycode::L);
    platform::RunLoop::main().runFor(0.7);
    ASSERT_TRUE(window.editor());
    EXPECT_EQ(window.editor()->string(), "Plan the week");
    window.key("\x1b", keycode::Escape);
    ASSERT_TRUE(window.editor()) << "Escape on the offer keeps the edit";
    // The letters come back as typed, with the small p and not the phrase's capital.
    EXPECT_EQ(window.editor()->string(), "pl");
    window.key("a", keycode::A);
    // The same pause that brought the offer above, so its absence is not a matter of time.
    platform::RunLoop::main().runFor(0.7);
    EXPECT_EQ(window.editor()->string(), "pla") << "no phrase is offered any more";
    window.key("\r", keycode::Return);
    EXPECT_EQ(child->title(), "pla");
}
