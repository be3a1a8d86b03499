// Editing in the outline layout of a window: word suggestions while a title is typed, pop-up cells.
#include "window/WindowTestSupport.h"
#include "window/PhraseSuggestions.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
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
    // Declared before the window, so this object is built before the window opens and destroyed
    // after it has closed.
    windowtest::PhraseSuggestions phrases;
    OpenWindow open;
    QXOutlineMapView* outline = nullptr;

    explicit OutlineCompletion(bool active) : phrases(active) {
        // The loop runs after the switch and before the view is asked for. If the view is not a
        // QXOutlineScrollView, outline stays null and the tests stop at their first assertion.
        open.controller->setDocumentLayout(QXLayoutOutline);
        platform::RunLoop::main().runUntilIdle();
        if (auto* scroll = dynamic_cast<QXOutlineScrollView*>(open.controller->outlineMapView().get()))
            outline = &scroll->outlineView();
    }
    // The key goes to the window rather than straight to the outline, so it reaches whatever has
    // the focus: the outline for the first letter of a title, the field's editor for the next.
    void key(const std::string& characters, uint16_t code) {
        auto& window = *open.controller->window();
        window.sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, {}, 0, 0, &window, characters,
                                                   characters, false, code));
        platform::RunLoop::main().runUntilIdle();
    }
    // Null whenever no title is being edited, so a test asserts it before reading the text.
    platform::TextView* editor() {
        return outline && outline->editingField() ? outline->editingField()->currentEditor() : nullptr;
    }
};

} // namespace

TEST(QXOutlineEditingWindowTest, APauseWhileTypingATitleOffersThePhraseAndReturnTakesIt) {
    OutlineCompletion window(true);
    ASSERT_TRUE(window.outline);
    window.key("", keycode::DownArrow);
    auto* first = window.outline->branchAtRow(0);
    ASSERT_TRUE(first);
    window.key("p", keycode::P);
    window.key("l", keycode::L);
    ASSERT_TRUE(window.editor());
    EXPECT_TRUE(window.outline->isCompletionTimerRunning());
    // Longer than the completion delay, so the timer has fired before the text is looked at.
    platform::RunLoop::main().runFor(0.7);
    EXPECT_EQ(window.editor()->string(), "Plan the week");
    // The selection starts after the 2 typed letters and covers the other 11 of 13 characters, so
    // the next letter overwrites all of it: "Pl" plus "a" gives "Pla".
    EXPECT_EQ(window.editor()->selectedRange(), (platform::Range{2, 11})) << "the added part is selected";
    // Typing replaces the offer.
    window.key("a", keycode::A);
    EXPECT_EQ(window.editor()->string(), "Pla");
    window.key("\r", keycode::Return);
    EXPECT_EQ(first->title(), "Pla");
    // The next edit is offered the phrase again, and Return takes it.
    window.key("p", keycode::P);
    // The first letter replaced the old title, so the text is "pl" and not "Plapl" when the pause
    // begins.
    window.key("l", keycode::L);
    platform::RunLoop::main().runFor(0.7);
    ASSERT_TRUE(window.editor());
    EXPECT_EQ(window.editor()->string(), "Plan the week");
    window.key("\r", keycode::Return);
    EXPECT_FALSE(window.outline->editingField());
    EXPECT_EQ(first->title(), "Plan the week");
}

TEST(QXOutlineEditingWindowTest, WithSuggestionsOffNothingIsOffered) {
    OutlineCompletion window(false);
    ASSERT_TRUE(window.outline);
    window.key("", keycode::DownArrow);
    window.key("p", keycode::P);
    window.key("l", keycode::L);
    EXPECT_FALSE(window.outline->isCompletionTimerRunning());
    platform::RunLoop::main().runFor(0.7);
    ASSERT_TRUE(window.editor());
    EXPECT_EQ(window.editor()->string(), "pl");
    window.key("\x1b", keycode::Escape);
}

// A click on a priority cell of the outline layout, routed by the window as a person's click is, pops up the
// choices; the choice reaches the branch.
TEST(QXOutlineEditingWindowTest, AClickOnAPriorityCellChoosesFromItsMenu) {
    OpenWindow open;
    auto& controller = *open.controller;
    controller.documentNode()->setTimeScaleType(5);
    controller.setDocumentLayout(QXLayoutOutline);
    platform::RunLoop::main().runUntilIdle();
    auto* scroll = dynamic_cast<QXOutlineScrollView*>(controller.outlineMapView().get());
    ASSERT_TRUE(scroll);
    auto& outline = scroll->outlineView();
    const int64_t column = outline.columnWithIdentifier("priority");
    ASSERT_GE(column, 0);
    auto* first = outline.branchAtRow(0);
    const platform::Rect cell = outline.frameOfCellAtColumnRow(column, 0);
    // A mouse event carries window coordinates, so the middle of the cell is converted from the
    // outline's own; a null view stands for the window.
    const platform::Point point = outline.convertPointToView({cell.midX(), cell.midY()}, nullptr);
    std::vector<std::string> offered;
    // Answers the pop-up in place of a person: it notes the titles on offer and picks with 2,
    // which ends as priority 1000 on the branch of row 0.
    platform::Application::shared().setMenuResponder([&](const platform::Menu& menu) {
        for (const auto& item : menu.itemArray())
            offered.push_back(item->title());
        return int64_t(2);
    });
    auto& window = *controller.window();
    auto& app = platform::Application::shared();
    // The release is queued before the press is sent, because handling the press may track the
    // mouse until the button comes up; with no release waiting, that tracking would have nothing
    // to end it.
    app.postEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseUp, point, 0, 0, &window), false);
    app.sendEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, point, 0, 0, &window));
    platform::RunLoop::main().runUntilIdle();
    // The responder belongs to the shared application and holds a reference to the local list, so
    // it must be gone before this test returns.
    app.setMenuResponder(nullptr);
    EXPECT_EQ(offered, (std::vector<std::string>{"Low", "Normal", "High"}));
    EXPECT_EQ(first->priority(), 1000);
}
