#include "model/QXBibliographySourceNode.h"
#include "model/QXCitationNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLegendNode.h"

#include "model/ModelTestSupport.h"
#include "model/PackageTestSupport.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

using namespace packagetest;
using platform::XMLElement;

namespace {

struct ListsTest : ::testing::Test {
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::shared_ptr<MessageRecorder> recorder = std::make_shared<MessageRecorder>();

    std::shared_ptr<QXDocumentNode> openWith(const Entries& parts) {
        Entries all{{"contents.xml", EmptyContents}};
        all.insert(all.end(), parts.begin(), parts.end());
        auto document = open(package(all));
        document->setUndoManager(undo);
        document->addToObservers(recorder);
        return document;
    }
    ~ListsTest() override { platform::RunLoop::main().runUntilIdle(); }
};

std::shared_ptr<QXCitationNode> citation(const std::string& id, const std::string& source, const std::string& owner) {
    return QXCitationNode::withParentXMLElement(
        nullptr, XMLElement::withXMLString(
                     "<citation Id=\"" + id + "\"><properties.list><p n=\"citation.source\" v=\"" + source +
                     "\"/><p n=\"citation.owner\" v=\"" + owner + "\" t=\"ref\"/></properties.list></citation>"));
}

std::shared_ptr<QXBibliographySourceNode> source(const std::string& id, const std::string& kind = "Book") {
    return QXBibliographySourceNode::withParentXMLElement(
        nullptr,
        XMLElement::withXMLString("<source n=\"" + kind + "\"><properties.list><p n=\"source.title\" v=\"T " + id +
                                  "\"/><p n=\"source.id\" v=\"" + id + "\"/></properties.list></source>"));
}

std::vector<std::string> labels(const std::vector<std::shared_ptr<QXLegendNode>>& items) {
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item->label());
    return result;
}

} // namespace

TEST_F(ListsTest, ReadsEachPartOnceThroughItsFrame) {
    auto document = openWith({{"legend.xml", fixture("model/legend.xml")},
                              {"citations.xml", fixture("model/citations.xml")},
                              {"bibliographysources.xml", fixture("model/bibliographysources.xml")}});
    auto legend = document->legend();
    ASSERT_EQ(legend.size(), 4u);
    EXPECT_EQ(labels(legend), (std::vector<std::string>{"Urgent", "", "Needs review", "Description"}));
    EXPECT_EQ(legend[2]->icon(), "flag-red");
    EXPECT_EQ(legend[0]->parentNode(), document.get());

    auto citations = document->citations();
    ASSERT_EQ(citations.size(), 2u);
    EXPECT_EQ(citations[0]->source(), "{B1B10000-0000-4000-8000-000000000001}");
    EXPECT_EQ(citations[0]->owner(), "{D0000000-0000-4000-8000-000000000001}");
    EXPECT_EQ(citations[1]->uniqueId(), "{C1C10000-0000-4000-8000-000000000002}");

    auto sources = document->bibliographySources();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0]->type(), "Book");
    EXPECT_EQ(sources[0]->stringValueForAttributeDefaults("title", ""), "Maps of Thought");
    EXPECT_EQ(sources[0]->stringValueForAttributeDefaults("Author", ""), "Ada Example");
    EXPECT_EQ(sources[2]->uniqueId(), "{B1B10000-0000-4000-8000-000000000003}");
    EXPECT_EQ(document->bibliographySourceForCitation(citations[0].get()), sources[0]);
    EXPECT_EQ(document->bibliographySourceForTypeAttributes("Book", {{"title", "Maps of Thought"}}), sources[0]);
    EXPECT_EQ(document->bibliographySourceForTypeAttributes("Film", {{"title", "Maps of Thought"}}), nullptr);
    EXPECT_THROW(document->bibliographySourceForId(""), platform::InternalInconsistencyException);
}

TEST_F(ListsTest, SkipsElementsTheFrameDoesNotSelectAndUnreadableParts) {
    auto document =
        openWith({{"legend.xml", "<HLDocument3><legend><legendlist.list><legendcoloritem><properties.list><p "
                                 "n=\"legenditem.label\" v=\"kept\"/></properties.list></legendcoloritem><item/>"
                                 "</legendlist.list></legend></HLDocument3>"},
                  {"citations.xml", "not xml at all"}});
    EXPECT_EQ(labels(document->legend()), std::vector<std::string>{"kept"});
    EXPECT_TRUE(document->citations().empty());
    auto empty = openWith({});
    EXPECT_TRUE(empty->legend().empty());
    EXPECT_EQ(entry(save(*empty), "legend.xml"), "<none>");
}

TEST_F(ListsTest, WritesTheFrameWithTheSameObjectIdEachSave) {
    auto document = openWith({});
    document->addLegendItemWithTypeToIndex(QXLegendNode::QXLegendNodeColor, 0);
    auto first = XMLElement::withXMLString(entry(save(*document), "legend.xml"));
    auto second = XMLElement::withXMLString(entry(save(*document), "legend.xml"));
    ASSERT_TRUE(first && second);
    auto container = [](const XMLElement& root) { return root.firstElementForName("legend"); };
    EXPECT_EQ(first.name(), "HLDocument3");
    EXPECT_EQ(*container(first).attributeValue("OId"), *container(second).attributeValue("OId"));
    EXPECT_EQ(*container(first).attributeValue("Owner.ref"), "{D0C}");
    EXPECT_EQ(*container(second).attributeValue("Owner.ref"), "{D0C}");
    EXPECT_EQ(container(first).firstElementForName("legendlist.list").XMLString(),
              "<legendlist.list><legendcoloritem><properties.list><p n=\"legenditem.color\" v=\"#FFFFFF\" t=\"c\"/>"
              "<p n=\"legenditem.label\" v=\"Description\"/></properties.list></legendcoloritem></legendlist.list>");
}

TEST_F(ListsTest, LegendOperationsUndoToTheOriginalList) {
    auto document = openWith({{"legend.xml", fixture("model/legend.xml")}});
    const auto original = labels(document->legend());
    auto extra = QXLegendNode::withIconLabel("star", "Extra");
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"insert",
         [&] { document->insertLegendItemToIndex(extra, 1); },
         {"Urgent", "Extra", "", "Needs review", "Description"}},
        {"add", [&] { document->addLegendItem(extra); }, {"Urgent", "", "Needs review", "Description", "Extra"}},
        {"add typed",
         [&] { document->addLegendItemWithTypeToIndex(QXLegendNode::QXLegendNodeIcon, 9); },
         {"Urgent", "", "Needs review", "Description", "Description"}},
        {"remove", [&] { document->removeLegendItem(document->legend()[0]); }, {"", "Needs review", "Description"}},
        {"remove indexes",
         [&] {
             document->removeLegendItems({0, 2});
         },
         {"", "Description"}},
        {"set", [&] { document->setLegend({extra}); }, {"Extra"}},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(labels(document->legend()), c.after) << c.name;
        auto lines = recorder->take();
        EXPECT_TRUE(!lines.empty() && lines.back() == "document legend") << c.name << " " << lines.size();
        platform::RunLoop::main().runUntilIdle();
        undo->undo();
        EXPECT_EQ(labels(document->legend()), original) << c.name;
        EXPECT_EQ(extra->parentNode(), nullptr) << c.name;
        for (const auto& item : document->legend())
            EXPECT_EQ(item->parentNode(), document.get()) << c.name;
    }
    EXPECT_EQ(document->indexForLegendItem(*document->legend()[2]), 2u);
    EXPECT_FALSE(document->indexForLegendItem(*extra));
    EXPECT_THROW(document->insertLegendItemToIndex(extra, 5), platform::InternalInconsistencyException);
    EXPECT_THROW(document->addLegendItemWithTypeToIndex(3, 0), platform::InternalInconsistencyException);
    recorder->take();
    document->setLegend(document->legend());
    EXPECT_TRUE(recorder->take().empty());
}

TEST_F(ListsTest, CitationQueriesAnswerNothingRatherThanEmptyMatches) {
    auto document = openWith({});
    auto a = citation("{c1}", "{s1}", "{b1}");
    auto b = citation("{c2}", "{s1}", "{b2}");
    document->addCitation(a);
    document->insertCitationToIndex(b, 0);
    EXPECT_EQ(document->citations(), (std::vector<std::shared_ptr<QXCitationNode>>{b, a}));
    EXPECT_EQ(document->citationsForSource("{s1}").size(), 2u);
    EXPECT_EQ(document->citationsForOwner("{b2}"), std::vector<std::shared_ptr<QXCitationNode>>{b});
    EXPECT_EQ(document->citationsForSourceAndOwner("{s1}", "{b1}"), std::vector<std::shared_ptr<QXCitationNode>>{a});
    EXPECT_TRUE(document->citationsForSource("{s9}").empty());
    EXPECT_TRUE(document->citationsForSourceAndOwner(std::nullopt, std::nullopt).empty());
    EXPECT_EQ(document->citationsForId("{c1}"), a);
    EXPECT_EQ(document->indexForCitation(*a), 1u);
    document->removeCitation(b);
    EXPECT_EQ(b->parentNode(), nullptr);
    EXPECT_EQ(document->citations(), std::vector<std::shared_ptr<QXCitationNode>>{a});
}

TEST_F(ListsTest, RemovingASourceRemovesItsCitationsInOneUndoStep) {
    auto document = openWith({});
    auto book = source("{s1}");
    auto other = source("{s2}", "Film");
    document->addBibliographySource(book);
    document->addBibliographySource(other);
    for (auto c : {citation("{c1}", "{s1}", "{b1}"), citation("{c2}", "{s1}", "{b2}"), citation("{c3}", "{s1}", "{b3}"),
                   citation("{c4}", "{s2}", "{b1}")})
        document->addCitation(c);
    platform::RunLoop::main().runUntilIdle();

    document->addBibliographySource(book);
    EXPECT_EQ(document->bibliographySources().size(), 2u);
    platform::RunLoop::main().runUntilIdle();
    const auto beforeUndoCount = document->citations().size();
    document->removeBibliographySource(book);
    EXPECT_EQ(document->bibliographySources(), std::vector<std::shared_ptr<QXBibliographySourceNode>>{other});
    ASSERT_EQ(document->citations().size(), 1u);
    EXPECT_EQ(document->citations()[0]->source(), "{s2}");
    platform::RunLoop::main().runUntilIdle();
    undo->undo();
    EXPECT_EQ(document->bibliographySources().size(), 2u);
    EXPECT_EQ(document->citations().size(), beforeUndoCount);
    EXPECT_EQ(book->parentNode(), document.get());
    EXPECT_EQ(document->bibliographySourceForId("{s1}"), book);
}

TEST_F(ListsTest, SourcesAndCitationsAreWrittenInTheirElementForms) {
    auto document = openWith({{"citations.xml", fixture("model/citations.xml")},
                              {"bibliographysources.xml", fixture("model/bibliographysources.xml")}});
    document->addCitation(citation("{c9}", "{B1B10000-0000-4000-8000-000000000002}", "{b9}"));
    auto saved = save(*document);
    auto reopened = open(saved);
    auto sources = reopened->bibliographySources();
    ASSERT_EQ(sources.size(), 3u);
    for (size_t i = 0; i < sources.size(); ++i) {
        const auto before = document->bibliographySources()[i];
        EXPECT_EQ(sources[i]->uniqueId(), before->uniqueId());
        EXPECT_EQ(sources[i]->type(), before->type());
        EXPECT_EQ(sources[i]->sourceDescription(), before->sourceDescription());
    }
    auto citations = reopened->citations();
    ASSERT_EQ(citations.size(), 3u);
    EXPECT_EQ(citations[0]->pages(), "1, 3, 4-7");
    EXPECT_EQ(citations[2]->owner(), "{b9}");
    // A citation's own id is not saved.
    EXPECT_EQ(entry(saved, "citations.xml").find("<citation Id="), std::string::npos);
    EXPECT_EQ(XMLElement::withXMLString(entry(saved, "citations.xml"))
                  .firstElementForName("citations")
                  .firstElementForName("citations.list")
                  .childElements()[1]
                  .XMLString(),
              "<citation><properties.list><p n=\"citation.source\" v=\"{B1B10000-0000-4000-8000-000000000002}\"/>"
              "</properties.list></citation>");
}
