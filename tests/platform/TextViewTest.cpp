#include "UITestSupport.h"

#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextView.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TextAttributes font(bool bold, double size = 12) {
    TextAttributes attributes;
    attributes.font = FontDescriptor{"Helvetica", bold ? "Bold" : "", size, bold, false};
    return attributes;
}

// "plain " then "BOLD" (bold) then " red" (red).
AttributedString textViewSample() {
    MutableAttributedString text;
    text.appendString(std::string_view("plain "), font(false));
    text.appendString(std::string_view("BOLD"), font(true));
    TextAttributes red = font(false);
    red.foregroundColor = Color::rgb(1, 0, 0);
    text.appendString(std::string_view(" red"), red);
    return text;
}

// Each run as "text|b" for bold, "|r" for red.
std::string textViewRuns(const AttributedString& text) {
    std::string out;
    text.enumerateAttributes(text.fullRange(), [&](const TextAttributes& a, Range r, bool&) {
        out += "[" + text.substring(r);
        if (a.font && a.font->bold)
            out += "|b";
        if (a.foregroundColor && a.foregroundColor->redComponent() > 0.9 && a.foregroundColor->greenComponent() < 0.1)
            out += "|r";
        out += "]";
    });
    return out;
}

struct TextViewTest : ::testing::Test {
    void SetUp() override {
        view = std::make_shared<TextView>(Rect{0, 0, 200, 100});
        view->setAttributedString(textViewSample());
        RunLoop::main().runUntilIdle();
    }
    // Each edit is its own event: the run loop closes the undo group between them.
    void step() { RunLoop::main().runUntilIdle(); }
    std::shared_ptr<TextView> view;
};

TEST_F(TextViewTest, EditsAcrossRunsUndoAndRedoBackToTheStart) {
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"typing takes the attributes before the insertion point",
         [&] {
             view->setSelectedRange({8, 0}), view->insertText("xy");
         },
         "[plain ][BOxyLD|b][ red|r]"},
        {"replacing across three runs",
         [&] {
             view->setSelectedRange({3, 10}), view->insertText("Q");
         },
         "[plaQ][red|r]"},
        {"delete backward at a run edge",
         [&] {
             view->setSelectedRange({4, 0}), view->deleteBackward();
         },
         "[pla][red|r]"},
        {"delete forward",
         [&] {
             view->setSelectedRange({0, 0}), view->deleteForward();
         },
         "[la][red|r]"},
        {"attributes on a selection",
         [&] {
             view->setSelectedRange({0, 2}), view->addAttributesToSelection(font(true));
         },
         "[la|b][red|r]"},
        {"a rich replacement",
         [&] {
             view->replaceCharactersInRange({2, 1}, textViewSample());
         },
         "[la|b][plain ][BOLD|b][ reded|r]"},
    };
    std::vector<std::string> states{textViewRuns(view->textStorage())};
    for (auto& c : cases) {
        c.edit();
        step();
        EXPECT_EQ(textViewRuns(view->textStorage()), c.expected) << c.what;
        states.push_back(textViewRuns(view->textStorage()));
    }
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(view->undoManager().canUndo());
        view->undoManager().undo();
        EXPECT_EQ(textViewRuns(view->textStorage()), states[i - 1]) << "undo to state " << i - 1;
    }
    EXPECT_FALSE(view->undoManager().canUndo());
    EXPECT_EQ(view->textStorage(), textViewSample());
    for (size_t i = 1; i < states.size(); ++i) {
        view->undoManager().redo();
        EXPECT_EQ(textViewRuns(view->textStorage()), states[i]) << "redo to state " << i;
    }
}

TEST_F(TextViewTest, ARunOfTypingUndoesAsOneStep) {
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 200}, Window::Titled);
    window->contentView()->addSubview(view);
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(view.get());
    view->setString("");
    for (const char* ch : {"G", "r", "ü", "ß", "e", " ", "東", "京", "😀"}) {
        uitest::type(*window, ch);
        step();
    }
    EXPECT_EQ(view->string(), "Grüße 東京😀");
    EXPECT_EQ(view->selectedRange(), (Range{10, 0}));
    uitest::key(*window, keycode::LeftArrow, "");
    EXPECT_EQ(view->selectedRange(), (Range{8, 0})); // over the whole surrogate pair
    uitest::key(*window, keycode::Delete, "\x7f");
    step();
    uitest::type(*window, "!");
    step();
    EXPECT_EQ(view->string(), "Grüße 東!😀");
    view->undoManager().undo();
    EXPECT_EQ(view->string(), "Grüße 東😀");
    view->undoManager().undo();
    EXPECT_EQ(view->string(), "Grüße 東京😀");
    view->undoManager().undo();
    EXPECT_EQ(view->string(), ""); // the first run as one step
    uitest::closeAllWindows();
}

TEST_F(TextViewTest, MarkedTextStandsInForTheSelectionUntilCommittedOrCancelled) {
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 200}, Window::Titled);
    window->contentView()->addSubview(view);
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(view.get());
    TextView& v = *view;
    struct Case {
        const char* what;
        Range selection; // of "abc", before composing
        std::function<void()> edit;
        std::string text;
        Range selected;
        Range marked;       // not found: no marked text left
        std::string undone; // after one undo; empty: nothing to undo
    };
    const Range none;
    std::vector<Case> cases = {
        {"set",
         {1, 0},
         [&] {
             v.setMarkedText("\u304B", {1, 0});
         },
         "a\u304Bbc",
         {2, 0},
         {1, 1},
         ""},
        {"replace, the caret inside",
         {1, 0},
         [&] {
             v.setMarkedText("\u304B", {1, 0});
             v.setMarkedText("\u304B\u306A", {1, 0});
         },
         "a\u304B\u306Abc",
         {2, 0},
         {1, 2},
         ""},
        {"commit other text",
         {1, 0},
         [&] {
             v.setMarkedText("\u304B\u306A", {2, 0});
             v.insertText("\u4EEE\u540D");
         },
         "a\u4EEE\u540Dbc",
         {3, 0},
         none,
         "abc"},
        {"accept the marked text",
         {1, 0},
         [&] {
             v.setMarkedText("\u304B\u306A", {2, 0});
             v.unmarkText();
         },
         "a\u304B\u306Abc",
         {3, 0},
         none,
         "abc"},
        {"commit over a selection",
         {1, 1},
         [&] {
             v.setMarkedText("\u304B", {1, 0});
             v.insertText("\u706B");
         },
         "a\u706Bc",
         {2, 0},
         none,
         "abc"},
        {"Escape cancels",
         {1, 1},
         [&] {
             v.setMarkedText("\u304B", {1, 0});
             uitest::key(*window, keycode::Escape, "\x1b");
         },
         "abc",
         {1, 1},
         none,
         ""},
        {"empty marked text cancels",
         {1, 0},
         [&] {
             v.setMarkedText("\u304B", {1, 0});
             v.setMarkedText("", {0, 0});
         },
         "abc",
         {1, 0},
         none,
         ""},
        {"a move accepts",
         {1, 0},
         [&] {
             v.setMarkedText("\u304B\u306A", {0, 0});
             v.moveToEndOfDocument();
         },
         "a\u304B\u306Abc",
         {5, 0},
         none,
         "abc"},
        {"a deletion accepts, then deletes",
         {1, 0},
         [&] {
             v.setMarkedText("\u304B\u306A", {2, 0});
             v.deleteBackward();
         },
         "a\u304Bbc",
         {2, 0},
         none,
         "abc"}, // one event: one undo step
        {"a composition after typing undoes alone",
         {1, 0},
         [&] {
             uitest::type(*window, "x");
             step();
             v.setMarkedText("\u304B", {1, 0});
             v.insertText("\u304B");
         },
         "ax\u304Bbc",
         {3, 0},
         none,
         "axbc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        v.setString("abc");
        v.undoManager().removeAllActions();
        v.setSelectedRange(c.selection);
        c.edit();
        step();
        EXPECT_EQ(v.string(), c.text);
        EXPECT_EQ(v.selectedRange(), c.selected);
        EXPECT_EQ(v.hasMarkedText(), c.marked.found());
        EXPECT_EQ(v.markedRange(), c.marked);
        if (c.undone.empty()) {
            EXPECT_FALSE(v.undoManager().canUndo());
            continue;
        }
        v.undoManager().undo();
        EXPECT_EQ(v.string(), c.undone);
    }

    // A text view that is not editable takes no marked text.
    v.setString("abc");
    v.setEditable(false);
    v.setMarkedText("\u304B", {1, 0});
    EXPECT_EQ(v.string(), "abc");
    EXPECT_FALSE(v.hasMarkedText());
    uitest::closeAllWindows();
}

TEST_F(TextViewTest, RichTextSurvivesCutAndPasteThroughRTFAndHTML) {
    for (const char* type : {PasteboardTypeRTF, PasteboardTypeHTML}) {
        Pasteboard pasteboard("test");
        view->setSelectedRange({3, 9});
        ASSERT_TRUE(view->writeSelectionToPasteboard(pasteboard));
        EXPECT_EQ(pasteboard.stringForType(PasteboardTypeString), "in BOLD r");
        // Offer only the one rich type under test.
        auto data = pasteboard.dataForType(type);
        ASSERT_TRUE(data) << type;
        Pasteboard only("only");
        only.declareTypes({type}, nullptr);
        only.setDataForType(*data, type);
        auto target = std::make_shared<TextView>(Rect{0, 0, 200, 100});
        target->setString("<>");
        target->setSelectedRange({1, 0});
        ASSERT_TRUE(target->readSelectionFromPasteboard(only)) << type;
        EXPECT_EQ(target->string(), "<in BOLD r>") << type;
        EXPECT_EQ(textViewRuns(target->textStorage().attributedSubstringFromRange({1, 9})), "[in ][BOLD|b][ r|r]") << type;
    }
    // Plain text views take and give plain text only.
    view->setRichText(false);
    Pasteboard pasteboard("plain");
    view->setSelectedRange({0, 5});
    view->writeSelectionToPasteboard(pasteboard);
    EXPECT_EQ(pasteboard.types(), (std::vector<std::string>{PasteboardTypeString}));
}

struct Refusing : TextViewDelegate {
    bool shouldChangeTextInRange(TextView&, Range range, const std::string&) override { return range.location > 0; }
    std::vector<std::string> completions(TextView&, const std::vector<std::string>&, Range) override {
        return {"Bolder"};
    }
};

TEST_F(TextViewTest, TheDelegateGuardsChangesAndCompletes) {
    Refusing delegate;
    view->setDelegate(&delegate);
    view->setSelectedRange({0, 0});
    EXPECT_FALSE(view->insertText("x"));
    view->setSelectedRange({10, 0}); // after "BOLD"
    EXPECT_TRUE(view->complete());
    EXPECT_EQ(view->string(), "plain Bolder red");
    view->setEditable(false);
    EXPECT_FALSE(view->deleteBackward());
}

} // namespace

namespace {

TEST_F(TextViewTest, FindsForwardAndBackWrappingRound) {
    view->setString("one Two one\xF0\x9F\x98\x80one two");
    // one at 0, 8, 13 (after the two-unit emoji); "two" at 4 and 17 ignoring case.
    struct Case {
        Range from;
        const char* target;
        bool backwards, wraps, ignoresCase;
        std::optional<size_t> found;
    };
    std::vector<Case> cases = {
        {{0, 0}, "one", false, true, false, 0},    {{0, 3}, "one", false, true, false, 8},
        {{8, 3}, "one", false, true, false, 13},   {{13, 3}, "one", false, true, false, 0},
        {{13, 3}, "one", false, false, false, {}}, {{8, 3}, "one", true, true, false, 0},
        {{0, 3}, "one", true, true, false, 13},    {{0, 3}, "one", true, false, false, {}},
        {{0, 0}, "two", false, true, false, 17},   {{0, 0}, "two", false, true, true, 4},
        {{0, 0}, "TWO", true, true, true, 17},     {{0, 0}, "three", false, true, true, {}},
        {{0, 0}, "", false, true, true, {}},
    };
    for (const Case& c : cases) {
        view->setSelectedRange(c.from);
        EXPECT_EQ(view->findString(c.target, c.backwards, c.wraps, c.ignoresCase), c.found.has_value()) << c.target;
        if (c.found)
            EXPECT_EQ(view->selectedRange(), (Range{*c.found, utf16Length(c.target)})) << c.target;
        else
            EXPECT_EQ(view->selectedRange(), c.from) << c.target;
    }

    // The find actions take the text from the find pasteboard.
    auto& find = Pasteboard::pasteboardWithName(PasteboardNameFind);
    view->setSelectedRange({4, 3});
    view->performAction("useSelectionForFind:", nullptr);
    EXPECT_EQ(find.stringForType(PasteboardTypeString), "Two");
    find.setStringForType("one", PasteboardTypeString);
    view->performAction("findNext:", nullptr);
    EXPECT_EQ(view->selectedRange(), (Range{8, 3}));
    view->performAction("findPrevious:", nullptr);
    EXPECT_EQ(view->selectedRange(), (Range{0, 3}));
}

TEST_F(TextViewTest, ReplacesTheMatchOrAllMatchesAsOneUndoableChange) {
    view->setAttributedString(textViewSample()); // "plain BOLD red"
    view->setSelectedRange({0, 0});
    EXPECT_FALSE(view->replaceSelection("bold", "x", true)); // nothing selected
    ASSERT_TRUE(view->findString("bold", false, true, true));
    EXPECT_FALSE(view->replaceSelection("bold", "x", false)); // the selection is not an exact match
    EXPECT_TRUE(view->replaceSelection("bold", "STRONG", true));
    EXPECT_EQ(textViewRuns(view->textStorage()), "[plain ][STRONG|b][ red|r]");
    step();
    view->undoManager().undo();
    EXPECT_EQ(textViewRuns(view->textStorage()), "[plain ][BOLD|b][ red|r]");
    step();

    // Each match keeps its own attributes; one undo brings every match back.
    EXPECT_EQ(view->replaceAll("l", "LL", true), 2u);
    EXPECT_EQ(textViewRuns(view->textStorage()), "[pLLain ][BOLLD|b][ red|r]");
    EXPECT_EQ(view->replaceAll("d", "", true), 2u);
    EXPECT_EQ(textViewRuns(view->textStorage()), "[pLLain ][BOLL|b][ re|r]");
    EXPECT_EQ(view->replaceAll("zzz", "y", true), 0u);
    step();
    view->undoManager().undo();
    view->undoManager().undo();
    EXPECT_EQ(textViewRuns(view->textStorage()), "[plain ][BOLD|b][ red|r]");
}

TEST(TextViewGeometryTest, CaretsAndPointsMapToTheSameIndexAcrossWrappedLines) {
    auto view = std::make_shared<TextView>(Rect{0, 0, 120, 200});
    view->setString("Grüße aus 東京 und eine zweite Zeile\nnach dem Umbruch\n");
    double firstLine = view->caretRect(0).minY();
    EXPECT_GT(view->caretRect(30).minY(), firstLine); // wrapped
    for (size_t index : {0, 3, 10, 11, 20, 34, 35, 43, 51, 52}) {
        Rect caret = view->caretRect(index);
        EXPECT_EQ(view->characterIndexForPoint({caret.minX() + 0.5, caret.midY()}), index) << index;
    }
    // After the final line break: a new line below the text.
    EXPECT_GT(view->caretRect(52).minY(), view->caretRect(51).minY());
    EXPECT_EQ(view->characterIndexForPoint({5, 190}), 52u);

    // A click places the insertion point; a drag selects.
    auto window = std::make_shared<Window>(Rect{0, 0, 120, 200}, Window::Titled);
    window->contentView()->addSubview(view);
    window->makeKeyAndOrderFront();
    auto at = [&](size_t index) {
        Rect caret = view->caretRect(index);
        return view->convertPointToView({caret.minX() + 0.5, caret.midY()}, nullptr);
    };
    auto& app = Application::shared();
    app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, at(20), 0, 0, window.get()));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, at(40), 0, 0, window.get()));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, at(3), 0, 0, window.get()));
    EXPECT_EQ(view->selectedRange(), (Range{3, 37}));
    uitest::click(*window, at(11));
    EXPECT_EQ(view->selectedRange(), (Range{11, 0}));
    uitest::closeAllWindows();
}

} // namespace
