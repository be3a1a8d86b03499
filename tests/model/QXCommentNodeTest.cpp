/*
 * Notes and comments are built from XML elements and followed through loading, editing, copying,
 * undoing and saving. The text of a note lies outside its element, in a storage entry named by the
 * element's target. Tests therefore fill the entries first, create the note, and let it read its
 * text when asked. A save notification sent through the document then makes notes write their RTF
 * and HTML entries, which the tests read back from the same storage. The helpers clear the undo
 * history after setting up, so what remains there comes from the test.
 */
#include "model/QXCommentNode.h"

#include "model/BranchTestSupport.h"
#include "model/QXConnectionNode.h"
#include "platform/text/AttributedString.h"

#include "utilities/HSBroadcaster.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The same name serves as the storage key of the RTF text, after "local:" as the note's target,
// and with ".html" added as the key of the HTML entry.
const std::string NoteName = "5F2C9E0A1B3D4C6E8F7A9B0C1D2E3F40";
// The \par becomes a line break and \'e9 the letter é, so the text read has two lines and six
// words.
const std::string NoteRTF = "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0 Meeting at nine\\par Bring the \\'e9clairs}";

struct QXCommentNodeTest : ::testing::Test, DocumentFixture {
    std::shared_ptr<QXBranchNode> branch = std::make_shared<QXBranchNode>();
    QXCommentNodeTest() {
        document->addRootBranch(branch);
        // The entry is in place before any note is made, because a note finds its text by looking
        // up its target there.
        services->entries[NoteName] = platform::Data(NoteRTF);
        endPass();
        undo->removeAllActions();
    }
    ~QXCommentNodeTest() override { endPass(); }

    // The sample's stored note, read into the branch.
    std::shared_ptr<QXCommentNode> storedNote() {
        // The element carries only title and target; the text stays in storage until the note is
        // asked for it.
        auto note = QXCommentNode::withParentXMLElement(
            branch.get(), elementOf("<note uid=\"{D}\" export=\"1\" target=\"local:" + NoteName +
                                    "\"><title xml:space=\"preserve\">Meeting notes</title></note>"));
        branch->addReference(note);
        endPass();
        // Adding the note is itself an undoable change, so it is dropped here to let tests see
        // what reading or editing records.
        undo->removeAllActions();
        return note;
    }
    // Nothing is written to disk: the observers are sent the same notification as on a save, and
    // the notes answer it by writing their entries.
    void save() {
        platform::Error error;
        document->observers()->send(&HSObserver::notifiedOfDocumentNodeSaveError, document.get(), &error);
    }
};

} // namespace

TEST(QXCommentNodeTitles, TitlesFromText) {
    struct Case {
        std::string text, title;
    };
    // A title is cut at 30 characters and trimmed of blanks. A very short first line takes the
    // second one along, so "Short" becomes "Short second line", while a longer first line stands
    // alone. Text with nothing but blanks gives "untitled".
    for (const Case& c : std::vector<Case>{
             {"Short\nsecond line\nthird", "Short second line"},
             {std::string(80, 'a'), std::string(30, 'a')},
             {"   \t ", "untitled"},
             {"", "untitled"},
             {"  Exactly ten and more on the line\nnext", "Exactly ten and more on the li"},
         })
        EXPECT_EQ(QXCommentNode::titleFromString(c.text), c.title) << c.text;
}

TEST(QXCommentNodeElements, PlainAndRichElements) {
    struct Case {
        std::string xml;
        bool plain;
        std::string title;
    };
    // A comment element is plain even with a target. A note is rich text when it points to a
    // stored body, and plain when its text stands in the element, which then also provides the
    // title.
    for (const Case& c : std::vector<Case>{
             {"<comment>An older comment</comment>", true, "An older comment"},
             {"<comment target=\"local:X\"><title>T</title></comment>", true, "T"},
             {"<note target=\"local:X\"><title>T</title></note>", false, "T"},
             {"<note>Element text</note>", true, "Element text"},
         }) {
        auto comment = QXCommentNode::withParentXMLElement(nullptr, elementOf(c.xml));
        EXPECT_EQ(comment->isPlainText(), c.plain) << c.xml;
        EXPECT_EQ(comment->storedTitle(), c.title) << c.xml;
    }
}

TEST_F(QXCommentNodeTest, ElementsWriteBackAndValidate) {
    auto contents = sampleContents();
    std::string written;
    auto first = contents.elementsForName("branch")[0];
    // The three samples cover a comment and a note on a branch and a comment that belongs to the
    // document as a whole.
    for (const auto& element : {first.elementsForName("comment")[0], first.elementsForName("note")[0],
                                contents.elementsForName("comment")[0]}) {
        auto comment = QXCommentNode::withParentXMLElement(nullptr, element);
        auto out = comment->XMLElement();
        EXPECT_EQ(out.name(), element.name());
        // The loop goes over the attributes read, so each must come back unchanged, while
        // additional ones in the output are left to the schema check.
        for (const auto& attribute : element.attributes())
            EXPECT_EQ(out.attributeValue(attribute.name()), attribute.stringValue()) << attribute.name();
        EXPECT_EQ(out.elementsForName("title")[0].stringValue(), element.elementsForName("title")[0].stringValue());
        EXPECT_EQ(out.elementsForName("connection").size(), element.elementsForName("connection").size());
        written += out.XMLString();
    }
    std::string log;
    // All written elements are checked together inside one branch element; the log gives the
    // validator's messages if it refuses them.
    EXPECT_TRUE(validatesAgainstContentsSchema("<branch>" + written + "</branch>", &log)) << log;
}

TEST_F(QXCommentNodeTest, LoadingLazilyRecordsNothing) {
    auto note = storedNote();
    EXPECT_FALSE(note->isLoaded());
    EXPECT_EQ(note->title(), "Meeting notes");
    // Counting the words needs the text and so triggers the load, which the next line confirms.
    EXPECT_EQ(note->countOfWords(), 6);
    EXPECT_TRUE(note->isLoaded());
    // The literal is split because the hex escape would otherwise take the "c" of "clairs" as
    // another digit.
    EXPECT_EQ(note->textString(), "Meeting at nine\nBring the \xC3\xA9"
                                  "clairs");
    endPass();
    // Loading must not look like an edit: had it recorded an action or marked the data as changed,
    // merely viewing a note would change the document.
    EXPECT_FALSE(undo->canUndo());
    EXPECT_FALSE(note->dataDirty());
    EXPECT_EQ(note->storedTitle(), "Meeting notes");
}

TEST_F(QXCommentNodeTest, UndoNeverEmptiesAViewedNote) {
    auto note = storedNote();
    // The text is replaced before anyone has read the stored one. The undo must still bring back
    // the stored text and not an empty note.
    note->setTextString("Rewritten");
    EXPECT_EQ(note->storedTitle(), "Rewritten");
    endPass();
    EXPECT_EQ(undo->undoActionName(), "Text Note");
    undo->undo();
    EXPECT_EQ(note->textString(), "Meeting at nine\nBring the \xC3\xA9"
                                  "clairs");
    undo->redo();
    EXPECT_EQ(note->textString(), "Rewritten");
    save();
    EXPECT_EQ(platform::AttributedString::fromData(services->entries[NoteName])->string(), "Rewritten");
    EXPECT_NE(services->entries[NoteName + ".html"].string().find("<p>Rewritten</p>"), std::string::npos);
}

TEST_F(QXCommentNodeTest, CopiesOfUnloadedNotesCarryTheirText) {
    auto note = storedNote();
    // The copy must carry the text even though the original is still unloaded, and making it must
    // not load the original.
    auto copy = std::static_pointer_cast<QXCommentNode>(note->copy());
    EXPECT_FALSE(note->isLoaded());
    // A target of its own keeps the copy from writing over the entry of the original when either
    // is saved.
    EXPECT_NE(copy->targetRef(), note->targetRef());
    EXPECT_TRUE(copy->targetRef().starts_with("local:"));
    EXPECT_EQ(copy->RTFRepresentationName().size(), 32u);
    branch->addReference(copy);
    save();
    auto plain = [&](const std::string& name) {
        return platform::AttributedString::fromData(services->entries[name])->string();
    };
    EXPECT_EQ(plain(copy->RTFRepresentationName()), "Meeting at nine\nBring the \xC3\xA9"
                                                    "clairs");
    EXPECT_EQ(plain(NoteName), plain(copy->RTFRepresentationName()));
    EXPECT_TRUE(services->entries.count(copy->HTMLRepresentationName()));
}

TEST_F(QXCommentNodeTest, SavingWritesChangedAndMissingEntriesOnly) {
    auto note = storedNote();
    save();
    // The HTML entry was missing: the text is loaded and both entries written.
    EXPECT_TRUE(services->entries.count(NoteName + ".html"));
    // The note is unchanged and both its entries exist by now, so the second save must leave this
    // foreign text alone.
    services->entries[NoteName] = platform::Data(std::string_view("{\\rtf1 changed behind our back}"));
    save();
    EXPECT_EQ(services->entries[NoteName].string(), "{\\rtf1 changed behind our back}");
    // A note emptied on purpose is a change like any other: the entry is written, and with no
    // content at all rather than an RTF frame around nothing.
    note->setTextString("");
    save();
    EXPECT_TRUE(services->entries[NoteName].empty());
}

// The HTML entry is the body's entry with its extension replaced, as std::filesystem replaces one.
TEST(QXCommentNodeEntries, HTMLEntryReplacesTheBodysExtension) {
    struct Case {
        std::string target, html;
    };
    // Only the part after the last dot of the file name is replaced. Dots in folder names do not
    // count, nor does the dot that starts a hidden name. An empty local name or a target that is
    // not local has no HTML entry.
    for (const Case& c : std::vector<Case>{
             {"local:{6ABC519D-9392}", "{6ABC519D-9392}.html"},
             {"local:body.rtf", "body.html"},
             {"local:archive.tar.gz", "archive.tar.html"},
             {"local:Resources/notes.d/body", "Resources/notes.d/body.html"},
             {"local:.hidden", ".hidden.html"},
             {"local:notes/.hidden", "notes/.hidden.html"},
             {"local:ends.", "ends.html"},
             {"local:..", "...html"},
             {"local:.", "..html"},
             {"local:folder/", "folder/.html"},
             {"local:", ""},
             {"file:/home/someone/body.rtf", ""},
         }) {
        QXCommentNode note;
        note.setTargetRef(c.target);
        EXPECT_EQ(note.HTMLRepresentationName(), c.html) << c.target;
        // For an empty name the comparison would fail, as replace_extension() turns an empty path
        // into ".html".
        if (!c.html.empty()) {
            EXPECT_EQ(note.HTMLRepresentationName(),
                      std::filesystem::path(note.RTFRepresentationName()).replace_extension("html").string());
        }
    }
}

TEST_F(QXCommentNodeTest, NewNotesGetTargetsAndTitles) {
    auto note = branch->addTextnote();
    EXPECT_EQ(note->targetRef(), "local:" + note->uniqueId());
    EXPECT_EQ(note->title(), "Text Note");
    note->setTextString("  First words of a note\nand more");
    EXPECT_EQ(note->storedTitle(), "First words of a note");
    // A note that belongs to no branch still gets a target from its own id, so its element can be
    // written.
    auto loose = std::make_shared<QXCommentNode>();
    loose->setTextString("x");
    auto element = loose->XMLElement();
    EXPECT_EQ(element.attributeValue("target"), "local:" + loose->uniqueId());
    EXPECT_EQ(element.name(), "note");
}

TEST_F(QXCommentNodeTest, FloatingCommentsAndCitations) {
    auto comment = std::make_shared<QXCommentNode>();
    document->addComment(comment);
    comment->setFloatingTargetNode(branch.get());
    EXPECT_EQ(comment->floatingTargetNode(), branch.get());
    // The link is set on the comment alone, yet the document and the branch must both find it from
    // their side.
    EXPECT_EQ(document->commentsLinkedTo(branch.get()).size(), 1u);
    EXPECT_EQ(branch->allSources().size(), 1u);

    auto note = storedNote();
    // The note's text is loaded before the notification, so that there is text whose citations can
    // become outdated.
    note->text();
    document->notifyPropertyChange("citations");
    EXPECT_TRUE(note->citationsDirty());
    note->validateCitations();
    EXPECT_FALSE(note->citationsDirty());
}

TEST_F(QXCommentNodeTest, RTFDDocumentAttributesAreKeptForSaving) {
    platform::DocumentAttributes attributes;
    attributes.paperWidth = 500;
    platform::AttributedString stored("From a flat file");
    // This replaces the RTF entry from the constructor and has to happen before the note reads it.
    services->entries[NoteName] = stored.RTFDFromRange(stored.fullRange(), attributes);
    auto note = storedNote();
    // textString() has nothing to give at this point, while text() on the next line fetches the
    // stored body along with its document attributes.
    EXPECT_EQ(note->textString(), std::nullopt);
    EXPECT_EQ(note->text().string(), "From a flat file");
    EXPECT_EQ(note->attributes().paperWidth, 500);
    note->setTextString("Changed");
    save();
    platform::DocumentAttributes read;
    auto saved = platform::AttributedString::fromData(services->entries[NoteName], {}, &read);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->string(), "Changed");
    // The entry came in as RTFD and goes out as RTF, yet the paper width of 500 must survive both
    // the new text and the change of format.
    EXPECT_EQ(read.documentType, platform::DocumentType::RTF);
    EXPECT_EQ(read.paperWidth, 500);
}

// A table and a link in a note's text are saved in its RTF entry and come back when the document is read again.
TEST_F(QXCommentNodeTest, TablesAndLinksAreSavedAndReadBack) {
    auto note = storedNote();
    platform::MutableAttributedString text;
    text.appendString(std::string_view("Plan\n"), platform::TextAttributes());
    platform::TextAttributes row;
    platform::ParagraphStyle style;
    style.textBlocks = {platform::TextTableBlock{2, 0}};
    row.paragraphStyle = style;
    // Each cell's text ends with a tab and the row with a line break, and the whole run carries
    // the table block in its paragraph style.
    text.appendString(std::string_view("left\tright\t\n"), row);
    platform::TextAttributes linked;
    linked.link = platform::TextLink{"https://example.org/a", true};
    text.appendString(std::string_view("site"), linked);
    note->setText(text);
    save();

    // A second note on the same target has to take its text from the entry, so the checks see what
    // was saved and not what the first note still holds.
    auto reread = QXCommentNode::withParentXMLElement(
        branch.get(), elementOf("<note uid=\"{E}\" target=\"local:" + NoteName + "\"><title>t</title></note>"));
    const platform::AttributedString read = reread->text();
    EXPECT_EQ(read.string(), "Plan\nleft\tright\t\nsite");
    struct Case {
        size_t index;
        bool inRow;
    };
    // "Plan" and its line break fill 0 to 4, the row 5 to 16, and "site" starts at 17. Index 5 is
    // in the first cell and 10 in the second, while 0 and 17 lie outside the table.
    for (const Case& c : {Case{0, false}, Case{5, true}, Case{10, true}, Case{17, false}}) {
        const auto& stored = read.attributesAtIndex(c.index).paragraphStyle;
        const bool inRow = stored && !stored->textBlocks.empty();
        EXPECT_EQ(inRow, c.inRow) << c.index;
        if (inRow) {
            EXPECT_EQ(stored->textBlocks.front(), (platform::TextTableBlock{2, 0})) << c.index;
        }
    }
    platform::Range range;
    auto link = read.attributeAtIndex(platform::Attribute::Link, 17, &range);
    // The type is asserted first because std::get throws when the variant holds something else.
    ASSERT_TRUE(std::holds_alternative<platform::TextLink>(link));
    EXPECT_EQ(std::get<platform::TextLink>(link).target, "https://example.org/a");
    // The link must cover exactly the four characters of "site" from index 17, without spreading
    // into the table row.
    EXPECT_EQ(range, (platform::Range{17, 4}));
}
