/*
 * Checks bibliography sources from reading XML up to saving a document. A source comes from an XML
 * string through read(), or from a type name with an attribute map, and is examined through its
 * string values, its descriptions or the XML it writes. The first tests use sources without a
 * parent; the SourceEditingTest cases need a document with undo and a change recorder. There the
 * order of calls matters: endStep() closes an undo step and recorder->take() empties the record,
 * so leftovers of the set-up are drained before a check.
 */
#include "bibliography/BibliographyTestSupport.h"

#include "model/QXBibliographyBook.h"
#include "model/QXBibliographyFilm.h"
#include "model/QXBibliographyInternetSite.h"
#include "model/QXBibliographyJournalArticle.h"
#include "platform/xml/XMLDocument.h"

using namespace bibliographytest;
using platform::XMLElement;

namespace {

// Gives null when the type is missing or has no class, so a result needs a check before it is
// used.
std::shared_ptr<QXBibliographySourceNode> read(const std::string& xml) {
    return QXBibliographySourceNode::withParentXMLElement(nullptr, XMLElement::withXMLString(xml));
}

std::string text(const QXBibliographySourceNode& source, const std::string& name) {
    return source.stringValueForAttributeDefaults(name, "<none>");
}

struct Names {
    std::optional<std::string> first, middle, last;
};

Names namesOf(const QXPersonItem& person) {
    return {person.firstName(), person.middleName(), person.lastName()};
}

} // namespace

TEST(QXBibliographySourceNodeTest, TypesWithAClassMakeTheirClassAndOthersNothing) {
    EXPECT_FALSE(read("<source n=\"Report\"><properties.list/></source>"));
    EXPECT_FALSE(read("<source><properties.list/></source>"));
    EXPECT_FALSE(QXBibliographySourceNode::withTypeAttributes(QXBibliographyTypeAll));
    EXPECT_FALSE(QXBibliographySourceNode::hasClassForType("Misc"));
    EXPECT_TRUE(std::dynamic_pointer_cast<QXBibliographyBook>(read("<source n=\"Book\"/>")));
    EXPECT_TRUE(std::dynamic_pointer_cast<QXBibliographyFilm>(read("<source n=\"Film\"/>")));
    EXPECT_TRUE(std::dynamic_pointer_cast<QXBibliographyJournalArticle>(
        QXBibliographySourceNode::withTypeAttributes("JournalArticle")));
    auto site = QXBibliographySourceNode::withTypeAttributes("InternetSite");
    ASSERT_TRUE(std::dynamic_pointer_cast<QXBibliographyInternetSite>(site));
    EXPECT_EQ(site->type(), "InternetSite");
    // The kind decides which values a setter takes: SettingValuesRecordsUndoAndNotifies shows a
    // string refused for a person attribute and a person list refused for a text.
    EXPECT_EQ(site->typeForAttributeName("ProducerName"), QXBibliographySourceNode::Persons);
    EXPECT_EQ(site->typeForAttributeName("url"), QXBibliographySourceNode::Text);
    // A film's writer is a person role, its distributor a text.
    auto film = QXBibliographySourceNode::withTypeAttributes("Film");
    EXPECT_EQ(film->typeForAttributeName("Writer"), QXBibliographySourceNode::Persons);
    EXPECT_EQ(film->typeForAttributeName("distributor"), QXBibliographySourceNode::Text);
}

// The prefix is cut by length, not compared: "source." and "abcdefg" both have seven characters,
// so "abcdefgyear" becomes "year". "src" is too short to leave a name, and a p without v sets
// nothing.
TEST(QXBibliographySourceNodeTest, PropertyNamesLoseTheirFirstSevenCharacters) {
    auto book = read("<source n=\"Book\"><properties.list><p n=\"source.title\" v=\"X\"/><p n=\"abcdefgyear\" "
                     "v=\"1999\"/><p n=\"src\" v=\"ignored\"/><p n=\"source.city\"/></properties.list>"
                     "<properties.list><p n=\"source.publisher\" v=\"Last list\"/></properties.list></source>");
    ASSERT_TRUE(book);
    // Only the last properties.list counts.
    EXPECT_EQ(text(*book, "publisher"), "Last list");
    // The title stood in the first list, which is passed over as a whole and not merged with the
    // last one.
    EXPECT_EQ(text(*book, "title"), "<none>");
    book = read("<source n=\"Book\" Id=\"{E}\"><properties.list><p n=\"source.title\" v=\"X\"/><p n=\"abcdefgyear\" "
                "v=\"1999\"/><p n=\"src\" v=\"ignored\"/><p n=\"source.city\"/></properties.list></source>");
    EXPECT_EQ(text(*book, "title"), "X");
    EXPECT_EQ(text(*book, "year"), "1999");
    EXPECT_EQ(text(*book, "city"), "<none>");
    // Title and year are the two. The id does not count here, although it can be read by the name
    // "id" as the next test does.
    EXPECT_EQ(book->allAttributes().size(), 2u);
    EXPECT_EQ(book->uniqueId(), "{E}");
}

TEST(QXBibliographySourceNodeTest, WrittenSourcesReadBackWithTheirIdAndValues) {
    // The values are ones a round trip could damage: characters that XML must escape, a list of
    // two persons and an empty list. "Unwritten" is not an attribute of a film and does not
    // survive.
    auto film = QXBibliographySourceNode::withTypeAttributes(
        "Film", {{"title", std::string("Rope & <Knot>")},
                 {"Writer", QXPersonList{QXPersonItem::withString("Arthur Laurents"), QXPersonItem::withString("Hume")}},
                 {"Director", QXPersonList{}},
                 {"Distributor", QXPersonList{QXPersonItem::withString("Big Studio")}},
                 {"Unwritten", QXPersonList{QXPersonItem::withString("Nobody")}}});
    // No id was passed in, so the source made its own; reading must restore this one and not make
    // another.
    const std::string id = film->uniqueId();
    XMLElement element = film->XMLElement();
    auto back = QXBibliographySourceNode::withParentXMLElement(nullptr, XMLElement::withXMLString(element.XMLString()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type(), "Film");
    EXPECT_EQ(back->uniqueId(), id);
    EXPECT_EQ(text(*back, "id"), id);
    EXPECT_EQ(text(*back, "title"), "Rope & <Knot>");
    EXPECT_EQ(text(*back, "Writer"), "Arthur Laurents; Hume");
    // An empty list comes back as present with an empty text, not as absent.
    EXPECT_EQ(text(*back, "Director"), "");
    EXPECT_EQ(text(*back, "Distributor"), "Big Studio");
    EXPECT_EQ(text(*back, "Unwritten"), "<none>");
    // The joined text cannot show how a name was split, so the list itself is examined: a single
    // word is the last name and leaves the first name absent.
    const auto* writers = std::get_if<QXPersonList>(back->attribute("Writer"));
    ASSERT_TRUE(writers);
    ASSERT_EQ(writers->size(), 2u);
    EXPECT_EQ((*writers)[1]->lastName(), "Hume");
    EXPECT_FALSE((*writers)[1]->firstName());
    // Writing again gives the same element.
    EXPECT_EQ(back->XMLElement().XMLString(), element.XMLString());
}

// The value moves to the lowercase key and nothing stays under the old one, so there is a single
// key to look up.
TEST(QXBibliographySourceNodeTest, AnInternetSiteMovesURLToUrl) {
    auto site = read("<source n=\"InternetSite\"><properties.list><p n=\"source.URL\" v=\"https://a.example\"/>"
                     "</properties.list></source>");
    ASSERT_TRUE(site);
    EXPECT_EQ(text(*site, "url"), "https://a.example");
    EXPECT_FALSE(site->attribute("URL"));
}

// A text is split at each whitespace character, newline and tab included. The last piece is the
// last name, the first of several is the first name, and those between are joined with spaces as
// the middle name. Two spaces in a row leave an empty piece: "John  Smith" splits into "John", ""
// and "Smith", so its middle name is empty, not absent. An empty text is one empty piece, hence an
// empty last name.
TEST(QXBibliographySourceNodeTest, PersonTexts) {
    const struct {
        const char* text;
        Names names;
    } cases[] = {
        {"Smith", {std::nullopt, std::nullopt, "Smith"}},
        {"John Smith", {"John", std::nullopt, "Smith"}},
        {"John F Smith", {"John", "F", "Smith"}},
        {"John Fitzgerald Ken Smith", {"John", "Fitzgerald Ken", "Smith"}},
        {"John  Smith", {"John", "", "Smith"}},
        {"", {std::nullopt, std::nullopt, ""}},
        {"Ana\nLuísa\tBörg", {"Ana", "Luísa", "Börg"}},
    };
    for (const auto& c : cases) {
        const Names names = namesOf(*QXPersonItem::withString(c.text));
        EXPECT_EQ(names.first, c.names.first) << c.text;
        EXPECT_EQ(names.middle, c.names.middle) << c.text;
        EXPECT_EQ(names.last, c.names.last) << c.text;
    }
    // The space before the last name is written even without a first name, while an absent middle
    // name adds no space of its own.
    EXPECT_EQ(QXPersonItem::withString("Smith")->stringRepresentation(), " Smith");
    EXPECT_EQ(QXPersonItem::withString("John F Smith")->stringRepresentation(), "John F Smith");
    EXPECT_EQ(QXPersonItem(std::nullopt, std::nullopt, std::nullopt).stringRepresentation(), "");

    // Element form: "v" only where a name is present; unknown names are ignored.
    QXPersonItem person("Ann", "Lee", std::nullopt);
    // The constructor takes first, last and middle name, and the properties are written in that
    // same order.
    EXPECT_EQ(person.XMLElement().XMLString(),
              "<person><properties.list><p n=\"person.firstName\" v=\"Ann\"/><p n=\"person.lastName\" v=\"Lee\"/>"
              "<p n=\"person.middleName\"/></properties.list></person>");
    auto read = QXPersonItem::withXMLElement(XMLElement::withXMLString(
        "<person><properties.list><p n=\"person.lastName\" v=\"Lee\"/><p n=\"person.nickName\" v=\"Al\"/>"
        "<p n=\"other.firstName\" v=\"No\"/></properties.list></person>"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stringRepresentation(), " Lee");
}

TEST(QXBibliographySourceNodeTest, Descriptions) {
    auto book = [](QXBibliographyAttributes attributes) {
        return QXBibliographySourceNode::withTypeAttributes("Book", attributes);
    };
    auto persons = [](std::initializer_list<const char*> names) {
        QXPersonList list;
        for (const char* name : names)
            list.push_back(QXPersonItem::withString(name));
        return list;
    };
    // An attribute after the first position brings its separator even if nothing stands before it,
    // so an author alone reads "; Ann Lee". Persons are joined by ", ", and a sole last name keeps
    // its leading space, which gives two spaces before "Smith". The short form leaves out year and
    // city. A description that comes out empty is replaced by the type name: an empty title with a
    // city gives "; Oslo" in full but "Book" in short.
    const struct {
        std::shared_ptr<QXBibliographySourceNode> source;
        const char* description;
        const char* shortDescription;
    } cases[] = {
        {book({{"title", std::string("T")}, {"Author", persons({"Ann Lee"})}, {"year", std::string("1999")}}),
         "T; Ann Lee; 1999", "T; Ann Lee"},
        {book({{"Author", persons({"Ann Lee"})}}), "; Ann Lee", "; Ann Lee"},
        {book({{"title", std::string("T")}, {"Author", persons({"Ann Lee", "Bo Ek", "Smith"})}}),
         "T; Ann Lee, Bo Ek,  Smith", "T; Ann Lee, Bo Ek,  Smith"},
        {book({{"title", std::string("")}, {"city", std::string("Oslo")}, {"comments", std::string("not listed")}}),
         "; Oslo", "Book"},
        {book({}), "Book", "Book"},
        {QXBibliographySourceNode::withTypeAttributes(
             "Film", {{"title", std::string("F")}, {"Director", persons({"Al Hitch"})}, {"year", std::string("1948")}}),
         "F; Al Hitch; 1948", "F; Al Hitch"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.source->sourceDescription(), c.description);
        EXPECT_EQ(c.source->shortSourceDescription(), c.shortDescription);
    }
    // A person list at position 0 takes no separators.
    EXPECT_EQ(book({{"Author", persons({"Ann Lee", "Bo Ek"})}})->sourceDescriptionWithAttributes({"Author"}),
              "Ann LeeBo Ek");
}

// A caller who wants the values in the copy has to transfer them, since neither they nor the id
// are taken over.
TEST(QXBibliographySourceNodeTest, ACopyIsABlankSourceOfTheSameClass) {
    auto film = QXBibliographySourceNode::withTypeAttributes("Film", {{"title", std::string("F")}});
    auto copy = std::dynamic_pointer_cast<QXBibliographyFilm>(film->copy());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->allAttributes().empty());
    EXPECT_NE(copy->uniqueId(), film->uniqueId());
}

struct SourceEditingTest : DocumentFixture {};

TEST_F(SourceEditingTest, SettingValuesRecordsUndoAndNotifies) {
    auto book = addBook("T");
    endStep();
    recorder->take();
    undo->removeAllActions();

    // None of these three calls changes the book: the first value is the current one, the second
    // is a string for a person attribute, the third a person list for a text. Such a call leaves
    // no undo action and no notification.
    book->setValueForAttribute(std::string("T"), "title");
    book->setValueForAttribute(std::string("a string"), "Author");
    book->setValueForAttribute(QXPersonList{}, "title");
    endStep();
    EXPECT_FALSE(undo->canUndo());
    EXPECT_TRUE(recorder->take().empty());

    book->setValueForAttribute(std::string("1999"), "year");
    endStep();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"source year"});
    // Undoing a first setting removes the attribute instead of leaving it empty, and it notifies
    // just as the edit did.
    undo->undo();
    EXPECT_FALSE(book->attribute("year"));
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"source year"});
    undo->redo();
    EXPECT_EQ(text(*book, "year"), "1999");

    // Defaults: an equal default changes nothing; the same person text always makes a new list.
    book->setStringValueForAttributeDefaults("", "city", std::string());
    book->setValueForAttributeDefaults(std::nullopt, "edition", std::string());
    endStep();
    EXPECT_FALSE(book->attribute("city"));
    recorder->take();
    // The text is split at semicolons and the blank piece in the middle is dropped, which leaves
    // Doe and Roe.
    book->setStringValueForAttributeDefaults("Doe;  ; Roe", "Author", std::string());
    endStep();
    ASSERT_EQ(std::get<QXPersonList>(*book->attribute("Author")).size(), 2u);
    book->setStringValueForAttributeDefaults("Doe;  ; Roe", "Author", std::string());
    endStep();
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"source Author", "source Author"}));
    // Two undos are needed because the repeated text made a step of its own; the first goes back
    // to the earlier, equal list.
    undo->undo();
    undo->undo();
    EXPECT_FALSE(book->attribute("Author"));
}

TEST_F(SourceEditingTest, TheDocumentSavesSourcesThatTheSchemaAccepts) {
    auto book = addBook("Maps", "Ada M Example");
    book->setValueForAttribute(std::string("2024"), "year");
    auto saved = packagetest::save(*document);
    const std::string part = packagetest::entry(saved, "bibliographysources.xml");
    // The schema check needs an external tool and is skipped without it; the reading back below
    // runs either way.
    if (packagetest::haveXmllint()) {
        std::string messages;
        EXPECT_TRUE(packagetest::validatesAgainstSchema(part, "hldocument3.xsd", &messages)) << messages;
    }
    // From here document is the reopened one, while book is still the source of the earlier
    // document. Comparing the two shows that a source keeps its id through saving, which links in
    // texts depend on.
    openDocument(saved);
    auto sources = document->bibliographySources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]->uniqueId(), book->uniqueId());
    EXPECT_EQ(sources[0]->sourceDescription(), "Maps; Ada M Example; 2024");
    EXPECT_EQ(sources[0]->parentNode(), document.get());
}
