/*
 * Exercises the text note editor of a document window, from moving between notes to typing, undo,
 * pictures, fonts, citations, tables and links. The tests work on two sides: model nodes are built
 * and read directly, while typing and button actions go through the editor and its text view.
 * Typed text stays in the view until a save point such as moving to another note, a change of
 * selection or documentWillSave writes it to the note. Some work is deferred to the run loop, so
 * the tests drain it where a selection, an undo step or a redo has to settle before they look.
 */
#include "InspectorTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXNoteTextView.h"
#include "inspectors/QXTextNoteInspector.h"
#include "model/QXBibliographySourceNode.h"
#include "model/QXCitationNode.h"
#include "model/QXCommentNode.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/LinkPanel.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TablePanel.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "utilities/QXCitations.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using platform::AttributedString;
using platform::Range;

namespace {

// Gives each test a fresh window with the editor made for it. Helpers that touch the model and
// helpers that touch the view are separate, so a test can change a note behind the editor's back
// and see how the editor copes.
class QXTextNoteInspectorTest : public ::testing::Test {
protected:
    void SetUp() override { editor = QXTextNoteInspector::editorForWindow(window); }
    void TearDown() override {
        // The application object is shared by the tests, and a responder may capture a local of
        // the test by reference. Clearing it here keeps a later alert from calling into a stack
        // frame that is gone.
        platform::Application::shared().setModalResponder(nullptr);
        editor.reset();
        // Runs what is still queued while the fixture's window exists, after the editor has been
        // released.
        platform::RunLoop::main().runUntilIdle();
    }
    // Writes straight to the model, without the editor. Text set this way is already stored in the
    // note and doesn't count as an unsaved edit in the view.
    std::shared_ptr<QXCommentNode> note(const std::shared_ptr<QXBranchNode>& branch, const std::string& text) {
        auto added = branch->addTextnote();
        added->setText(AttributedString(text));
        return added;
    }
    // The run loop is drained after the change so that deferred updates have run before the caller
    // reads the editor. An empty list deselects, which makes the editor leave the note it shows
    // and save it.
    void select(std::vector<std::shared_ptr<QXNode>> nodes) {
        window.select(QXSelection::selectionWithArray(nodes));
        platform::RunLoop::main().runUntilIdle();
    }
    std::string shown() { return editor->textView()->string(); }
    // Puts the caret behind the last character first, so the text is appended wherever the
    // selection was. The run loop is left alone: a test decides itself whether keystrokes fall
    // into one pass or several.
    void type(const std::string& text) {
        auto* view = editor->textView();
        view->setSelectedRange({view->textStorage().length(), 0});
        view->insertText(text);
    }
    // Drains once before undoing, so that pending work and the step it belongs to are complete,
    // and once after, so that the editor has caught up with the restored model.
    void undo() {
        platform::RunLoop::main().runUntilIdle();
        window.undo->undo();
        platform::RunLoop::main().runUntilIdle();
    }

    TestWindow window;
    // Declared after the window and so destroyed before it, should TearDown not have released it
    // already.
    std::shared_ptr<QXTextNoteInspector> editor;
};

// A 1 x 1 GIF picture.
const unsigned char TinyGIF[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

platform::Image solidImage(platform::Size size) {
    return platform::Image::withSize(size, false, [](const platform::Rect& rect) {
        platform::Graphics::current()->setFillColor(platform::Color::rgb(0.2, 0.5, 0.9));
        platform::Graphics::current()->fillRect(rect);
    });
}

// Collects the attachments in the order the enumeration meets them. A run whose value holds
// another type or a null reference is skipped, so callers can dereference each result.
std::vector<platform::AttachmentRef> attachments(const platform::AttributedString& text) {
    std::vector<platform::AttachmentRef> found;
    text.enumerateAttribute(
        platform::Attribute::Attachment, text.fullRange(), [&](const platform::AttributeValue& value, Range, bool&) {
            if (auto* attachment = std::get_if<platform::AttachmentRef>(&value); attachment && *attachment)
                found.push_back(*attachment);
        });
    return found;
}

} // namespace

TEST_F(QXTextNoteInspectorTest, NavigationCountsEveryNoteOfTheSelectedBranchesAndFollowsTheirBranch) {
    auto a = window.root("Alpha"), b = window.root("Beta");
    note(a, "first"), note(a, "second"), note(b, "third");
    select({a, b});
    ASSERT_EQ(editor->notes().size(), 3u);
    // One move and the complete state expected after it. A null action checks the state left by
    // the selection itself. The rows depend on each other: each starts from the note the row
    // before it ended on.
    struct Step {
        void (QXTextNoteInspector::*action)();
        const char* text;
        const char* count;
        const char* branch;
        bool next, prev;
    };
    // The count runs on across branches: Alpha holds notes 1 and 2, so Beta's single note is 3 of
    // 3 and the branch title changes with it. Next on the last note and previous on the first
    // leave everything as it was.
    const Step steps[] = {
        {nullptr, "first", "1 of 3", "Alpha: ", true, false},
        {&QXTextNoteInspector::nextNoteAction, "second", "2 of 3", "Alpha: ", true, true},
        {&QXTextNoteInspector::nextNoteAction, "third", "3 of 3", "Beta: ", false, true},
        {&QXTextNoteInspector::nextNoteAction, "third", "3 of 3", "Beta: ", false, true},
        {&QXTextNoteInspector::firstNoteAction, "first", "1 of 3", "Alpha: ", true, false},
        {&QXTextNoteInspector::prevNoteAction, "first", "1 of 3", "Alpha: ", true, false},
        {&QXTextNoteInspector::lastNoteAction, "third", "3 of 3", "Beta: ", false, true},
        {&QXTextNoteInspector::prevNoteAction, "second", "2 of 3", "Alpha: ", true, true},
    };
    for (const auto& step : steps) {
        if (step.action)
            (editor.get()->*step.action)();
        SCOPED_TRACE(step.count);
        EXPECT_EQ(shown(), step.text);
        EXPECT_EQ(editor->noteCountField().stringValue(), step.count);
        EXPECT_EQ(editor->branchTitleField().stringValue(), step.branch);
        EXPECT_EQ(editor->nextNoteButton().isEnabled(), step.next);
        EXPECT_EQ(editor->prevNoteButton().isEnabled(), step.prev);
        EXPECT_TRUE(editor->captionNavigationView().superview());
    }
    // Three notes have the indices 0 to 2. The last row of the table ended on "second", so that is
    // what must still be shown.
    editor->editNoteAtIndex(7); // beyond the last: ignored
    EXPECT_EQ(shown(), "second");

    // One note: no count, no navigation controls.
    select({b});
    EXPECT_EQ(editor->noteCountField().stringValue(), "");
    EXPECT_EQ(editor->captionNavigationView().superview(), nullptr);
    EXPECT_EQ(editor->noteNameField().stringValue(), "third");
}

TEST_F(QXTextNoteInspectorTest, AnEmptyPageMakesANoteOnlyWhenTypedInto) {
    auto branch = window.root("Branch");
    select({branch});
    // An empty page is a branch index without a reference index: the editor knows which branch a
    // new note would go to, but there is no note yet.
    EXPECT_EQ(editor->referenceIndex(), QXTextNoteInspector::NotFound);
    EXPECT_EQ(editor->branchIndex(), 0u);
    EXPECT_TRUE(editor->textView()->isEditable());
    EXPECT_TRUE(editor->removeNoteButton().isEnabled());
    EXPECT_EQ(editor->noteNameField().stringValue(), "(untitled)");
    // Left without typing: nothing is made.
    select({});
    EXPECT_TRUE(branch->textnotes().empty());
    EXPECT_FALSE(editor->textView()->isEditable());

    select({branch});
    type("Shopping list\nmilk");
    // The note exists as soon as something is typed, before any save point. Its text and its
    // title, taken from the first line, are checked after documentWillSave.
    ASSERT_EQ(branch->textnotes().size(), 1u);
    EXPECT_EQ(editor->referenceIndex(), 0u);
    editor->documentWillSave();
    EXPECT_EQ(branch->textnotes()[0]->text().string(), "Shopping list\nmilk");
    EXPECT_EQ(branch->textnotes()[0]->title(), "Shopping list");

    // Removing the only note leaves the empty page of its branch.
    editor->removeNoteAction();
    EXPECT_TRUE(branch->textnotes().empty());
    EXPECT_EQ(editor->referenceIndex(), QXTextNoteInspector::NotFound);
    EXPECT_EQ(editor->branchIndex(), 0u);
    EXPECT_EQ(shown(), "");
}

TEST_F(QXTextNoteInspectorTest, EditsAreWrittenAtTheSavePointsAsTextNoteSteps) {
    auto branch = window.root("Branch");
    auto one = note(branch, "one"), two = note(branch, "two");
    // Building the branch and its notes may leave undo steps of its own. They are completed and
    // dropped here, so that the final canUndo check counts just the steps the editor makes.
    platform::RunLoop::main().runUntilIdle();
    window.undo->removeAllActions();
    select({branch});
    type(" more");
    EXPECT_TRUE(editor->isTextViewDirty());
    EXPECT_EQ(one->text().string(), "one"); // still only in the view
    // Moving to another note is a save point: the text is written to the note being left before
    // the next one is loaded.
    editor->nextNoteAction();
    EXPECT_EQ(one->text().string(), "one more");
    EXPECT_EQ(shown(), "two");
    // The pass of the run loop between the two saves keeps them apart as two steps, which the two
    // undo calls below take back one at a time, the latest first.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(window.undo->undoActionName(), "Text Note");
    // Typing undo stays in the text view: the document's undo stack holds one step.
    type("!");
    editor->documentWillSave();
    EXPECT_EQ(two->text().string(), "two!");
    undo();
    EXPECT_EQ(two->text().string(), "two");
    EXPECT_EQ(shown(), "two");
    // The second undo changes a note that isn't on show; the check is therefore made on the model.
    // With it the stack is empty, which proves that two edits made exactly two steps.
    undo();
    EXPECT_EQ(one->text().string(), "one");
    EXPECT_FALSE(window.undo->canUndo());
}

TEST_F(QXTextNoteInspectorTest, ANewNoteIsOneTextNoteStep) {
    auto branch = window.root("Branch");
    platform::RunLoop::main().runUntilIdle();
    window.undo->removeAllActions();
    // The first keystroke makes the note at once; the keys and the save come in later passes of the run loop.
    select({branch});
    type("S");
    ASSERT_EQ(branch->textnotes().size(), 1u);
    // Creation, further typing and the save on deselecting now fall into separate passes. They
    // must still join into one step: a single undo has to remove the note, not just shorten its
    // text.
    platform::RunLoop::main().runUntilIdle();
    type("hopping list");
    platform::RunLoop::main().runUntilIdle();
    select({});
    ASSERT_EQ(branch->textnotes().size(), 1u);
    EXPECT_EQ(window.undo->undoActionName(), "Text Note");
    undo();
    EXPECT_TRUE(branch->textnotes().empty());
    EXPECT_FALSE(window.undo->canUndo());
    // Redo has to bring back the finished text, not the lone "S" the note was created with.
    window.undo->redo();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(branch->textnotes().size(), 1u);
    EXPECT_EQ(branch->textnotes()[0]->text().string(), "Shopping list");

    // Typed into and emptied again before a save: no note and no step.
    window.undo->removeAllActions();
    // Making the second branch can add steps too, so the stack is cleared again once they have
    // settled.
    auto other = window.root("Other");
    platform::RunLoop::main().runUntilIdle();
    window.undo->removeAllActions();
    select({other});
    type("x");
    platform::RunLoop::main().runUntilIdle();
    editor->textView()->deleteBackward();
    platform::RunLoop::main().runUntilIdle();
    select({});
    EXPECT_TRUE(other->textnotes().empty());
    EXPECT_FALSE(window.undo->canUndo());
}

TEST_F(QXTextNoteInspectorTest, RemovingTheNoteBeingEditedDiscardsItsEditsAndUndoBringsItBack) {
    auto branch = window.root("Branch");
    auto one = note(branch, "one"), two = note(branch, "two"), three = note(branch, "three");
    select({branch});
    // The middle note is chosen so that the outcome is unambiguous: when index 1 of three goes,
    // the note behind it moves up to index 1 and is shown as 2 of 2.
    editor->editNoteAtIndex(1);
    EXPECT_EQ(editor->noteCountField().stringValue(), "2 of 3");
    type(" unsaved");
    editor->removeNoteAction();
    ASSERT_EQ(branch->textnotes().size(), 2u);
    EXPECT_EQ(shown(), "three");
    EXPECT_EQ(editor->noteCountField().stringValue(), "2 of 2");
    // Saving right after the removal shows that the discarded " unsaved" isn't written to "three",
    // which has taken over the index of the removed note.
    editor->documentWillSave();
    EXPECT_EQ(three->text().string(), "three");
    undo();
    ASSERT_EQ(branch->textnotes().size(), 3u);
    // The note returns to its old place between the others and with its stored text, without the
    // edit that was pending when it was removed.
    EXPECT_EQ(branch->textnotes()[1]->text().string(), "two");
}

TEST_F(QXTextNoteInspectorTest, EditsGoToTheNoteShownEvenWhenTheListChangesUnderIt) {
    auto branch = window.root("Branch");
    auto one = note(branch, "one"), two = note(branch, "two");
    select({branch});
    editor->editNoteAtIndex(1);
    type(" edited");
    // Another part of the window removes the first note: the list shifts under the edited one.
    branch->removeReference(one);
    // The edited note was at index 1 and is now at index 0 of a list of one. A save that looked
    // the note up by its old index would miss it, so the editor has to hold on to the note itself.
    editor->documentWillSave();
    EXPECT_EQ(two->text().string(), "two edited");
    EXPECT_EQ(one->text().string(), "one");
    EXPECT_EQ(shown(), "two edited");
}

TEST_F(QXTextNoteInspectorTest, ANoteIsRemovedOnlyWhenTheUserEmptiedIt) {
    auto branch = window.root("Branch");
    auto kept = note(branch, "keep me");
    select({branch});
    // A note added with the add button stays while it is empty and untouched.
    editor->addNoteAction();
    ASSERT_EQ(branch->textnotes().size(), 2u);
    EXPECT_EQ(editor->referenceIndex(), 1u);
    // Leaving the added note is a save point as well, and an empty text alone must not remove it
    // there. What counts is whether the user emptied it.
    editor->firstNoteAction();
    EXPECT_EQ(branch->textnotes().size(), 2u);
    platform::RunLoop::main().runUntilIdle();
    // Emptying a note by hand removes it at the next save point, as one undoable step.
    editor->textView()->selectAll();
    editor->textView()->deleteBackward();
    editor->nextNoteAction();
    ASSERT_EQ(branch->textnotes().size(), 1u);
    // The survivor is the empty note from the add button, so it was the emptied one that went.
    EXPECT_NE(branch->textnotes()[0], kept);
    undo();
    ASSERT_EQ(branch->textnotes().size(), 2u);
    // Undo restores note and text together in one step; a note that came back empty would mean
    // that the emptied text had been stored first.
    EXPECT_EQ(branch->textnotes()[0]->text().string(), "keep me");
}

TEST_F(QXTextNoteInspectorTest, SavedSelectionsComeBackUnlessTheTextGotShorter) {
    auto branch = window.root("Branch");
    auto one = note(branch, "a longer text"), two = note(branch, "two");
    select({branch});
    // In the 13 characters of "a longer text", {2, 6} selects "longer" and {9, 4} selects "text",
    // ending exactly at the end. The first fits when the note is shown again. The second starts
    // beyond the 5 characters of "short", so the saved location can't be used as it is.
    editor->textView()->setSelectedRange({2, 6});
    editor->nextNoteAction();
    editor->prevNoteAction();
    EXPECT_EQ(editor->textView()->selectedRange(), (Range{2, 6}));
    editor->textView()->setSelectedRange({9, 4});
    editor->nextNoteAction();
    one->setText(AttributedString("short"));
    editor->prevNoteAction();
    EXPECT_EQ(shown(), "short");
    EXPECT_LE(editor->textView()->selectedRange().location, 5u);
}

TEST_F(QXTextNoteInspectorTest, PicturesKeepTheirBytesOrBecomePNGAndBrokenOnesAreRefused) {
    testsupport::TemporaryFolder folder;
    auto branch = window.root("Branch");
    note(branch, "text");
    select({branch});
    // The three files cover the three outcomes: a GIF is converted to PNG, a JPEG is kept, and a
    // file with a picture's extension but no picture in it is refused. The upper case JPG also
    // shows that the stored name gets a lower case extension.
    const std::string gif = folder.file("tiny.gif"), jpg = folder.file("photo.JPG"), broken = folder.file("bad.png");
    std::ofstream(gif, std::ios::binary).write(reinterpret_cast<const char*>(TinyGIF), sizeof TinyGIF);
    const platform::Data jpeg = solidImage({20, 10}).jpegRepresentation();
    std::ofstream(jpg, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.bytes()), std::streamsize(jpeg.length()));
    std::ofstream(broken) << "not a picture";

    ASSERT_TRUE(editor->insertPictureFromFile(gif));
    ASSERT_TRUE(editor->insertPictureFromFile(jpg));
    auto found = attachments(editor->textView()->textStorage());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->type, "image/png");
    EXPECT_TRUE(found[0]->fileName.ends_with(".png"));
    EXPECT_EQ(found[0]->fileName.size(), 36u + 4u); // a fresh identifier and the extension
    // JPEG is lossy, so equal bytes mean that the file's own data was stored and not a newly
    // encoded copy.
    EXPECT_EQ(found[1]->contents, jpeg);
    EXPECT_TRUE(found[1]->fileName.ends_with(".jpg"));

    std::string alerted;
    // Answers the alert in place of a user, since a modal panel would otherwise wait for a click.
    // It records the message and presses the first button.
    platform::Application::shared().setModalResponder([&](platform::Window& panel) -> std::optional<int64_t> {
        if (auto* alert = platform::Alert::alertOfWindow(panel))
            alerted = alert->messageText();
        return platform::AlertFirstButtonReturn;
    });
    EXPECT_FALSE(editor->insertPictureFromFile(broken));
    EXPECT_EQ(alerted, "The picture cannot be inserted.");
    // The refused file leaves the text alone: the two earlier pictures are still the only ones.
    EXPECT_EQ(attachments(editor->textView()->textStorage()).size(), 2u);

    // The pictures reach the note at the next save point.
    editor->documentWillSave();
    EXPECT_EQ(attachments(branch->textnotes()[0]->text()).size(), 2u);
}

TEST_F(QXTextNoteInspectorTest, LargePicturesShrinkWithinTheBound) {
    struct Case {
        platform::Size size, expected;
    };
    // The longer side is brought to 512 and the other scaled by the same factor, then rounded up:
    // 300 x 1000 gives 153.6 and so 154, 1001 x 1200 gives 427.1 and so 428. For 2000 x 3 the
    // height of 0.77 becomes 1 and doesn't vanish. Sizes within the bound are never enlarged.
    const Case cases[] = {
        {{1024, 768}, {512, 384}}, {{300, 1000}, {154, 512}}, {{511, 511}, {511, 511}},
        {{512, 512}, {512, 512}},  {{2000, 3}, {512, 1}},     {{1001, 1200}, {428, 512}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXNoteTextView::adjustedSize(c.size, {512, 512}), c.expected)
            << c.size.width << " x " << c.size.height;
    // A bound of zero means no limit, not a picture of no size.
    EXPECT_EQ(QXNoteTextView::adjustedSize({1024, 768}, {0, 0}), (platform::Size{1024, 768}));

    // A big picture pasted into the text is replaced by a shrunk PNG; the text keeps its length.
    QXNoteTextView view({0, 0, 400, 300});
    view.insertText("ab");
    auto big = std::make_shared<platform::TextAttachment>(
        platform::TextAttachment::withContents("big.png", solidImage({1024, 768}).pngRepresentation()));
    platform::TextAttributes attributes;
    attributes.attachment = big;
    view.setSelectedRange({1, 0});
    // U+FFFC is the one character that stands for an attachment in the text. Swapping the picture
    // must keep that character, or ranges computed before the replacement would no longer fit.
    view.replaceCharactersInRange({1, 0}, AttributedString("\uFFFC", attributes));
    ASSERT_EQ(view.textStorage().length(), 3u);
    auto found = attachments(view.textStorage());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->type, "image/png");
    EXPECT_EQ(found[0]->fileName, "big.png");
    auto shrunk = platform::Image::withData(found[0]->contents);
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(shrunk->size(), (platform::Size{512, 384}));
    EXPECT_EQ(view.string(), "a\uFFFCb");
}

TEST_F(QXTextNoteInspectorTest, ScriptsToggleAndColoursFollowTheActiveWell) {
    QXNoteTextView view({0, 0, 400, 300});
    view.insertText("hello");
    view.setSelectedRange({0, 5});
    // Reads the level at the selection and counts a missing attribute, or one of another type, as
    // 0, the normal baseline.
    auto level = [&] {
        auto value = view.valueForSelectedAttribute(platform::Attribute::Superscript);
        auto* found = std::get_if<int64_t>(&value);
        return found ? *found : 0;
    };
    view.superscript();
    EXPECT_EQ(level(), 1);
    view.superscript();
    EXPECT_EQ(level(), 0);
    view.superscript();
    // Subscript sets its own level and doesn't step down from the current one: from 1 it goes
    // straight to -1, not to 0.
    view.subscript();
    EXPECT_EQ(level(), -1);

    platform::ColorWell fore, back;
    view.setTextForeColorWell(&fore);
    view.setTextBackColorWell(&back);
    auto foreground = [&] { return view.textStorage().attributesAtIndex(2).foregroundColor; };
    view.changeColor(platform::Color::rgb(1, 0, 0));
    EXPECT_EQ(foreground(), platform::Color::rgb(1, 0, 0)); // no active well: the standard colouring
    fore.activate(true);
    view.changeColor(platform::Color::rgb(0, 1, 0));
    EXPECT_EQ(foreground(), platform::Color::rgb(0, 1, 0));
    EXPECT_EQ(view.color(), platform::Color::rgb(0, 1, 0));
    // A nearly transparent colour, here with an alpha of 0.1, removes the attribute from the text
    // and isn't stored as a faint colour.
    view.changeColor(platform::Color::rgb(0, 0, 1, 0.1));
    EXPECT_FALSE(foreground());
    back.activate(true);
    view.changeColor(platform::Color::rgb(1, 1, 0));
    EXPECT_EQ(view.textStorage().attributesAtIndex(2).backgroundColor, platform::Color::rgb(1, 1, 0));
    back.deactivate();
    view.changeColor(platform::Color::rgb(0, 0, 1, 0.1)); // no well, no colour: nothing changes
    EXPECT_EQ(view.textStorage().attributesAtIndex(2).backgroundColor, platform::Color::rgb(1, 1, 0));
}

TEST_F(QXTextNoteInspectorTest, BoldAndItalicTakeTheFirstCharacterAndTooltipsFollowTheTags) {
    auto branch = window.root("Branch");
    note(branch, "plain text");
    select({branch});
    auto* view = editor->textView();
    view->setSelectedRange({0, 5});
    platform::TextAttributes bold;
    bold.font = platform::FontDescriptor{"Helvetica", "", 12, true, false};
    view->addAttributesToSelection(bold);
    // The selection is now mixed: characters 0 to 4 are bold, the rest are not. Index 8 lies in
    // the plain part, so it shows that the second call makes the whole selection bold, not just
    // the part that had been bold before.
    view->setSelectedRange({0, 10});
    editor->fontTrait(platform::BoldFontMask); // the first character is bold: bold goes
    EXPECT_FALSE(view->textStorage().attributesAtIndex(8).font->bold);
    editor->fontTrait(platform::BoldFontMask);
    EXPECT_TRUE(view->textStorage().attributesAtIndex(8).font->bold);
    // Moving the caret into bold text is enough to switch the tool button on, without a press.
    view->setSelectedRange({3, 0});
    EXPECT_EQ(editor->toolButton(101)->state(), platform::ControlStateValue::On);

    EXPECT_EQ(QXTextNoteInspector::tooltipForTag(111), "Insert Picture");
    EXPECT_EQ(QXTextNoteInspector::tooltipForTag(115), "Citations");
    EXPECT_EQ(QXTextNoteInspector::tooltipForTag(112), "");
}

TEST_F(QXTextNoteInspectorTest, PastedCitationLinksAreMergedIntoTheDocumentAtOnce) {
    auto branch = window.root("Branch");
    auto target = note(branch, "Notes: ");
    auto source = QXBibliographySourceNode::withTypeAttributes(QXBibliographyTypeBook, {{"title", "Book"}});
    window.document->addBibliographySource(source);
    select({branch});
    ASSERT_TRUE(window.document->citationsForOwner(target->uniqueId()).empty());

    // Text copied elsewhere, with a link to a citation of the source on page 3.
    platform::MutableAttributedString copied;
    copied.appendString("see ", {});
    platform::TextAttributes link;
    // The link carries the source and the page. The note owns no citation at this point, so the
    // one found below was made by the paste.
    link.link = platform::TextLink{*citationURLForSourceUIDCitationUIDInfo(source->uniqueId(), "", "3"), true};
    copied.appendString("(old text)", link);
    auto& pasteboard = platform::Pasteboard::generalPasteboard();
    pasteboard.declareTypes({platform::PasteboardTypeRTF}, nullptr);
    pasteboard.setDataForType(copied.RTFFromRange(copied.fullRange()), platform::PasteboardTypeRTF);

    // Position 7 is the end of "Notes: ", so the pasted text follows the existing one.
    editor->textView()->setSelectedRange({7, 0});
    editor->noteTextView()->pasteFrom(pasteboard);
    // Read before any save point: the citation must be in the document as soon as the paste
    // returns, and the view must have no citation work left over.
    auto owned = window.document->citationsForOwner(target->uniqueId());
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0]->source(), source->uniqueId());
    EXPECT_EQ(owned[0]->pages(), "3");
    EXPECT_FALSE(editor->noteTextView()->citationsDirty());
    // The link now reads as its citation and names it.
    const auto entries = citations(editor->textView()->textStorage());
    // The link must refer to the citation the document now owns, and its old wording must have
    // been replaced.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].citation, owned[0]->uniqueId());
    EXPECT_EQ(shown().find("(old text)"), std::string::npos) << shown();
    editor->documentWillSave();
    EXPECT_EQ(citations(target->text()).size(), 1u);
}

// The Table and Link buttons open their panels; what the panels send reaches the note's text and is written to
// the note; the context menu offers the list, link and table panels to the text and pictures and citations to
// the editor.
TEST_F(QXTextNoteInspectorTest, TableAndLinkToolsReachTheNoteText) {
    auto branch = window.root("Branch");
    note(branch, "Plan");
    select({branch});
    auto* view = editor->textView();
    struct Case {
        int64_t tag;
        const char* title;
        platform::Window* panel;
    };
    const Case cases[] = {
        {110, "Table", &platform::TablePanel::sharedTablePanel()},
        {113, "Link", &platform::LinkPanel::sharedLinkPanel()},
    };
    for (const Case& c : cases) {
        auto* button = editor->toolButton(c.tag);
        ASSERT_TRUE(button) << c.tag;
        EXPECT_EQ(button->title(), c.title);
        EXPECT_TRUE(button->isEnabled());
        // The panels are shared and may still be open from earlier use. Hiding them first makes
        // sure that it's the click that shows them.
        c.panel->orderOut();
        button->performClick();
        EXPECT_TRUE(c.panel->isVisible()) << c.title;
        c.panel->orderOut();
    }
    view->setSelectedRange({4, 0});
    auto& tables = platform::TablePanel::sharedTablePanel();
    tables.setRows(1);
    tables.setColumns(3);
    // Sends the action the panel would send, with the panel's rows and columns as its input. The
    // caret ends up in the new table, so the text typed next lands in its first cell.
    view->performAction(platform::TablePanel::InsertTableAction, nullptr);
    view->insertText("cell");
    // The blanks around the address are there on purpose: the link stored in the note is expected
    // without them.
    platform::LinkPanel::sharedLinkPanel().setLinkTarget(" https://example.org/ ");
    view->setSelectedRange({0, 4});
    view->performAction(platform::LinkPanel::SetLinkAction, nullptr);
    editor->save();
    ASSERT_EQ(editor->notes().size(), 1u);
    const AttributedString text = editor->notes().front()->text();
    // The table starts on a paragraph of its own after "Plan", with one tab for each of its three
    // columns. Index 5 is therefore the "c" of "cell", the first character inside the table.
    EXPECT_EQ(text.string(), "Plan\ncell\t\t\t\n\n");
    const auto& row = text.attributesAtIndex(5).paragraphStyle;
    ASSERT_TRUE(row);
    EXPECT_EQ(row->textBlocks, (std::vector<platform::TextTableBlock>{{3, 0}}));
    ASSERT_TRUE(text.attributesAtIndex(0).link);
    EXPECT_EQ(text.attributesAtIndex(0).link->target, "https://example.org/");

    platform::Menu menu;
    editor->addTextViewMenuItems(menu);
    // The flag tells the editor's own items from those that go elsewhere: pictures and citations
    // need the editor, while the panel items must not be aimed at it.
    std::vector<std::pair<std::string, bool>> items; // action, targeted at the editor
    for (const auto& item : menu.itemArray())
        if (!item->isSeparatorItem())
            items.emplace_back(item->action(), item->target().get() == editor.get());
    EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{{"orderFrontSpacingPanel:", false},
                                                                 {"orderFrontListPanel:", false},
                                                                 {"orderFrontLinkPanel:", false},
                                                                 {"orderFrontTablePanel:", false},
                                                                 {"insertPicture:", true},
                                                                 {"managedCitations:", true}}));
}

TEST_F(QXTextNoteInspectorTest, CtrlBIAndUInThePaneSetTheFacesOfTheSelectionAndOfWhatIsTypedNext) {
    auto branch = window.root("Branch");
    note(branch, "plain");
    select({branch});
    auto view = editor->inspectorView();
    // This local window hides the fixture's shown() for the rest of the test, so the text is read
    // from the view itself.
    auto shown = std::make_shared<platform::Window>(platform::Rect{0, 0, 500, 300}, platform::Window::Titled);
    shown->contentView()->addSubview(view);
    auto* text = editor->noteTextView();
    // Key events are sent to the window, which passes them on to its first responder. Without this
    // the text view wouldn't get them.
    ASSERT_TRUE(shown->makeFirstResponder(text));
    auto press = [&](const char* key) {
        shown->sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, {}, platform::CommandKeyMask, 0,
                                                   shown.get(), key, key, false, 0xFFFF));
    };
    // Typing attributes: the words typed after the keys are bold, italic and underlined.
    text->setSelectedRange({5, 0});
    press("b");
    press("i");
    press("u");
    text->insertText(" faced");
    // In "plain faced" index 7 is the "a" of the second word, well inside what was typed after the
    // keys.
    const auto faced = text->textStorage().attributesAtIndex(7);
    ASSERT_TRUE(faced.font);
    EXPECT_TRUE(faced.font->bold);
    EXPECT_TRUE(faced.font->italic);
    EXPECT_EQ(std::get<int64_t>(text->valueForSelectedAttribute(platform::Attribute::UnderlineStyle)),
              platform::UnderlineStyle::Single);
    // The text before the caret must stay plain. It may have no font at all, which is why the font
    // is tested before its weight.
    EXPECT_FALSE(text->textStorage().attributesAtIndex(0).font && text->textStorage().attributesAtIndex(0).font->bold);
    // A selection: Ctrl+B makes it bold and again plain.
    text->setSelectedRange({0, 5});
    press("b");
    EXPECT_TRUE(text->textStorage().attributesAtIndex(2).font->bold);
    press("b");
    EXPECT_FALSE(text->textStorage().attributesAtIndex(2).font->bold);
    // The window ends with this test body, while the editor and its pane live until TearDown, so
    // the pane is taken out of the window first.
    shown->contentView()->subviews().front()->removeFromSuperview();
}
