/*
 * Checks the links that tie citations in a text to the citation nodes of a document. A link holds
 * a source id, a citation id and pages; a node holds source, owner and pages. Merging to the
 * reference makes the owner's nodes follow the links in the text, merging from the reference makes
 * the links follow the nodes, and the light refresh updates a text by source and pages. The tests
 * build texts with linked() and concatenated(), run one of these and compare the outcome through
 * shape() or the list of nodes.
 */
#include "bibliography/BibliographyTestSupport.h"

#include "model/QXCitationLinks.h"
#include "platform/foundation/Exception.h"
#include "platform/text/MutableAttributedString.h"
#include "utilities/QXCitations.h"

using namespace bibliographytest;
using platform::AttributedString;
using platform::MutableAttributedString;
using platform::XMLElement;

namespace {

// With isURL false the target is the same but the link is not marked as a URL, and citations()
// then passes it over.
AttributedString linked(const std::string& shown, const std::string& target, bool isURL = true) {
    platform::TextAttributes attributes;
    attributes.link = platform::TextLink{target, isURL};
    return AttributedString(shown, attributes);
}

AttributedString concatenated(std::initializer_list<AttributedString> parts) {
    MutableAttributedString text;
    for (const auto& part : parts)
        text.appendAttributedString(part);
    return text;
}

// The text with each citation link as "[shown|citation id|pages]".
std::string shape(const AttributedString& text) {
    // The plain text between links is copied too, so one comparison also catches characters lost
    // or moved around them. This relies on citations() giving its entries in text order without
    // overlap, as each gap is measured from the end of the previous entry. A "-" stands for an
    // absent id or absent pages.
    std::string result;
    size_t position = 0;
    for (const auto& entry : citations(text)) {
        result += text.substring({position, entry.index - position});
        result += "[" + text.substring({entry.index, entry.length}) + "|" + entry.citation.value_or("-") + "|" +
                  entry.info.value_or("-") + "]";
        position = entry.index + entry.length;
    }
    return result + text.substring({position, text.length() - position});
}

} // namespace

TEST(QXCitationURLTest, BuiltLinksParseBackToTheirParts) {
    // Several parts contain characters with a meaning of their own in a URL. They must be escaped
    // when the link is built, or "a/b" would be taken apart at its slash and "#3" would begin a
    // fragment.
    const struct {
        std::string source, citation, info;
    } cases[] = {
        {"{A}", "{B}", "3-4"},
        {"{A}", "", ""},
        {"{0B6F2A4E-3C1D-4E5F-8A9B-1C2D3E4F5A6B}", "{C1C10000-0000-4000-8000-000000000002}", "1, 3, 4-7, 12"},
        {"{A}", "", "p. 12 #3 / ä?&="},
        {"a/b", "c/d", "#"},
    };
    for (const auto& c : cases) {
        auto url = citationURLForSourceUIDCitationUIDInfo(c.source, c.citation, c.info);
        ASSERT_TRUE(url);
        EXPECT_TRUE(url->starts_with("citation://")) << *url;
        // Info starts as "<unset>" because the parser leaves that string alone when the link has
        // no pages. A caller who reuses a variable would keep its old content.
        std::string source, citation, info = "<unset>";
        ASSERT_TRUE(getSourceUIDCitationUIDInfo(*url, &source, &citation, &info)) << *url;
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(citation, c.citation);
        EXPECT_EQ(info, c.info.empty() ? "<unset>" : c.info) << *url;
    }
    // The source is the host, the citation the path and the pages the fragment; braces are escaped
    // as %7B and %7D.
    EXPECT_EQ(*citationURLForSourceUIDCitationUIDInfo("{A}", "{B}", "3-4"), "citation://%7BA%7D/%7BB%7D#3-4");
    // Refused are another scheme, a missing source id with or without a path, a link without the
    // two slashes, and a broken percent escape.
    for (const char* bad : {"http://{A}/{B}", "citation://", "citation:///x", "citation:{A}", "citation://%zz"})
        EXPECT_FALSE(getSourceUIDCitationUIDInfo(bad, nullptr, nullptr, nullptr)) << bad;
}

TEST(QXCitationURLTest, OnlyURLLinksOfTheSchemeAreCitations) {
    const std::string url = *citationURLForSourceUIDCitationUIDInfo("{A}", "{B}", "7");
    // Three links, one citation: "(b)" has the right target but is not marked as a URL, and "web"
    // has another scheme. "See " takes four characters, so the citation starts at 4.
    auto text = concatenated({AttributedString("See "), linked("(a)", url), AttributedString(" and "),
                              linked("(b)", url, false), linked("web", "https://example.org")});
    auto entries = citations(text);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, "{A}");
    EXPECT_EQ(entries[0].citation, "{B}");
    EXPECT_EQ(entries[0].info, "7");
    EXPECT_EQ(entries[0].index, 4u);
    EXPECT_EQ(entries[0].length, 3u);
}

struct CitationTest : DocumentFixture {};

TEST_F(CitationTest, CitationStrings) {
    auto source = addBook("Short", "Desc");
    // "title; Author" of an author with only a last name reads "Short;  Desc": set the title so that the short
    // description is exactly 'Short; Desc'.
    source->setValueForAttribute(QXPersonList{std::make_shared<QXPersonItem>("Desc", std::nullopt, std::nullopt)},
                                 "Author");
    // Empty and absent pages differ here: an empty string still brings the comma and the space,
    // nullopt leaves both out.
    const struct {
        std::optional<std::string> pages;
        const char* shown;
    } cases[] = {{"12", "(Short; Desc, 12)"}, {"", "(Short; Desc, )"}, {std::nullopt, "(Short; Desc)"}};
    for (const auto& c : cases)
        EXPECT_EQ(addCitation(*source, c.pages)->citationString(), c.shown);
    // A detached citation or one whose source is gone has an empty description.
    EXPECT_EQ(QXCitationNode("{gone}", "{o}").citationString(), "()");
}

TEST_F(CitationTest, ElementFormAndReading) {
    auto source = addBook("T");
    auto citation = addCitation(*source, "4-7");
    // The element carries no Id. A citation therefore gets a new id when its document is read
    // again, and stored links cannot count on the old one.
    EXPECT_EQ(citation->XMLElement().XMLString(),
              "<citation><properties.list><p n=\"citation.source\" v=\"" + source->uniqueId() +
                  "\"/><p n=\"citation.owner\" v=\"" + branch->uniqueId() +
                  "\" t=\"ref\"/><p n=\"citation.pages\" v=\"4-7\"/></properties.list></citation>");
    // A citation with neither source nor owner writes no element at all.
    EXPECT_FALSE(QXCitationNode().XMLElement());

    // An Id is taken over where the element has one. Empty pages are read as absent, a missing
    // owner as an empty string, and an unknown property is passed over. The difference between
    // empty and absent pages is thus gone after reading.
    auto read = QXCitationNode::withParentXMLElement(
        nullptr, XMLElement::withXMLString("<citation Id=\"{C}\"><properties.list><p n=\"citation.source\" v=\"{S}\"/>"
                                           "<p n=\"citation.pages\" v=\"\"/><p n=\"citation.other\" v=\"x\"/>"
                                           "</properties.list></citation>"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->uniqueId(), "{C}");
    EXPECT_EQ(read->source(), "{S}");
    EXPECT_EQ(read->owner(), "");
    EXPECT_FALSE(read->pages());

    platform::Error error;
    EXPECT_FALSE(QXCitationNode::withParentXMLElement(nullptr, XMLElement::withXMLString("<source/>"), &error));
    EXPECT_EQ(error.failureReason, "QXCitationNode cannot be created from XML element with name source");
}

TEST_F(CitationTest, SettersRecordUndo) {
    auto source = addBook("T");
    auto citation = addCitation(*source, "1");
    // Closes the step that made the book and the citation, so that the undos below take back
    // single setter calls and not the set-up.
    endStep();
    recorder->take();
    citation->setPages(std::string("1"));
    EXPECT_TRUE(recorder->take().empty());
    citation->setPages(std::string("2-3"));
    endStep();
    citation->setOwner("{other}");
    endStep();
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"citation pages", "citation owner"}));
    // The steps come back in reverse order: first the owner, with the source untouched, then the
    // pages.
    undo->undo();
    EXPECT_EQ(citation->owner(), branch->uniqueId());
    EXPECT_EQ(citation->source(), source->uniqueId());
    undo->undo();
    EXPECT_EQ(citation->pages(), "1");
}

TEST_F(CitationTest, MergingATextWithoutLinks) {
    auto source = addBook("T", "Ann Lee");
    auto first = addCitation(*source, "12");
    auto second = addCitation(*source);
    endStep();

    const AttributedString plain("Hello world, again.");
    // Neither citation has a link in the text, so both are inserted at position 5, right after
    // "Hello", in the order they were added. Without a position they go to the end.
    EXPECT_EQ(shape(attributedStringMergeCitationsFromReference(plain, *branch, 5)),
              "Hello[(T; Ann Lee, 12)|" + first->uniqueId() + "|12][(T; Ann Lee)|" + second->uniqueId() +
                  "|-] world, again.");
    EXPECT_EQ(shape(attributedStringMergeCitationsFromReference(plain, *branch)),
              "Hello world, again.[(T; Ann Lee, 12)|" + first->uniqueId() + "|12][(T; Ann Lee)|" +
                  second->uniqueId() + "|-]");

    // Merging to the reference removes both citations in one undo step.
    const auto result = attributedStringMergeCitationsToReference(plain, *branch);
    EXPECT_EQ(result.string(), plain.string());
    EXPECT_TRUE(document->citations().empty());
    endStep();
    undo->undo();
    // The comparison is by pointer: undo must bring back the same nodes in their old order, not
    // equal copies.
    EXPECT_EQ(document->citations(), (std::vector<std::shared_ptr<QXCitationNode>>{first, second}));
    // Nothing at all: the text as it is.
    auto other = std::make_shared<QXBranchNode>();
    document->addRootBranch(other);
    EXPECT_EQ(attributedStringMergeCitationsFromReference(plain, *other).string(), plain.string());
}

TEST_F(CitationTest, MergingToTheReferenceCopiesRepeatedLinksAndDropsUnknownSources) {
    auto source = addBook("T");
    auto citation = addCitation(*source, "3");
    endStep();
    const std::string url = *citationURLForCitation(*citation);
    const std::string unknown = *citationURLForSourceUIDCitationUIDInfo("{no such source}", "", "9");
    auto text = concatenated({AttributedString("A "), linked("(old)", url), AttributedString(" B "),
                              linked("(old)", url), AttributedString(" C "), linked("(x)", unknown),
                              AttributedString(".")});

    // The first "(old)" keeps the existing citation. The second gets a node of its own with the
    // same source and pages, so that no two places share an id. The link with the unknown source
    // goes together with its text "(x)", which leaves " C " directly before the full stop. The
    // shown "(old)" gives way to the current citation string.
    auto merged = attributedStringMergeCitationsToReference(text, *branch);
    auto owned = document->citationsForOwner(branch->uniqueId());
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned[0], citation);
    EXPECT_NE(owned[1]->uniqueId(), citation->uniqueId());
    EXPECT_EQ(owned[1]->pages(), "3");
    EXPECT_EQ(owned[1]->source(), source->uniqueId());
    EXPECT_EQ(shape(merged), "A [(T, 3)|" + citation->uniqueId() + "|3] B [(T, 3)|" + owned[1]->uniqueId() +
                                 "|3] C .");
    // The rebuilt links carry only the link attribute.
    const auto& attributes = merged.attributesAtIndex(2);
    EXPECT_TRUE(attributes.link);
    EXPECT_FALSE(attributes.font);

    // Merging the result again changes nothing in the document.
    endStep();
    // Each link now carries the id of its own node, so a second merge has nothing to copy or
    // delete.
    attributedStringMergeCitationsToReference(merged, *branch);
    EXPECT_EQ(document->citationsForOwner(branch->uniqueId()), owned);
    endStep();
    // A link without id finds its citation by source and pages; a new pair makes a new citation.
    auto fresh = concatenated({linked("(a)", *citationURLForSourceUIDCitationUIDInfo(source->uniqueId(), "", "3")),
                               linked("(b)", *citationURLForSourceUIDCitationUIDInfo(source->uniqueId(), "", "8"))});
    // Pages "3" lead to the first citation. The copy made above has the same pages, but no link is
    // left for it and it is deleted; "8" matches nothing and makes a new node. The count is
    // therefore two again.
    auto remerged = attributedStringMergeCitationsToReference(fresh, *branch);
    owned = document->citationsForOwner(branch->uniqueId());
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned[0], citation);
    EXPECT_EQ(owned[1]->pages(), "8");
    EXPECT_EQ(shape(remerged), "[(T, 3)|" + citation->uniqueId() + "|3][(T, 8)|" + owned[1]->uniqueId() + "|8]");
}

TEST_F(CitationTest, LinksFindTheirCitationsAgainAfterTheDocumentIsOpenedAgain) {
    auto source = addBook("T");
    auto a = addCitation(*source, "1");
    auto b = addCitation(*source, "2");
    auto text = attributedStringMergeCitationsFromReference(AttributedString("Note: "), *branch);
    ASSERT_EQ(citations(text).size(), 2u);
    // The stored text loses the citation ids, as the RTF writer does.
    MutableAttributedString stored(text);
    // Just the link attribute is replaced. Text and length stay as they are, so positions taken
    // from text remain valid in stored throughout the loop.
    for (const auto& entry : citations(text))
        stored.addAttribute(platform::Attribute::Link,
                            platform::TextLink{*citationURLForSourceUIDCitationUIDInfo(entry.source, "",
                                                                                       entry.info.value_or("")),
                                               true},
                            {entry.index, entry.length});
    const std::string oldA = a->uniqueId();
    openDocument(packagetest::save(*document));
    auto owned = document->citationsForOwner(branch->uniqueId());
    ASSERT_EQ(owned.size(), 2u);
    // Proves that the id really changed on reading, so a link still holding the old one could not
    // be matched by it.
    EXPECT_NE(owned[0]->uniqueId(), oldA);
    // Source id and pages are what is left to match by. The pages "1" and "2" differ, so each link
    // finds its own node, receives the new id, and no citation is appended a second time.
    auto merged = attributedStringMergeCitationsFromReference(stored, *branch);
    EXPECT_EQ(shape(merged), "Note: [(T, 1)|" + owned[0]->uniqueId() + "|1][(T, 2)|" + owned[1]->uniqueId() + "|2]");
}

TEST_F(CitationTest, MergingFromTheReferenceDropsLinksWithoutCitations) {
    auto source = addBook("T");
    auto kept = addCitation(*source, "1");
    endStep();
    const std::string keptURL = *citationURLForCitation(*kept);
    // The first link names an existing source but a citation id that the owner does not have, so
    // the link and its text "(gone)" are removed.
    AttributedString text = concatenated({AttributedString("x"), linked("(gone)", *citationURLForSourceUIDCitationUIDInfo(
                                                                          source->uniqueId(), "{deleted}", "5")),
                              AttributedString("y"), linked("(T, ", keptURL), AttributedString("1)"),
                              AttributedString("z")});
    // The link's formatting changes in its middle: two runs of one citation.
    MutableAttributedString split(text);
    // Before "1)" come "x" at 0, "(gone)" at 1 to 6, "y" at 7 and "(T, " at 8 to 11. The range
    // {12, 2} therefore covers "1)", which was plain until now, and gives it the same link; the
    // underline is what keeps the two runs apart.
    platform::TextAttributes underlined;
    underlined.link = platform::TextLink{keptURL, true};
    underlined.underlineStyle = 1;
    split.setAttributes(underlined, {12, 2});
    text = split;
    // The second run of the same citation is a repetition and goes too.
    EXPECT_EQ(shape(attributedStringMergeCitationsFromReference(text, *branch, 0)),
              "xy[(T, 1)|" + kept->uniqueId() + "|1]z");
}

TEST_F(CitationTest, TheLightRefreshMatchesBySourceAndPages) {
    auto source = addBook("T");
    auto citation = addCitation(*source, "1");
    endStep();
    auto text = concatenated(
        {AttributedString("ab"), linked("(stale text)", *citationURLForCitation(*citation)), AttributedString("cd")});
    // The link matches its citation, so with false its shown text stays even though it is stale;
    // true writes the citation string anew.
    EXPECT_EQ(attributedStringWithUpdatedCitationsForReference(text, *branch, false).string(), text.string());
    EXPECT_EQ(attributedStringWithUpdatedCitationsForReference(text, *branch, true).string(), "ab(T, 1)cd");
    // The link in the text still holds pages "1". From here on it differs from the node although
    // its citation id is right, because this refresh does not go by the id.
    citation->setPages(std::string("2"));
    // The link no longer matches: it goes, and the citation's text comes in at the position, which moves back
    // with the deletion.
    EXPECT_EQ(attributedStringWithUpdatedCitationsForReference(text, *branch, false, 14).string(), "ab(T, 2)cd");
    // Without a position the citation is appended at the end, as in the full merge.
    EXPECT_EQ(attributedStringWithUpdatedCitationsForReference(text, *branch, false).string(), "abcd(T, 2)");
}

TEST_F(CitationTest, MergesNeedAnOwnerInADocument) {
    // This branch was not added to a document. Both merges then throw, even for a text without
    // links, so callers must attach the owner first.
    QXBranchNode loose;
    EXPECT_THROW(attributedStringMergeCitationsToReference(AttributedString("x"), loose),
                 platform::InternalInconsistencyException);
    EXPECT_THROW(attributedStringMergeCitationsFromReference(AttributedString("x"), loose),
                 platform::InternalInconsistencyException);
}
