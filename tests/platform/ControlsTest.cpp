/*
 * Exercises the controls with simulated clicks, keys, scrolls and pasteboard actions and checks
 * their state, the actions they send and what they paint. The fixture gives each test a key window
 * whose "act:" handler records the senders, and add() places a view in it and wires a control to
 * that action. Events go through the window or the shared application. For a drag, the later mouse
 * events are queued before the press is sent, because handling the press takes them from the
 * queue. The menu responder, pasteboard, colour panel and notification center are shared by the
 * whole process, so what a test leaves in them can reach the next one.
 */
#include "UITestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SplitView.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TokenField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace platform;
using uitest::centerOf;
using uitest::click;

namespace {

struct ControlsTest : ::testing::Test {
    void SetUp() override {
        window = std::make_shared<Window>(Rect{0, 0, 400, 300}, Window::Titled);
        window->makeKeyAndOrderFront();
        // The window is always in the chain, whichever view is first responder.
        window->setActionHandler("act:", [this](UserInterfaceItem* sender) { senders.push_back(sender); });
    }
    // The responder and the open windows belong to the shared application and would outlive the
    // fixture, while a responder may hold references to a test's local variables.
    void TearDown() override {
        Application::shared().setMenuResponder(nullptr);
        uitest::closeAllWindows();
    }
    // Places a view in the window and returns it with its own type. A control gets the action
    // "act:" in place of one it was created with, so a test that wants another action sets it
    // after this call.
    template <typename T> std::shared_ptr<T> add(std::shared_ptr<T> view, Rect frame) {
        view->setFrame(frame);
        if constexpr (std::is_base_of_v<Control, T>)
            view->setAction("act:");
        window->contentView()->addSubview(view);
        return view;
    }
    std::shared_ptr<Window> window;
    // Plain pointers, kept for counting and comparing; looking into one needs the sender to be
    // still alive.
    std::vector<UserInterfaceItem*> senders;
};

TEST_F(ControlsTest, ButtonStatesCycleByKind) {
    struct Case {
        ButtonType type;
        bool mixed;
        std::vector<ControlStateValue> states; // after each of three clicks
    };
    using S = ControlStateValue;
    // Each button starts Off. With mixed allowed the order is Off, Mixed, On, Off; a radio button
    // clicked while On stays On.
    const Case cases[] = {
        {ButtonType::MomentaryPushIn, false, {S::Off, S::Off, S::Off}},
        {ButtonType::Toggle, false, {S::On, S::Off, S::On}},
        {ButtonType::Switch, false, {S::On, S::Off, S::On}},
        {ButtonType::Switch, true, {S::Mixed, S::On, S::Off}},
        {ButtonType::Radio, false, {S::On, S::On, S::On}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        auto button = add(std::make_shared<Button>(Rect{}, "B"), {10, 10, 100, 24});
        button->setButtonType(c.type);
        button->setAllowsMixedState(c.mixed);
        std::vector<ControlStateValue> seen;
        senders.clear();
        for (int i = 0; i < 3; ++i) {
            click(*window, centerOf(*button));
            seen.push_back(button->state());
        }
        EXPECT_EQ(seen, c.states);
        // A momentary button sends its action too, although its state reads Off after each click.
        EXPECT_EQ(senders.size(), 3u);
        // The next button takes the same place, so this one must not stay there to catch its
        // clicks.
        button->removeFromSuperview();
    }
    // Disabled buttons neither change nor send.
    auto disabled = add(Button::checkboxWithTitle("Off"), {10, 10, 100, 24});
    disabled->setEnabled(false);
    senders.clear();
    click(*window, centerOf(*disabled));
    EXPECT_EQ(disabled->state(), ControlStateValue::Off);
    EXPECT_TRUE(senders.empty());
}

// The first two share "act:" from add() and so form one group. The third sits in the same view,
// but its action differs, and it keeps its state while the others change.
TEST_F(ControlsTest, RadioButtonsOfOneActionExcludeEachOther) {
    auto a = add(Button::radioButtonWithTitle("A"), {10, 10, 80, 20});
    auto b = add(Button::radioButtonWithTitle("B"), {10, 40, 80, 20});
    auto other = add(Button::radioButtonWithTitle("C"), {10, 70, 80, 20});
    other->setAction("other:");
    other->setState(ControlStateValue::On);
    click(*window, centerOf(*a));
    click(*window, centerOf(*b));
    EXPECT_EQ(a->state(), ControlStateValue::Off);
    EXPECT_EQ(b->state(), ControlStateValue::On);
    EXPECT_EQ(other->state(), ControlStateValue::On);
}

// A click on a button leaves the keyboard with the view that has it; with a field being edited the typed value is
// taken before the button acts; Tab still reaches the button.
TEST_F(ControlsTest, AClickedButtonLeavesTheKeyboardWhereItIs) {
    struct Keys : View {
        using View::View;
        bool acceptsFirstResponder() const override { return true; }
    };
    // A plain view rather than a control, so add() gives it no action and it adds nothing to the
    // senders.
    auto map = add(std::make_shared<Keys>(), {200, 10, 150, 150});
    auto button = add(Button::buttonWithTitle("Fit", "act:"), {10, 10, 80, 24});
    auto check = add(Button::checkboxWithTitle("Wrap", "act:"), {10, 40, 80, 20});
    auto field = add(TextField::textFieldWithString("old"), {10, 70, 150, 22});
    window->recalculateKeyViewLoop();
    ASSERT_TRUE(window->makeFirstResponder(map.get()));
    for (const auto& clicked : {std::static_pointer_cast<Button>(button), check}) {
        click(*window, centerOf(*clicked));
        EXPECT_EQ(window->firstResponder(), map.get()) << clicked->title();
    }
    EXPECT_EQ(senders.size(), 2u);

    click(*window, centerOf(*field));
    uitest::type(*window, "typed");
    std::string seen;
    // Replaces the fixture's handler. The field is read at the moment the action runs, which shows
    // that the edit was taken over before the button acted and not merely afterwards.
    window->setActionHandler("act:", [&](UserInterfaceItem*) { seen = field->stringValue(); });
    click(*window, centerOf(*button));
    EXPECT_EQ(seen, "typed");

    ASSERT_TRUE(window->makeFirstResponder(map.get()));
    bool reached = false;
    // The window holds four views that could take the keyboard, so four Tabs are enough for one
    // full round.
    for (int i = 0; i < 4 && !reached; ++i) {
        uitest::key(*window, keycode::Tab, "\t");
        reached = window->firstResponder() == button.get();
    }
    EXPECT_TRUE(reached) << "Tab does not reach the button";
}

TEST_F(ControlsTest, TextFieldEditsThroughItsFieldEditor) {
    auto field = add(TextField::textFieldWithString("old"), {10, 10, 150, 22});
    auto next = add(TextField::textFieldWithString(""), {10, 50, 150, 22});
    window->recalculateKeyViewLoop();
    std::vector<std::string> notes;
    // Collects the name of each notification the field posts during the edit; the first and the
    // last are checked at the end.
    NotificationCenter::defaultCenter().addObserver(this, "", field.get(),
                                                    [&](const Notification& n) { notes.push_back(n.name); });
    click(*window, centerOf(*field));
    ASSERT_EQ(window->firstResponder(), field.get());
    ASSERT_NE(field->currentEditor(), nullptr);
    uitest::type(*window, "new"); // replaces the selected text
    uitest::key(*window, keycode::LeftArrow, "");
    uitest::key(*window, keycode::Delete, "");
    uitest::type(*window, "\xC3\xA9"); // one UTF-8 character sent whole
    EXPECT_EQ(field->stringValue(), "n\xC3\xA9w");
    EXPECT_TRUE(senders.empty());
    uitest::key(*window, keycode::Return, "\r");
    EXPECT_EQ(senders.size(), 1u);
    // Return has already taken the text over, so Escape finds nothing newer to give up. After "zz"
    // it goes back to the text that Return accepted.
    uitest::key(*window, keycode::Escape, "\x1b");
    EXPECT_EQ(field->stringValue(), "n\xC3\xA9w");
    uitest::type(*window, "zz");
    uitest::key(*window, keycode::Escape, "\x1b");
    EXPECT_EQ(field->stringValue(), "n\xC3\xA9w");
    uitest::key(*window, keycode::Tab, "\t");
    EXPECT_EQ(window->firstResponder(), next.get());
    EXPECT_EQ(field->currentEditor(), nullptr);
    // The callback refers to a local vector, so it has to be gone before the test returns.
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(notes.front(), ControlTextDidBeginEditingNotification);
    EXPECT_EQ(notes.back(), ControlTextDidEndEditingNotification);

    // Labels never take the keyboard.
    auto label = add(TextField::labelWithString("Label"), {10, 100, 100, 20});
    EXPECT_FALSE(window->makeFirstResponder(label.get()));
}

TEST(FieldEditorTest, EditsKeepSurrogatePairsWhole) {
    TextView editor;
    editor.setFieldEditor(true);
    editor.setRichText(false);
    editor.setString("a\xF0\x9F\x98\x80"
                     "b"); // a, an emoji (two UTF-16 units), b
    EXPECT_EQ(editor.textStorage().length(), 4u);
    // Positions count UTF-16 units: a is 0, the emoji 1 and 2, b is 3. From the end the caret
    // moves to 3, and one deletion takes both units of the emoji.
    editor.moveLeft();
    editor.deleteBackward();
    EXPECT_EQ(editor.string(), "ab");
    editor.setString("x\xF0\x9F\x98\x80");
    editor.setSelectedRange({2, 0}); // inside the pair: widened to its start
    EXPECT_EQ(editor.selectedRange().location, 1u);
    editor.moveToBeginningOfDocument();
    // Two extending moves select x and then the whole emoji, three units in all.
    editor.moveRight(true);
    editor.moveRight(true);
    EXPECT_EQ(editor.selectedText(), "x\xF0\x9F\x98\x80");
    // Replaces that selection. In a field editor a line break becomes a space, and the control
    // character is dropped.
    editor.insertText("line\nbreak\x01");
    EXPECT_EQ(editor.string(), "line break");
    // Return, Tab and Escape are left to the edited control.
    for (auto [code, characters] :
         {std::pair<uint16_t, const char*>{keycode::Return, "\r"}, {keycode::Tab, "\t"}, {keycode::Escape, "\x1b"}})
        EXPECT_FALSE(editor.handleKeyEvent(
            Event::keyEvent(EventType::KeyDown, {}, 0, 0, nullptr, characters, characters, false, code)));
    EXPECT_EQ(editor.string(), "line break");
}

TEST_F(ControlsTest, FieldsOfAWindowShareOneFieldEditor) {
    auto first = add(TextField::textFieldWithString("one"), {10, 10, 150, 22});
    auto second = add(TextField::textFieldWithString("two"), {10, 50, 150, 22});
    // With false the window only looks its editor up; none exists before the first edit.
    EXPECT_EQ(window->fieldEditor(false, nullptr), nullptr);
    click(*window, centerOf(*first));
    TextView* editor = first->currentEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor, window->fieldEditor(false, first.get()));
    EXPECT_TRUE(editor->isFieldEditor());
    uitest::type(*window, "uno");
    // The click moves the one editor to the second field, so the first field's text has to be
    // stored before the editor is loaded with "two".
    click(*window, centerOf(*second));
    EXPECT_EQ(first->stringValue(), "uno");
    EXPECT_EQ(second->currentEditor(), editor);
    EXPECT_EQ(editor->string(), "two");

    // Ending the edit for another object leaves it; for the field (or any) ends it, keeping the text.
    uitest::type(*window, "dos");
    window->endEditingFor(first.get());
    EXPECT_EQ(window->firstResponder(), second.get());
    // With the edit over, the window itself becomes first responder, not another view.
    window->endEditingFor(nullptr);
    EXPECT_EQ(window->firstResponder(), window.get());
    EXPECT_EQ(second->currentEditor(), nullptr);
    EXPECT_EQ(second->stringValue(), "dos");

    // A delegate may hand out an editor of its own.
    struct OwnEditor : WindowDelegate {
        TextView editor;
        // Remembers for which object the window asked, to show that it names the edited field.
        Responder* askedFor = nullptr;
        TextView* windowWillReturnFieldEditor(Window&, Responder* object) override {
            askedFor = object;
            editor.setFieldEditor(true);
            return &editor;
        }
    } delegate;
    window->setDelegate(&delegate);
    click(*window, centerOf(*first));
    EXPECT_EQ(first->currentEditor(), &delegate.editor);
    EXPECT_EQ(delegate.askedFor, first.get());
    EXPECT_EQ(delegate.editor.string(), "uno");
    // Ends the edit while the delegate is still set, because the editor in use is a member of this
    // local object.
    window->makeFirstResponder(nullptr);
    window->setDelegate(nullptr);

    // An editor laid over the edited object as a view of its own ends as well.
    auto overlay = add(std::make_shared<TextView>(), {10, 100, 150, 40});
    overlay->setFieldEditor(true);
    window->makeFirstResponder(overlay.get());
    window->endEditingFor(nullptr);
    EXPECT_EQ(window->firstResponder(), window.get());
}

TEST_F(ControlsTest, MenuEditingActionsReachTheFieldEditor) {
    auto field = add(TextField::textFieldWithString("one"), {10, 10, 150, 22});
    EXPECT_FALSE(field->respondsToAction("paste:")); // not editing
    click(*window, centerOf(*field));
    auto& app = Application::shared();
    auto& pasteboard = Pasteboard::generalPasteboard();
    pasteboard.declareTypes({PasteboardTypeString}, nullptr);
    pasteboard.setStringForType("two\nlines", PasteboardTypeString);
    // With no target given, the action finds the field editor through the responder chain. The
    // line break in the pasted text becomes a space.
    EXPECT_TRUE(app.sendAction("paste:", nullptr, nullptr)); // replaces the selected text
    EXPECT_EQ(field->stringValue(), "two lines");
    // Letting the run loop go idle between the paste and the typing keeps them apart as two undo
    // steps: the first undo takes back "!", the second the paste.
    RunLoop::main().runUntilIdle();
    uitest::type(*window, "!");
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(app.sendAction("undo:", nullptr, nullptr));
    EXPECT_EQ(field->stringValue(), "two lines");
    EXPECT_TRUE(app.sendAction("undo:", nullptr, nullptr));
    EXPECT_EQ(field->stringValue(), "one");
    EXPECT_TRUE(app.sendAction("selectAll:", nullptr, nullptr));
    // The whole text is selected, so the cut empties the field and leaves "one" on the pasteboard
    // in place of the earlier text.
    EXPECT_TRUE(app.sendAction("cut:", nullptr, nullptr));
    EXPECT_EQ(field->stringValue(), "");
    EXPECT_EQ(pasteboard.stringForType(PasteboardTypeString), "one");
}

TEST_F(ControlsTest, TokenFieldTurnsTypedTextIntoTheDelegatesObjects) {
    struct Resource {
        std::string name;
    };
    using ResourceRef = std::shared_ptr<Resource>;
    // Gives the field its completions, turns text into objects and objects back into text. It owns
    // the list, which grows when a new name is accepted.
    struct Resources : TokenFieldDelegate {
        std::vector<ResourceRef> all{std::make_shared<Resource>(Resource{"Ann"}),
                                     std::make_shared<Resource>(Resource{"Bob"}),
                                     std::make_shared<Resource>(Resource{"Carl"})};
        std::vector<std::string> completionsForSubstring(TokenField&, const std::string& typed, size_t) override {
            std::vector<std::string> found;
            for (const auto& r : all) {
                // Finding the typed text at position 0 makes this a prefix test, and lowering both
                // sides makes it ignore case: "ca" finds Carl.
                if (lowercaseString(r->name).rfind(lowercaseString(typed), 0) == 0)
                    found.push_back(r->name);
            }
            return found;
        }
        // Names start with a capital; others are refused.
        std::any representedObjectForEditingString(TokenField&, const std::string& text) override {
            // A known name gives back the object already in the list, so equal names stand for one
            // object.
            for (const auto& r : all) {
                if (r->name == text)
                    return r;
            }
            // The cast is needed because std::isupper is undefined for negative char values, which
            // bytes outside ASCII can have. An empty std::any refuses the text.
            if (!std::isupper(static_cast<unsigned char>(text[0])))
                return {};
            all.push_back(std::make_shared<Resource>(Resource{text}));
            return all.back();
        }
        std::optional<std::string> displayStringForRepresentedObject(TokenField&, const std::any& token) override {
            // The pointer form of any_cast gives null for a token of another type instead of
            // throwing.
            const auto* r = std::any_cast<ResourceRef>(&token);
            return r ? std::optional((*r)->name) : std::nullopt;
        }
    } resources;
    // Spells the tokens out as "[Ann][Bob]". The any_cast here throws if a token is not one of the
    // delegate's objects, so a plain string left among them fails the test.
    auto names = [](const TokenField& field) {
        std::string out;
        for (const auto& token : field.objectValues())
            out += "[" + std::any_cast<ResourceRef>(token)->name + "]";
        return out;
    };

    auto field = add(std::make_shared<TokenField>(), {10, 10, 300, 24});
    auto next = add(TextField::textFieldWithString(""), {10, 50, 150, 22});
    window->recalculateKeyViewLoop();
    field->setTokenDelegate(&resources);
    // The objects can be shown as text only through the delegate, so it is set first.
    field->setObjectValues({resources.all[0], resources.all[1]});
    EXPECT_EQ(field->stringValue(), "Ann, Bob");
    // Kept to compare the object itself later; a new object of the same name would not be equal to
    // it.
    ResourceRef ann = resources.all[0];

    // Typing, completing with Escape, and the tokenizing character.
    click(*window, centerOf(*field));
    ASSERT_NE(field->currentEditor(), nullptr);
    // The click selects the whole text. End drops the selection, so the typing adds to the names
    // instead of replacing them.
    uitest::key(*window, keycode::End, "");
    uitest::type(*window, ", ca");
    // Escape completes "ca" to Carl, and the comma then closes the token and puts the separator
    // after it.
    uitest::key(*window, keycode::Escape, "\x1b");
    uitest::type(*window, ",");
    EXPECT_EQ(names(*field), "[Ann][Bob][Carl]");
    EXPECT_EQ(field->currentEditor()->string(), "Ann, Bob, Carl, ");
    EXPECT_EQ(std::any_cast<ResourceRef>(field->objectValues()[0]), ann);

    // Ending the edit tokenizes before the end is told; refused and empty pieces are dropped.
    std::string atEnd;
    // Takes down the tokens as they stand while the notification is being delivered, which later
    // checks on the field could not show.
    NotificationCenter::defaultCenter().addObserver(this, ControlTextDidEndEditingNotification, field.get(),
                                                    [&](const Notification&) { atEnd = names(*field); });
    // "dora" is refused for its small letter and the piece between the two commas is empty, so Eve
    // alone is added, as a new object.
    uitest::type(*window, "dora,, Eve");
    uitest::key(*window, keycode::Tab, "\t");
    EXPECT_EQ(window->firstResponder(), next.get());
    EXPECT_EQ(atEnd, "[Ann][Bob][Carl][Eve]");
    EXPECT_EQ(field->stringValue(), "Ann, Bob, Carl, Eve");

    // Reordered text keeps each token's object.
    click(*window, centerOf(*field));
    // The click has selected everything, so this text replaces all four names.
    uitest::type(*window, "Eve, Ann");
    window->endEditingFor(field.get());
    EXPECT_EQ(names(*field), "[Eve][Ann]");
    EXPECT_EQ(std::any_cast<ResourceRef>(field->objectValues()[1]), ann);
    // The observer and the delegate both point to locals of this test, while the window keeps the
    // field until TearDown().
    NotificationCenter::defaultCenter().removeObserver(this);
    field->setTokenDelegate(nullptr);

    // Without a delegate tokens are the strings themselves.
    TokenField plain;
    plain.setObjectValues({std::string("a"), std::string("b")});
    EXPECT_EQ(plain.stringValue(), "a, b");
}

TEST_F(ControlsTest, PopUpButtonChoosesThroughTheScriptedMenu) {
    auto popup = add(std::make_shared<PopUpButton>(), {10, 10, 150, 24});
    // Adding a title that is already there moves it to the end: the second "Medium" takes the
    // place of the first, so "Large" comes to index 1.
    popup->addItemsWithTitles({"Small", "Medium", "Large", "Medium"});
    EXPECT_EQ(popup->itemTitles(), (std::vector<std::string>{"Small", "Large", "Medium"}));
    popup->itemAtIndex(1)->setTag(5);
    EXPECT_EQ(popup->indexOfSelectedItem(), 0);
    Application::shared().setMenuResponder([](const Menu& menu) { return menu.indexOfItemWithTitle("Medium"); });
    click(*window, centerOf(*popup));
    EXPECT_EQ(popup->titleOfSelectedItem(), "Medium");
    EXPECT_EQ(senders.size(), 1u);
    // The answer -1 stands for a menu closed without a choice: the selection stays and no action
    // is sent.
    Application::shared().setMenuResponder([](const Menu&) { return int64_t(-1); });
    click(*window, centerOf(*popup));
    EXPECT_EQ(popup->titleOfSelectedItem(), "Medium");
    EXPECT_EQ(senders.size(), 1u);
    EXPECT_TRUE(popup->selectItemWithTag(5));
    EXPECT_EQ(popup->titleOfSelectedItem(), "Large");
    EXPECT_FALSE(popup->selectItemWithTitle("Huge"));
    // Takes out the selected "Large". "Medium" moves up to index 1 and becomes the selected item.
    popup->removeItemAtIndex(1);
    EXPECT_EQ(popup->titleOfSelectedItem(), "Medium");
    popup->removeAllItems();
    EXPECT_EQ(popup->indexOfSelectedItem(), -1);
    EXPECT_EQ(popup->selectedItem(), nullptr);
}

TEST_F(ControlsTest, ContextMenuOpensTheChosenSubmenuInItsPlace) {
    Menu menu("Context");
    menu.addItemWithTitle("Plain", "act:");
    auto icons = menu.addItemWithTitle("Icons");
    auto submenu = std::make_shared<Menu>("Icons");
    icons->setSubmenu(submenu);
    submenu->addItemWithTitle("Add Icon…", "act:")->setTag(7);
    std::vector<std::string> shown;
    // Called once for each menu that opens. The address tells the outer menu from the submenu: the
    // first answer picks the item that has a submenu, the second picks the item inside it.
    Application::shared().setMenuResponder([&](const Menu& open) {
        shown.push_back(open.title());
        return open.indexOfItemWithTitle(&open == &menu ? "Icons" : "Add Icon…");
    });
    popUpContextMenu(menu, *window, {20, 20});
    EXPECT_EQ(shown, (std::vector<std::string>{"Context", "Icons"}));
    // Opening the submenu sends nothing; the one action comes from the item with tag 7.
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0]->tag(), 7);
}

TEST_F(ControlsTest, SegmentedControlTracksByMode) {
    auto segmented = add(std::make_shared<SegmentedControl>(), {10, 10, 300, 24});
    segmented->setSegmentCount(3);
    // The first segment takes 50 of the 300 points and the other two share the remaining 250, so
    // the second begins at 50 and is 125 wide.
    segmented->setWidthForSegment(50, 0);
    EXPECT_EQ(segmented->rectForSegment(1), (Rect{50, 0, 125, 24}));
    // Segment rectangles are in the control's own coordinates, and converting to a null view gives
    // the window coordinates that a click needs.
    auto clickSegment = [&](int64_t i) {
        Rect r = segmented->convertRectToView(segmented->rectForSegment(i), nullptr);
        click(*window, {r.midX(), r.midY()});
    };
    clickSegment(1);
    clickSegment(2);
    EXPECT_EQ(segmented->selectedSegment(), 2);
    EXPECT_FALSE(segmented->isSelectedForSegment(1));
    // In this mode a click flips its own segment alone: 0 goes on, while 2, still on from before,
    // goes off.
    segmented->setTrackingMode(SegmentSwitchTracking::SelectAny);
    clickSegment(0);
    clickSegment(2);
    EXPECT_TRUE(segmented->isSelectedForSegment(0));
    EXPECT_FALSE(segmented->isSelectedForSegment(2));
    segmented->setEnabledForSegment(false, 1);
    senders.clear();
    clickSegment(1);
    EXPECT_TRUE(senders.empty());
    EXPECT_FALSE(segmented->setSelectedSegment(7));
}

TEST_F(ControlsTest, SliderStepperAndProgressStayInRange) {
    auto slider = add(std::make_shared<Slider>(), {10, 10, 216, 20});
    slider->setMaxValue(100);
    slider->setNumberOfTickMarks(5);
    slider->setAllowsTickMarkValuesOnly(true);
    Rect track = slider->convertRectToView(slider->bounds(), nullptr);
    auto& app = Application::shared();
    // The drag and the release are queued first, because the press sent below does not return
    // until the release is handled. The track starts 8 points in and is 200 long for 0 to 100, so
    // the drag to 120 means 60, which snaps to the tick at 50. The press at 10 means 5 and snaps
    // to 0, the value it already had.
    app.postEvent(
        Event::mouseEvent(EventType::LeftMouseDragged, {track.minX() + 8 + 120, track.midY()}, 0, 0, window.get()));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, {track.maxX() + 50, track.midY()}, 0, 0, window.get()));
    // Makes the slider send its action during the drag, not just once at the end.
    slider->setContinuous(true);
    app.sendEvent(
        Event::mouseEvent(EventType::LeftMouseDown, {track.minX() + 8 + 10, track.midY()}, 0, 0, window.get()));
    EXPECT_EQ(slider->doubleValue(), 100); // dragged past the end
    EXPECT_EQ(senders.size(), 2u);         // 0 (no change), 50, 100: each change sent
    // The ticks are 0, 25, 50, 75 and 100, and 37 is 12 from 25 but 13 from 50.
    slider->setDoubleValue(37);
    EXPECT_EQ(slider->doubleValue(), 25);
    slider->setDoubleValue(std::nan(""));
    EXPECT_EQ(slider->doubleValue(), 0);

    auto stepper = add(std::make_shared<Stepper>(), {300, 10, 19, 28});
    stepper->setMaxValue(2);
    Rect s = stepper->convertRectToView(stepper->bounds(), nullptr);
    // Clicks near the upper edge of the stepper's rectangle step up; the click near minY further
    // down steps down and is held at 0, since wrapping is off by then.
    for (int i = 0; i < 3; ++i)
        click(*window, {s.midX(), s.maxY() - 4});
    EXPECT_EQ(stepper->doubleValue(), 0); // 1, 2, then wrapped
    stepper->setValueWraps(false);
    click(*window, {s.midX(), s.minY() + 4});
    EXPECT_EQ(stepper->doubleValue(), 0);

    ProgressIndicator progress({0, 0, 100, 20});
    progress.setDoubleValue(150);
    // Values outside 0 to 100 are held at the nearer end, whether they are set or reached by a
    // step.
    EXPECT_EQ(progress.doubleValue(), 100);
    progress.incrementBy(-500);
    EXPECT_EQ(progress.doubleValue(), 0);
}

TEST_F(ControlsTest, MatrixRadioModeKeepsOneCellOn) {
    auto prototype = std::make_shared<ButtonCell>("Choice");
    prototype->setButtonType(ButtonType::Radio);
    // The frame is too small on purpose of the cells; sizeToCells() replaces its size once the
    // cell size is known, and the cell frames used for the click depend on that.
    auto matrix = std::make_shared<Matrix>(Rect{10, 10, 10, 10}, MatrixMode::Radio, prototype, 3, 1);
    matrix->setCellSize({100, 20});
    matrix->sizeToCells();
    matrix->setAction("act:");
    for (int i = 0; i < 3; ++i)
        matrix->cellAtRowColumn(i, 0)->setTag(10 + i);
    window->contentView()->addSubview(matrix);
    // Radio mode starts with the first cell selected, without a click.
    EXPECT_EQ(matrix->selectedRow(), 0);
    Rect third = matrix->convertRectToView(matrix->cellFrameAtRowColumn(2, 0), nullptr);
    click(*window, {third.midX(), third.midY()});
    EXPECT_EQ(matrix->selectedRow(), 2);
    EXPECT_EQ(matrix->selectedCell()->tag(), 12);
    int on = 0;
    for (auto& cell : matrix->cells())
        on += cell->state() == ControlStateValue::On;
    EXPECT_EQ(on, 1);
    EXPECT_EQ(senders.size(), 1u);
    matrix->deselectAllCells(); // radio without empty selection: no change
    EXPECT_EQ(matrix->selectedRow(), 2);
    EXPECT_TRUE(matrix->selectCellWithTag(10));
    EXPECT_EQ(matrix->selectedRow(), 0);
}

TEST_F(ControlsTest, ScrollViewScrollsToShowRects) {
    auto scroll = add(std::make_shared<ScrollView>(), {0, 0, 200, 100});
    scroll->setHasVerticalScroller(true);
    auto document = std::make_shared<View>(Rect{0, 0, 185, 1000});
    document->setFlipped(true);
    scroll->setDocumentView(document);
    EXPECT_EQ(scroll->documentVisibleRect(), (Rect{0, 0, 185, 100}));
    // Scrolls no further than needed: the bottom of the rectangle, 510, comes to the lower edge of
    // the 100-point view, which gives an offset of 410. The view then shows 410 to 510, so the
    // next rectangle, 450 to 460, moves nothing.
    EXPECT_TRUE(document->scrollRectToVisible({0, 500, 10, 10}));
    EXPECT_EQ(scroll->documentVisibleRect(), (Rect{0, 410, 185, 100}));
    EXPECT_FALSE(document->scrollRectToVisible({0, 450, 10, 10})); // already shown
    Application::shared().sendEvent(Event::scrollEvent(uitest::centerOf(*scroll), 0, -1000, 0, window.get()));
    EXPECT_EQ(scroll->documentVisibleRect(), (Rect{0, 900, 185, 100})); // stops at the end
    EXPECT_FALSE(scroll->verticalKnobRect().isEmpty());
    // The document is now shorter than the view, so the offset of 900 returns to 0 and the visible
    // part ends with the document at 50.
    document->setFrameSize({185, 50});
    EXPECT_EQ(scroll->documentVisibleRect(), (Rect{0, 0, 185, 50}));
}

// A wheel scroll in a plain scroll view moves the pixels it shows and paints only the strip that comes into view and
// the scroller; the picture is the one a full paint gives.
TEST_F(ControlsTest, AScrollPaintsOnlyWhatComesIntoView) {
    // Rows of 10 points in seven greys, a pattern that repeats after 70 points. None of the
    // scrolled distances is a multiple of 70, so pixels moved wrongly or not at all show up in the
    // comparison. Rows outside the dirty rectangle are not drawn.
    struct Stripes : View {
        using View::View;
        bool isFlipped() const override { return true; }
        void drawRect(const Rect& dirty) override {
            for (int row = int(dirty.minY()) / 10; row * 10 < dirty.maxY(); ++row) {
                Color::gray((row % 7) / 7.0).setFill();
                BezierPath::fillRect({0, row * 10.0, bounds().width(), 10});
            }
        }
    };
    // A wheel line counts as 10 points, so -3 scrolls down by 30. Precise deltas are points
    // themselves: three events of -4 give 12, and 300 of -0.1 give 30.
    struct Case {
        const char* name;
        double delta;
        bool precise;
        int events;
        double scrolled;
    } cases[] = {
        {"wheel lines", -3, false, 1, 30},
        {"wheel lines upwards", 2, false, 1, -20},
        {"touchpad points", -4, true, 3, 12},
        {"touchpad fractions", -0.1, true, 300, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scroll = add(std::make_shared<ScrollView>(), {0, 0, 200, 100});
        scroll->setHasVerticalScroller(true);
        scroll->setDocumentView(std::make_shared<Stripes>(Rect{0, 0, 185, 1000}));
        scroll->contentView().scrollToPoint({0, 500});
        // Paints what is still pending from the setup, so that the rectangles read below come from
        // the scroll alone.
        RunLoop::main().runUntilIdle();
        const Rect clip = scroll->convertRectToView(scroll->contentView().frame(), nullptr);

        for (int i = 0; i < c.events; ++i)
            Application::shared().sendEvent(
                Event::scrollEvent(uitest::centerOf(*scroll), 0, c.delta, 0, window.get(), c.precise));
        EXPECT_EQ(scroll->documentVisibleRect().minY(), 500 + c.scrolled);
        RunLoop::main().runUntilIdle();
        double paintedInClip = 0;
        // Adds up the painted area inside the clip. For a scroll of 30 points the limit is 185 *
        // 30 = 5550 of the clip's 18500 square points; painted parts outside it, such as the
        // scroller, do not count.
        for (const Rect& r : window->lastPaintedRects())
            paintedInClip += r.intersection(clip).width() * r.intersection(clip).height();
        EXPECT_LE(paintedInClip, clip.width() * std::abs(c.scrolled));

        const auto& bitmap = *window->backingBitmap();
        // A copy, since display() below paints the window afresh and its result is what the
        // scrolled picture is compared with.
        const std::vector<uint8_t> scrolled(bitmap.bitmapData(),
                                            bitmap.bitmapData() + bitmap.bytesPerRow() * bitmap.pixelsHigh());
        window->display();
        EXPECT_TRUE(std::equal(scrolled.begin(), scrolled.end(), window->backingBitmap()->bitmapData()));
        scroll->removeFromSuperview();
    }
}

// Fractions of a point from a touchpad move the view by whole pixels and add up exactly to where the user scrolled;
// what an edge stops is not kept for later.
TEST_F(ControlsTest, FractionalScrollsAddUpWithoutDrift) {
    struct Run {
        double delta; // as the event gives it: negative scrolls down
        int events;
    };
    // The last two rows run into an edge. From 500, 200 events of -2.5 would reach 1000 but stop
    // at 900, and two of 0.5 lead back to 899; if the lost 100 points were kept, the view would
    // not move at once. At the top the same gives 0 and then 1.
    struct Case {
        const char* name;
        std::vector<Run> runs;
        double offset;
    } cases[] = {
        {"down and back", {{-0.3, 10}, {0.3, 10}}, 500},
        {"a thousand tenths", {{-0.1, 1000}}, 600},
        {"sevenths", {{-1.0 / 7, 700}}, 600},
        {"past the end, then back a point", {{-2.5, 200}, {0.5, 2}}, 899},
        {"past the top, then down a point", {{2.5, 250}, {-0.5, 2}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scroll = add(std::make_shared<ScrollView>(), {0, 0, 200, 100});
        scroll->setHasVerticalScroller(true);
        auto document = std::make_shared<View>(Rect{0, 0, 185, 1000});
        document->setFlipped(true);
        scroll->setDocumentView(document);
        scroll->contentView().scrollToPoint({0, 500});
        for (const Run& run : c.runs)
            for (int i = 0; i < run.events; ++i) {
                Application::shared().sendEvent(
                    Event::scrollEvent(uitest::centerOf(*scroll), 0, run.delta, 0, window.get(), true));
                const double offset = scroll->documentVisibleRect().minY();
                // Checked after each event, not just at the end, and as an ASSERT so that the
                // first fractional offset stops the test instead of being reported for hundreds of
                // events.
                ASSERT_EQ(offset, std::round(offset)) << "event " << i;
            }
        EXPECT_EQ(scroll->documentVisibleRect().minY(), c.offset);
        scroll->removeFromSuperview();
    }
}

TEST_F(ControlsTest, SplitViewDividerDragsWithinTheDelegatesBounds) {
    struct Limits : SplitViewDelegate {
        double constrainMinCoordinate(SplitView&, double, int64_t) override { return 50; }
        double constrainMaxCoordinate(SplitView&, double, int64_t) override { return 150; }
    } limits;
    // Two panes of 100 and a divider of 9 points fill the 209 exactly, so the divider covers 100
    // to 109 and the press at 104 hits it.
    auto split = add(std::make_shared<SplitView>(), {0, 0, 209, 100});
    split->setVertical(true);
    split->addSubview(std::make_shared<View>(Rect{0, 0, 100, 100}));
    split->addSubview(std::make_shared<View>(Rect{0, 0, 100, 100}));
    split->adjustSubviews();
    split->setDelegate(&limits);
    EXPECT_EQ(split->positionOfDividerAtIndex(0), 100);
    auto& app = Application::shared();
    // Queued before the press, which handles the drag until the release. The pointer goes to 20,
    // but the delegate's minimum holds the divider at 50; the second pane then starts at 59 and
    // keeps 209 - 59 = 150 points.
    app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, {20, 50}, 0, 0, window.get()));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, {20, 50}, 0, 0, window.get()));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {104, 50}, 0, 0, window.get()));
    EXPECT_EQ(split->positionOfDividerAtIndex(0), 50);
    EXPECT_EQ(split->subviews()[1]->frame(), (Rect{59, 0, 150, 100}));
    // A position set from code is held to the delegate's maximum as well.
    split->setPositionOfDividerAtIndex(1000, 0);
    EXPECT_EQ(split->positionOfDividerAtIndex(0), 150);
    split->setFrameSize({418, 100});                    // proportions kept
    // The exact share is 306.75, which is rounded to a whole point.
    EXPECT_EQ(split->positionOfDividerAtIndex(0), 307); // 150 of 200 points become 150 * 409 / 200
}

// From the keyboard: the arrows move a segmented control's ring over its enabled segments (not past the ends) and
// Space or Return clicks the ringed one, in each tracking mode; a colour well opens and leaves the colour panel with
// Space or Return, and keys it does not use go on up the chain.
TEST_F(ControlsTest, SegmentedControlAndColorWellWorkFromTheKeyboard) {
    auto key = [&](uint16_t code, const std::string& characters) {
        window->sendEvent(Event::keyEvent(EventType::KeyDown, {}, 0, 0, window.get(), characters, characters, false,
                                          code));
    };
    const std::string left = "\xEF\x9C\x82", right = "\xEF\x9C\x83";
    auto segmented = add(std::make_shared<SegmentedControl>(), {10, 10, 300, 24});
    segmented->setSegmentCount(4);
    segmented->setEnabledForSegment(false, 2);
    struct Case {
        SegmentSwitchTracking mode;
        std::vector<uint16_t> arrows;
        int64_t clicked;
    };
    // The last row presses no arrow and relies on the row before it having left the ring on
    // segment 3, so the rows cannot be put in another order freely.
    const Case cases[] = {
        {SegmentSwitchTracking::SelectOne, {keycode::RightArrow}, 1},
        {SegmentSwitchTracking::SelectOne, {keycode::RightArrow, keycode::RightArrow}, 3}, // over the disabled one
        {SegmentSwitchTracking::SelectOne, {keycode::LeftArrow, keycode::LeftArrow, keycode::LeftArrow}, 0},
        {SegmentSwitchTracking::Momentary, {keycode::RightArrow, keycode::RightArrow, keycode::RightArrow}, 3},
        {SegmentSwitchTracking::SelectAny, {}, 3}, // the ring stays where the keys left it
    };
    for (const auto& c : cases) {
        segmented->setTrackingMode(c.mode);
        segmented->setSelectedSegment(-1);
        // Gives the keyboard away first, so that each row has the control take it anew.
        window->makeFirstResponder(nullptr);
        ASSERT_TRUE(window->makeFirstResponder(segmented.get()));
        for (uint16_t arrow : c.arrows)
            key(arrow, arrow == keycode::LeftArrow ? left : right);
        senders.clear();
        key(keycode::Space, " ");
        EXPECT_EQ(senders.size(), 1u) << int(c.mode) << " " << c.clicked;
        EXPECT_EQ(segmented->selectedSegment(), c.clicked) << int(c.mode);
        // A momentary segment reports which one was clicked but need not stay selected, so that is
        // not asked of it.
        if (c.mode != SegmentSwitchTracking::Momentary) {
            EXPECT_TRUE(segmented->isSelectedForSegment(c.clicked));
        }
    }
    // Return clicks too; a second click of a segment selected in SelectAny mode takes it off.
    key(keycode::Return, "\r");
    EXPECT_FALSE(segmented->isSelectedForSegment(3));

    auto well = add(std::make_shared<ColorWell>(), {10, 50, 44, 24});
    ASSERT_TRUE(window->makeFirstResponder(well.get()));
    // The same keys work both ways: the first press makes the well active and shows the panel, the
    // next one lets the well go.
    key(keycode::Space, " ");
    EXPECT_TRUE(well->isActive());
    EXPECT_TRUE(ColorPanel::sharedColorPanel().isVisible());
    key(keycode::Return, "\r");
    EXPECT_FALSE(well->isActive());
    senders.clear();
    key(keycode::A, "a");
    EXPECT_FALSE(well->isActive());
    EXPECT_TRUE(senders.empty());
    // The panel is shared by the whole process, so it is closed here rather than left open for
    // later tests.
    ColorPanel::sharedColorPanel().orderOut();
}

TEST_F(ControlsTest, ImageWellAndColorWellTakeUserInput) {
    auto well = add(std::make_shared<ImageView>(), {10, 10, 64, 64});
    auto& pasteboard = Pasteboard::generalPasteboard();
    auto bitmap = BitmapImageRep::make(8, 8);
    pasteboard.declareTypes({PasteboardTypePNG}, nullptr);
    pasteboard.setDataForType(Image::encode(*bitmap, Image::FileType::PNG), PasteboardTypePNG);
    EXPECT_FALSE(well->readFromPasteboard(pasteboard)); // not editable
    well->setEditable(true);
    window->makeFirstResponder(well.get());
    EXPECT_TRUE(Application::shared().sendAction("paste:", nullptr, nullptr));
    ASSERT_TRUE(well->image());
    // The 8 by 8 picture is centred in the 64-point well: (64 - 8) / 2 = 28 on each axis.
    EXPECT_EQ(well->imageRect(), (Rect{28, 28, 8, 8}));
    EXPECT_TRUE(Application::shared().sendAction("delete:", nullptr, nullptr));
    EXPECT_FALSE(well->image());
    // The paste and the delete each count as a change by the user and send the action; the refused
    // read before them sent nothing.
    EXPECT_EQ(senders.size(), 2u);

    auto first = add(std::make_shared<ColorWell>(), {100, 10, 44, 24});
    auto second = add(std::make_shared<ColorWell>(), {150, 10, 44, 24});
    click(*window, centerOf(*first));
    // Activating the second well takes the first one out, so a single well is active afterwards.
    click(*window, centerOf(*second));
    EXPECT_FALSE(first->isActive());
    EXPECT_EQ(ColorWell::activeWell(), second.get());
    // A colour that comes from the user sends the action as well as being stored, which makes this
    // well the last sender.
    second->takeColorFromUser(Color::rgb(1, 0, 0));
    EXPECT_EQ(second->color(), Color::rgb(1, 0, 0));
    EXPECT_EQ(senders.back(), second.get());
}

} // namespace

// What assistive applications see of the text and number controls: a label by what it shows, an editable field and
// the number controls by their accessibility label with their content as value; a bezeled field that cannot be
// edited is left out of the tree.
TEST_F(ControlsTest, TextAndNumberControlsAreNamedByTheirLabels) {
    auto label = add(TextField::labelWithString("Begin"), {10, 10, 60, 20});
    auto field = add(TextField::textFieldWithString("2027/3/15"), {80, 10, 100, 22});
    field->setAccessibilityLabel("End");
    auto shown = add(TextField::textFieldWithString("read only"), {80, 40, 100, 22});
    shown->setEditable(false);
    auto slider = add(std::make_shared<Slider>(), {10, 80, 150, 20});
    slider->setMaxValue(12);
    slider->setDoubleValue(3);
    slider->setAccessibilityLabel("Month");
    auto stepper = add(std::make_shared<Stepper>(), {170, 80, 19, 24});
    stepper->setDoubleValue(2);
    stepper->setAccessibilityLabel("Year");
    struct Case {
        View* view;
        const char* role;
        const char* title;
        AccessibilityValue value;
    };
    // Listed in the order in which the views were added, since the children are compared by index.
    // The read-only field has no row because it is expected to be missing from the tree.
    const Case cases[] = {
        {label.get(), AccessibilityStaticTextRole, "Begin", AccessibilityValue(std::string("Begin"))},
        {field.get(), AccessibilityTextFieldRole, "End", AccessibilityValue(std::string("2027/3/15"))},
        {slider.get(), AccessibilitySliderRole, "Month", AccessibilityValue(3.0)},
        {stepper.get(), AccessibilityIncrementorRole, "Year", AccessibilityValue(2.0)},
    };
    const auto children = window->contentView()->accessibilityChildElements();
    // An ASSERT, because the loop below indexes the children by the number of cases.
    ASSERT_EQ(children.size(), std::size(cases)) << AccessibilityTreeDescription(window.get());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Converted to the element type first, so that both sides of the comparison are pointers
        // to the same base.
        EXPECT_EQ(children[i], static_cast<AccessibilityElement*>(c.view)) << c.title;
        EXPECT_EQ(c.view->accessibilityRoleValue(), c.role) << c.title;
        EXPECT_EQ(c.view->accessibilityAttributeValue(AccessibilityTitleAttribute).stringValue(), c.title);
        EXPECT_EQ(c.view->accessibilityAttributeValue(AccessibilityValueAttribute), c.value) << c.title;
        // Being able to read an attribute is not enough; the element must also list it among its
        // names, where a client looks for what it can ask.
        const auto names = c.view->accessibilityAttributeNames();
        for (const char* name : {AccessibilityTitleAttribute, AccessibilityValueAttribute})
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << c.title << " lists " << name;
    }
    // A field that cannot be used says so.
    field->setEnabled(false);
    EXPECT_FALSE(field->accessibilityAttributeValue(AccessibilityEnabledAttribute).boolValue());
}
