// Word suggestions while a title is typed in the outline layout of a window.
#include "window/WindowTestSupport.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "support/TestSupport.h"
#include "views/QXOutlineMapView.h"
#include "views/QXOutlineScrollView.h"
#include "window/QXSuggestionController.h"
#include "window/QXSuggestionSource.h"
#include "window/QXXMLSuggesionSource.h"

#include <fstream>

using windowtest::OpenWindow;
namespace keycode = platform::keycode;

namespace {

// The outline layout of a window with suggestions switched on or off and one source of phrases.
struct OutlineCompletion {
    // Members are destroyed in reverse order, so the folder with the phrases file outlives the
    // window.
    testsupport::TemporaryFolder folder;
    OpenWindow open;
    QXOutlineMapView* outline = nullptr;

    // The window is already open when this body runs, because members are built first. The
    // suggestion settings therefore change under an open window, and the outline layout is entered
    // only after them.
    explicit OutlineCompletion(bool active) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed to the source. Both phrases begin with "pla", so the letters typed in
        // the tests fit either one.
        std::ofstream(folder.path() / "phrases.xml") << "<l><p>plan the week</p><p>plant trees</p></l>";
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.setBoolForKey(active, QXActiveSuggestions);
        defaults.removeObjectForKey(QXSuggestionSources);
        auto& suggestions = QXSuggestionController::sharedInstance();
        suggestions.reload();
        auto source = suggestions.addSourceWithType(QXSuggestionSource::XMLType, 9);
        auto& xml = static_cast<QXXMLSuggesionSource&>(*source);
        xml.setFilepath((folder.path() / "phrases.xml").string());
        xml.setXpath("//p");
        xml.setEnable(true);
        open.controller->setDocumentLayout(QXLayoutOutline);
        platform::RunLoop::main().runUntilIdle();
        // With any other view the cast gives null and outline stays null, which each test asserts
        // against before sending keys.
        if (auto* scroll = dynamic_cast<QXOutlineScrollView*>(open.controller->outlineMapView().get()))
            outline = &scroll->outlineView();
    }
    // The defaults and the suggestion controller are shared by the whole process, so the settings
    // are taken back here for the tests that follow. This body runs while the window is still
    // open.
    ~OutlineCompletion() {
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.removeObjectForKey(QXActiveSuggestions);
        defaults.removeObjectForKey(QXSuggestionSources);
        QXSuggestionController::sharedInstance().reload();
    }
    void key(const std::string& characters, uint16_t code) {
        auto& window = *open.controller->window();
        window.sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, {}, 0, 0, &window, characters,
                                                   characters, false, code));
        // Handles what the key set off, yet returns without waiting for the completion timer,
        // which is why a test can still see it running after a key.
        platform::RunLoop::main().runUntilIdle();
    }
    platform::TextView* editor() {
        return outline && outline->editingField() ? outline->editingField()->currentEditor() : nullptr;
    }
};

} // namespace

TEST(QXOutlineCompletionTest, APauseWhileTypingATitleOffersThePhraseAndReturnTakesIt) {
    OutlineCompletion window(true);
    ASSERT_TRUE(window.outline);
    window.key("", keycode::DownArrow);
    auto* first = window.outline->branchAtRow(0);
    ASSERT_TRUE(first);
    window.key("p", keycode::P);
    window.key("l", keycode::L);
    ASSERT_TRUE(window.editor());
    EXPECT_TRUE(window.outline->isCompletionTimerRunning());
    platform::RunLoop::main().runFor(0.7);
    EXPECT_EQ(window.editor()->string(), "Plan the week");
    // Location 2 and length 11: "Plan the week" has 13 characters, of which the first 2 were
    // typed.
    EXPECT_EQ(window.editor()->selectedRange(), (platform::Range{2, 11})) << "the added part is selected";
    // Typing replaces the offer.
    window.key("a", keycode::A);
    EXPECT_EQ(window.editor()->string(), "Pla");
    // No pause comes before Return, so the timer has no time to offer the phrase again and the
    // short title is kept.
    window.key("\r", keycode::Return);
    EXPECT_EQ(first->title(), "Pla");
    // The next edit is offered the phrase again, and Return takes it.
    window.key("p", keycode::P);
    window.key("l", keycode::L);
    platform::RunLoop::main().runFor(0.7);
    ASSERT_TRUE(window.editor());
    EXPECT_EQ(window.editor()->string(), "Plan the week");
    window.key("\r", keycode::Return);
    EXPECT_FALSE(window.outline->editingField());
    EXPECT_EQ(first->title(), "Plan the week");
}

TEST(QXOutlineCompletionTest, WithSuggestionsOffNothingIsOffered) {
    OutlineCompletion window(false);
    ASSERT_TRUE(window.outline);
    window.key("", keycode::DownArrow);
    window.key("p", keycode::P);
    window.key("l", keycode::L);
    EXPECT_FALSE(window.outline->isCompletionTimerRunning());
    platform::RunLoop::main().runFor(0.7);
    ASSERT_TRUE(window.editor());
    // Lower case as typed: the capital P in the other test comes with the offer.
    EXPECT_EQ(window.editor()->string(), "pl");
    window.key("\x1b", keycode::Escape);
}
