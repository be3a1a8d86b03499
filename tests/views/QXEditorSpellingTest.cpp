/*
 * Checks continuous spell checking in the map's branch title editor and in the comment note. The
 * tests enter text through simulated keys and compare the ranges the text view reports as
 * misspelled with expected ones; one test also counts red pixels in the window's bitmap. The
 * fixture switches spelling display on before each test. An editor belongs to the tool that is
 * current at that moment, so its pointer has to be fetched again once Escape has closed it.
 */
#include "views/MapViewFixture.h"

#include "canvas/QXSpellChecker.h"
#include "model/QXCommentNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/TextView.h"
#include "views/QXYellowNoteTool.h"

#include <cstdlib>

using platform::Range;
namespace keycode = platform::keycode;

namespace {

struct EditorSpellingTest : MapViewTest {
    void SetUp() override {
        MapViewTest::SetUp();
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without
        // a dictionary reports a skip instead of missing marks.
        if (!QXSpellChecker::shared().hasDictionary())
            GTEST_SKIP() << "no English dictionary";
        context().setShowSpelling(true);
    }
    // Null while no tool is current, so callers assert on the result before using it.
    platform::TextView* editor() {
        QXTool* tool = QXToolManager::sharedManager().currentTool();
        return tool ? tool->textView() : nullptr;
    }
    // Opens the title editor on a branch without typing (the whole title selected).
    platform::TextView* editTitle(const std::shared_ptr<QXBranchNode>& branch) {
        // Space arrives as an ordinary key press, so the branch must be selected and the map view
        // must be first responder before it is sent.
        context().setSelection(QXSelection::selectionWithNode(branch));
        window->makeFirstResponder(view.get());
        press(key(" ", keycode::Space));
        return editor();
    }
    // Sends one key press per byte, so the text has to be ASCII: a two-byte UTF-8 letter would
    // arrive as two presses.
    void type(const std::string& text) {
        for (char c : text)
            press(key(std::string(1, c), 0));
    }
    // Writes each range as location+length, so {0,4} and {5,4} become "0+4 5+4".
    static std::string ranges(const std::vector<Range>& list) {
        std::string text;
        for (const Range& r : list)
            text += (text.empty() ? "" : " ") + std::to_string(r.location) + "+" + std::to_string(r.length);
        return text.empty() ? "none" : text;
    }
    // Pixels of the mark's red (or its pink, where it half covers a pixel) inside a rect of the window (base coordinates).
    size_t redPixels(const platform::Rect& rect) {
        // Drawing first brings the bitmap up to date with the latest edit.
        window->display();
        const auto& backing = window->backingBitmap();
        const uint8_t* bits = backing->bitmapData();
        const int height = backing->pixelsHigh(), stride = backing->bytesPerRow();
        size_t red = 0;
        for (int y = int(rect.minY()); y < int(rect.maxY()); ++y)
            for (int x = int(rect.minX()); x < int(rect.maxX()); ++x) {
                // Base coordinates count y from the bottom, bitmap rows from the top: with 100
                // rows, y = 0 reads row 99. Each pixel takes four bytes with red at offset 2. The
                // bytes 128, 128, 255 count as pink, since red exceeds green by 127; white does
                // not, its difference being 0. The rect has to lie inside the window.
                const uint8_t* p = bits + size_t(height - 1 - y) * size_t(stride) + size_t(x) * 4;
                // The dotted mark covers half of each of two rows: pink on white.
                red += p[2] > 200 && p[2] - p[1] > 50 && std::abs(int(p[1]) - int(p[0])) < 30;
            }
        return red;
    }
};

} // namespace

TEST_F(EditorSpellingTest, TheTitleEditorMarksTheMisspelledWordsOfTheTitle) {
    struct Case {
        const char* title;
        bool showSpelling;
        std::vector<std::string> ignored;
        const char* marked; // UTF-16 ranges
    } cases[] = {
        {"Good morning", true, {}, "none"},
        {"Helo wrld", true, {}, "0+4 5+4"},
        // Offsets count UTF-16 units, not bytes.
        {"Grüße wrld", true, {}, "0+5 6+4"},
        {"Plexmoraa plan", true, {"Plexmoraa"}, "none"},
        {"Helo wrld", false, {}, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        alpha->setTitle(c.title);
        document->setIgnoredWords(c.ignored);
        // The cases share one document, so its spell document is closed after the ignored words
        // change and before the next editor opens.
        QXSpellChecker::shared().closeSpellDocumentWithTag(document->spellDocumentTag());
        context().setShowSpelling(c.showSpelling);
        settle();
        platform::TextView* view = editTitle(alpha);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->string(), c.title);
        EXPECT_EQ(view->isContinuousSpellCheckingEnabled(), c.showSpelling);
        // In "Grüße wrld" the letters ü and ß take two bytes each, so the second word begins at
        // byte 8 but at unit 6.
        EXPECT_EQ(ranges(view->misspelledRanges()), c.marked);
        // The tag is kept in a local because it is needed again after Escape has closed the
        // editor.
        const int64_t tag = view->spellCheckerDocumentTag();
        EXPECT_LT(tag, 0);
        EXPECT_EQ(QXSpellChecker::shared().hasIgnoredWords(tag), !c.ignored.empty());
        press(key("\x1b", keycode::Escape));
        EXPECT_EQ(currentTool(), "none");
        // Closing the editor closes its spell document.
        EXPECT_FALSE(QXSpellChecker::shared().hasIgnoredWords(tag));
    }
    document->setIgnoredWords({});
}

TEST_F(EditorSpellingTest, TheWordBeingTypedIsMarkedOnceTheTypingLeavesIt) {
    click(windowPointOf(beta));
    press(key("T", keycode::T, platform::ShiftKeyMask));
    type("eh");
    platform::TextView* view = editor();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->string(), "Teh");
    EXPECT_EQ(ranges(view->misspelledRanges()), "none");
    type(" cat sta");
    EXPECT_EQ(ranges(view->misspelledRanges()), "0+3");
    // The caret moves from 11 to 10, still inside "sta", yet the word is now marked: moving the
    // caret ends the typing, even without a space.
    press(key("", keycode::LeftArrow));
    EXPECT_EQ(ranges(view->misspelledRanges()), "0+3 8+3");
    // An input method's marked text is not checked while it is composed.
    view->setSelectedRange({view->string().size(), 0});
    view->setMarkedText(" zqxw", {5, 0});
    EXPECT_EQ(ranges(view->misspelledRanges()), "0+3 8+3");
    view->unmarkText();
    EXPECT_EQ(view->string(), "Teh cat sta zqxw");
    // Committing the composed text leaves "zqxw" as the word at the caret; the space after it
    // finishes the word, which then shows up at 12 with length 4.
    type(" ");
    EXPECT_EQ(ranges(view->misspelledRanges()), "0+3 8+3 12+4");
    press(key("\x1b", keycode::Escape));
}

TEST_F(EditorSpellingTest, TheEditorDrawsTheMarkUnderTheMisspelledWordOnly) {
    alpha->setTitle("Good morning");
    settle();
    platform::TextView* view = editTitle(alpha);
    ASSERT_NE(view, nullptr);
    // Collapsing the selection keeps the highlight of the selected title out of the pixels
    // counted.
    view->setSelectedRange({0, 0});
    const platform::Rect area = view->convertRectToView(view->bounds(), nullptr);
    EXPECT_EQ(redPixels(area), 0u);
    press(key("\x1b", keycode::Escape));

    alpha->setTitle("Good mornig");
    settle();
    view = editTitle(alpha);
    ASSERT_NE(view, nullptr);
    view->setSelectedRange({0, 0});
    EXPECT_EQ(ranges(view->misspelledRanges()), "5+6");
    // Under the second word, not under the first.
    const platform::Rect first = view->convertRectToView(view->caretRect(0).united(view->caretRect(4)), nullptr);
    // "mornig" covers units 5 to 10, so the carets at 5 and 11 enclose it. The rects are grown by
    // 2 above and below when counting, to take in the mark beneath the letters.
    const platform::Rect second = view->convertRectToView(view->caretRect(5).united(view->caretRect(11)), nullptr);
    EXPECT_GT(redPixels(second.insetBy(0, -2)), 4u);
    EXPECT_EQ(redPixels(first.insetBy(0, -2)), 0u);
    // The editor shows the whole line, the mark under it included.
    EXPECT_LE(view->caretRect(11).maxY() + 1, view->visibleRect().maxY());
    press(key("\x1b", keycode::Escape));
}

TEST_F(EditorSpellingTest, TheCommentNoteMarksWhatIsTypedIntoIt) {
    auto comment = alpha->addComment();
    context().setSelection(QXSelection::selectionWithNode(alpha));
    auto* tool = dynamic_cast<QXYellowNoteTool*>(
        QXToolManager::sharedManager().activateToolNamed("QXYellowNoteTool", comment, &context(), platform::Event()));
    settle();
    ASSERT_NE(tool, nullptr);
    platform::TextView* view = tool->textView();
    window->makeFirstResponder(view);
    type("A smal note");
    press(key("\r", keycode::Return));
    // The first line has 11 characters and Return adds a newline at 11, so "with" starts at 12 and
    // "tpyos" at 17. The trailing space finishes the last word, which would otherwise stay
    // unmarked.
    type("with tpyos ");
    EXPECT_TRUE(view->isContinuousSpellCheckingEnabled());
    EXPECT_EQ(ranges(view->misspelledRanges()), "2+4 17+5");
    const int64_t tag = view->spellCheckerDocumentTag();
    // Unlike in the title editor, Escape keeps what was typed here, including the newline and the
    // trailing space.
    press(key("\x1b", keycode::Escape));
    EXPECT_EQ(currentTool(), "none");
    EXPECT_EQ(alpha->comment()->title(), "A smal note\nwith tpyos ");
    EXPECT_FALSE(QXSpellChecker::shared().hasIgnoredWords(tag));
}
