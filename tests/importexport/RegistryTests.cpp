/*
 * Checks how a type name and the document's content pick an importer, and how that importer turns
 * the data into a document tree. Cases go in two ways: through importText, which gives back the
 * document, the importer's icon and the error together, or straight to QXDocumentImporter, once
 * registerImporters() has made the types known. An importer made with data builds the tree in
 * generateDocumentNode(), while progress(), status() and documentNode() tell how far it is.
 */
#include "ImportHelpers.h"

#include "importexport/QXZVXMLDocumentImporter.h"
#include "model/QXCommentNode.h"
#include "model/QXReferenceNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using importtest::importText;

namespace {

const char* const OPML = "<opml version=\"2.0\"><head/><body><outline text=\"A\"/></body></opml>";

} // namespace

TEST(ImporterRegistry, ListsTypesInRegistrationOrder) {
    registerImporters();
    registerImporters(); // a second call adds nothing
    // The whole vector is compared, so a changed order fails and so does a name entered twice by
    // the second call. The order matters: generic XML is offered to these importers in turn.
    EXPECT_EQ(
        QXDocumentImporter::classNamesForType("XML Document"),
        (std::vector<std::string>{"QXZVXMLDocumentImporter", "QXVisualMindDocumentImporter", "QXOPMLDocumentImporter",
                                  "QXProjectDocumentImporter", "QXFreeMindDocumentImporter"}));
    auto types = QXDocumentImporter::supportedTypes();
    for (auto type : {"MS PowerPoint Document", "Plexmora XML Document", "Visual Mind XML Document", "OPML Document",
                      "MS Word 2007 Document", "MindJet Document", "MS Project XML Document", "FreeMind Document",
                      "Plexmora Windows Document"})
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
    EXPECT_EQ(QXDocumentImporter::iconNameForType("XML Document"), "i_plexmoraxml");
    EXPECT_EQ(QXDocumentImporter::iconNameForType("OPML Document"), "i_opml");
    // An unknown type gives no value at all, which differs from an empty icon name.
    EXPECT_EQ(QXDocumentImporter::iconNameForType("No Such Document"), std::nullopt);
    // The converter importers: a file that is no zip archive is refused with their reason.
    EXPECT_EQ(QXDocumentImporter::iconNameForType("MS PowerPoint Document"), "i_powerpoint");
    EXPECT_EQ(QXDocumentImporter::iconNameForType("Plexmora Windows Document"), "i_zvdx");
    platform::Error error;
    EXPECT_FALSE(QXDocumentImporter::importerWithDocumentData(platform::Data("x"), "MS Word 2007 Document", &error));
    EXPECT_EQ(error.failureReason, "Unsupported format or broken document content");
}

// The capital-M Map text shows the two kinds of type: under XML Document it finds an importer,
// with icon i_xml, while under FreeMind Document that one format is tried and refused. A refusal
// for a named type mentions that format; a refusal for XML Document lists the five formats in
// registration order.
TEST(ImporterRegistry, GenericXMLGoesToTheFirstImporterThatAcceptsIt) {
    struct Case {
        const char* xml;
        const char* type;
        const char* icon; // empty: refused
        const char* error;
    } cases[] = {
        {OPML, "XML Document", "i_opml", ""},
        {"<map version=\"1.0.1\"><node TEXT=\"A\"/></map>", "XML Document", "i_freemind", ""},
        {"<Map><Node Text=\"A\"/></Map>", "XML Document", "i_xml", ""},
        {"<Map><Node Text=\"A\"/></Map>", "FreeMind Document", "",
         "The document's content does not correspond to the format of FreeMind Document."},
        {"<Project xmlns=\"http://schemas.microsoft.com/project\"/>", "XML Document", "i_msproject", ""},
        {"<hlzv:Plexmora xmlns:hlzv=\"urn:any\"><hlzv:Roots/></hlzv:Plexmora>", "XML Document", "i_plexmoraxml", ""},
        // Without the prefix, or in another letter case, the root is not the intermediate XML's.
        {"<Plexmora><Roots/></Plexmora>", "Plexmora XML Document", "",
         "The document's content does not correspond to the format of Plexmora XML Document."},
        {"<hlzv:plexmora xmlns:hlzv=\"urn:any\"/>", "Plexmora XML Document", "",
         "The document's content does not correspond to the format of Plexmora XML Document."},
        // A well-formed file nobody takes: the error names every format tried.
        {"<svg/>", "XML Document", "",
         "The document's content does not correspond to any of the formats tried: Plexmora XML Document, Visual "
         "Mind XML Document, OPML Document, MS Project XML Document, FreeMind Document."},
        {OPML, "FreeMind Document", "",
         "The document's content does not correspond to the format of FreeMind Document."},
    };
    for (const auto& test : cases) {
        auto result = importText(test.xml, test.type);
        // Tests the first character: an empty icon means that a refusal is expected. The ASSERT
        // below ends the whole test, since the icon says nothing without a document.
        if (*test.icon) {
            ASSERT_TRUE(result.document) << test.xml << ": " << result.error.failureReason;
            EXPECT_EQ(result.importerIcon, test.icon) << test.xml;
        } else {
            EXPECT_FALSE(result.document) << test.xml;
            EXPECT_EQ(result.error.failureReason, test.error) << test.xml;
        }
    }
}

TEST(ImporterRegistry, GenerationWithoutValidDataFails) {
    registerImporters();
    // Made from the type alone, the importer has no data to convert. Generation then returns
    // nothing and sets the status to -1, which lets a caller tell failure from work still running,
    // as neither has a document.
    auto importer = QXDocumentImporter::importerWithType("Plexmora XML Document", nullptr);
    ASSERT_TRUE(importer);
    EXPECT_FALSE(importer->generateDocumentNode());
    EXPECT_EQ(importer->status(), -1);
    EXPECT_EQ(importer->lastError().failureReason, "Format cannot be converted.");
    EXPECT_FALSE(importer->documentNode());
}

TEST(ImporterRegistry, GenerationRunsOnceAndReportsProgress) {
    registerImporters();
    platform::Error error;
    auto importer = QXDocumentImporter::importerWithDocumentData(platform::Data(OPML), "OPML Document", &error);
    ASSERT_TRUE(importer);
    EXPECT_EQ(importer->progress(), 0);
    auto first = importer->generateDocumentNode();
    ASSERT_TRUE(first);
    EXPECT_EQ(importer->progress(), 1.0);
    EXPECT_EQ(importer->status(), 0);
    // Compares pointers: the second call hands back the node already built instead of converting
    // again.
    EXPECT_EQ(importer->generateDocumentNode(), first);
    EXPECT_EQ(importer->documentNode(), first);
    EXPECT_FALSE(first->loading());
}

TEST(ImporterRegistry, GeneratesOnAWorkerWhileTheCallerPolls) {
    std::string xml = "<map><node TEXT=\"Root\">";
    for (int i = 0; i < 2000; ++i)
        xml += "<node TEXT=\"Child " + std::to_string(i) + "\"/>";
    xml += "</node></map>";
    registerImporters();
    platform::Error error;
    auto importer = QXDocumentImporter::importerWithDocumentData(platform::Data(xml), "FreeMind Document", &error);
    ASSERT_TRUE(importer);
    std::thread worker([&] { importer->generateDocumentNode(); });
    double lastProgress = 0;
    // Either outcome ends the loop; without the status test a failed import would leave it
    // spinning.
    while (!importer->documentNode() && importer->status() != -1) {
        // EXPECT, not ASSERT: returning from here with the worker still joinable would terminate
        // the program.
        EXPECT_GE(importer->progress(), lastProgress);
        lastProgress = importer->progress();
        std::this_thread::yield();
    }
    worker.join();
    auto document = importer->documentNode();
    ASSERT_TRUE(document);
    // Handed out complete.
    EXPECT_EQ(document->rootBranches().front()->branches().size(), 2000u);
}

TEST(VisualMindImport, NestedTopicsWithNotesAndLinks) {
    // Tidy mode repairs the unclosed element.
    auto result = importText("<Map><Node Text=\"Centre\"><Note>Remember</Note>"
                             "<Topic><Title>Linked</Title><Link>https://example.org/v</Link></Topic>"
                             "<Branch Name=\"Plain\"/><Node Text=\"Open\"></Map>",
                             "Visual Mind XML Document");
    ASSERT_TRUE(result.document) << result.error.failureReason;
    // Topic, Branch and Node count alike as branches, and a title may come from a Title child or
    // from a Name or Text attribute. The unclosed Open still lands beside Linked and Plain, one
    // level (two spaces) below Centre.
    EXPECT_EQ(importtest::outline(*result.document), "Centre\n  Linked\n  Plain\n  Open\n");
    auto centre = result.document->rootBranches().front();
    // A Note element becomes a text note of its branch, a Link element an attachment whose target
    // is the address.
    ASSERT_EQ(centre->textnotes().size(), 1u);
    EXPECT_EQ(centre->textnotes().front()->text().string(), "Remember");
    ASSERT_EQ(centre->branches().front()->attachments().size(), 1u);
    EXPECT_EQ(centre->branches().front()->attachments().front()->targetRef(), "https://example.org/v");
}
