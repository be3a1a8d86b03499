/*
 * Writes a small map through the export runs and reads the files back through the importers, so
 * that writer and reader are checked against each other by comparing outlines, notes and links.
 * The second half builds map archives in memory, with a main XML entry and perhaps a picture, and
 * checks which node values their elements turn into. The tests share the sample map, which is
 * built anew by each caller, and the import helper, which returns document, error and icon
 * together. Exported files go to a temporary folder.
 */
#include "ImportHelpers.h"

#include "importexport/QXExportRuns.h"
#include "importexport/QXIntermediateXML.h"
#include "importexport/QXZVXMLDocumentImporter.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/graphics/Image.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "utilities/HSZipArchive.h"

#include <gtest/gtest.h>

#include <tuple>

using QXIntermediateXML::mapColorString;

namespace {

// Gives two roots and three levels: "Trip <2027>" holds "Day one", which holds "Night", and
// "Budget" stands beside the first. Titles, note and link carry &, <, > and quotes, so a slip in
// escaping on either side changes a value that the tests compare.
std::shared_ptr<QXDocumentNode> sampleMap() {
    auto document = std::make_shared<QXDocumentNode>();
    document->setDocumentTitle("Trip & plans");
    auto root = std::make_shared<QXBranchNode>();
    document->addRootBranch(root);
    root->setTitle("Trip <2027>");
    auto day = std::make_shared<QXBranchNode>();
    root->insertBranchAtIndex(day, -1);
    day->setTitle("Day one");
    day->addTextnote()->setTextString("Pack early.\nBring \"maps\" & snacks.");
    auto link = day->addAttachmentWithType(QXAttachmentWeb);
    link->setTargetRef("https://example.org/route?x=1&y=2");
    link->setHtmlShowAsButton(true);
    auto night = std::make_shared<QXBranchNode>();
    day->insertBranchAtIndex(night, -1);
    night->setTitle("Night");
    auto second = std::make_shared<QXBranchNode>();
    document->addRootBranch(second);
    second->setTitle("Budget");
    return document;
}

} // namespace

TEST(OPMLExport, ExportThenImportKeepsOutlineAndNotes) {
    testsupport::TemporaryFolder folder;
    auto document = sampleMap();
    auto path = folder.file("trip.opml");
    platform::Error error;
    // The export type is an optional and is dereferenced unchecked, so this line relies on an
    // empty name with an .opml path giving a type. TypesAndFiles checks that rule by itself.
    ASSERT_TRUE(QXExportRuns::performExportToPath(*document, *QXExportRuns::exportTypeForName("", path), path, &error))
        << error.failureReason;
    // The file is first read as plain XML. A mistake made alike in the writer and the importer
    // would survive the round trip below, but not these checks of element and attribute names.
    auto written = platform::XMLDocument::withContentsOfFile(path);
    ASSERT_TRUE(written);
    auto root = written.rootElement();
    EXPECT_EQ(root.name(), "opml");
    EXPECT_EQ(root.attributeValue("version"), "2.0");
    EXPECT_TRUE(root.namespaces().empty());
    EXPECT_EQ(root.firstElementForName("head").firstElementForName("title").stringValue(), "Trip & plans");
    // From the body, the first outline is "Trip <2027>" and the first one inside it is "Day one".
    // The lookups take first children, so they depend on the order in which sampleMap adds its
    // branches.
    auto day = root.firstElementForName("body").firstElementForName("outline").firstElementForName("outline");
    EXPECT_EQ(day.attributeValue("text"), "Day one");
    // The web attachment has no element of its own here: it becomes the type and url attributes of
    // its branch's outline.
    EXPECT_EQ(day.attributeValue("type"), "link");
    EXPECT_EQ(day.attributeValue("url"), "https://example.org/route?x=1&y=2");

    // "XML Document" is the general type name, so the importer has to be chosen by content. The
    // icon tells which one was picked.
    auto result = importtest::importData(platform::Data::contentsOfFile(path), "XML Document");
    ASSERT_TRUE(result.document) << result.error.failureReason;
    EXPECT_EQ(result.importerIcon, "i_opml");
    EXPECT_EQ(importtest::outline(*result.document), importtest::outline(*document));
    // Index 1 is "Day one" and not "Budget": the list goes down into the first root before it
    // reaches the second.
    auto copy = result.document->allBranches()[1];
    ASSERT_EQ(copy->textnotes().size(), 1u);
    EXPECT_EQ(copy->textnotes().front()->text().string(), "Pack early.\nBring \"maps\" & snacks.");
    ASSERT_EQ(copy->attachments().size(), 1u);
    EXPECT_EQ(copy->attachments().front()->targetRef(), "https://example.org/route?x=1&y=2");
}

TEST(ExportRuns, TypesAndFiles) {
    // With an empty name the file extension decides. A name that is given goes first, so "opml"
    // with a.xml is OPML and "project" turns the same extension into ProjectXML.
    EXPECT_EQ(QXExportRuns::exportTypeForName("", "a.opml"), QXExportRuns::OPML);
    EXPECT_EQ(QXExportRuns::exportTypeForName("", "a.xml"), QXExportRuns::IntermediateXML);
    EXPECT_EQ(QXExportRuns::exportTypeForName("project", "a.xml"), QXExportRuns::ProjectXML);
    EXPECT_EQ(QXExportRuns::exportTypeForName("opml", "a.xml"), QXExportRuns::OPML);
    EXPECT_EQ(QXExportRuns::exportTypeForName("word", "a.docx"), std::nullopt);

    testsupport::TemporaryFolder folder;
    auto document = sampleMap();
    // Each run writes a file its own reader takes back with the same outline.
    for (auto [type, name, importType] :
         {std::tuple{QXExportRuns::IntermediateXML, "map.xml", "Plexmora XML Document"},
          std::tuple{QXExportRuns::ProjectXML, "map.project.xml", "MS Project XML Document"},
          std::tuple{QXExportRuns::OPML, "map.opml", "OPML Document"}}) {
        SCOPED_TRACE(name);
        platform::Error error;
        ASSERT_TRUE(QXExportRuns::performExportToPath(*document, type, folder.file(name), &error))
            << error.failureReason;
        auto result = importtest::importData(platform::Data::contentsOfFile(folder.file(name)), importType);
        ASSERT_TRUE(result.document) << result.error.failureReason;
        // Titles and levels are compared here, not notes or links, so one check fits three formats
        // that differ in what else they can hold.
        EXPECT_EQ(importtest::outline(*result.document), importtest::outline(*document));
    }
    // A file that cannot be written leaves an error and no file; an existing file is not harmed.
    platform::Error error;
    // The folders in this path do not exist below the temporary folder, so the write itself has to
    // fail.
    EXPECT_FALSE(
        QXExportRuns::performExportToPath(*document, QXExportRuns::OPML, folder.file("no/such/dir/x.opml"), &error));
    EXPECT_FALSE(error.domain.empty());
    // The number 4 is refused as an export type. The error object still holds the result of the
    // call before, so the return value alone is tested.
    EXPECT_FALSE(QXExportRuns::performExportToPath(*document, 4, folder.file("x.rtf"), &error));
}

// MindManager maps: small archives built from the elements the style sheet reads.
TEST(MindManagerImport, ArchivesWithPicturesNotesLinksAndRelationships) {
    // Topic t2 carries the picture, note, link, icon and task values; t3 is collapsed and holds
    // t4. The relationship joins t4 at Index 0 to t2 at Index 1 by their OId values. The picture's
    // Uri is spelled Picture.PNG on purpose of the lookup below, where the entry is lower case.
    const std::string documentXML = R"(<?xml version="1.0" encoding="UTF-8"?>
<ap:Map xmlns:ap="http://schemas.mindjet.com/MindManager/Application/2003"
        xmlns:cor="http://schemas.mindjet.com/MindManager/Core/2003">
  <ap:OneTopic>
    <ap:Topic OId="t1">
      <ap:Text PlainText="Central"><ap:Font Color="ffff0000" Name="Helvetica" Size="14" Bold="true"/></ap:Text>
      <ap:SubTopics>
        <ap:Topic OId="t2">
          <ap:Text PlainText="With picture"/>
          <ap:Image><ap:ImageData><cor:Image><cor:Uri>mmarch://bin/Picture.PNG</cor:Uri></cor:Image></ap:ImageData></ap:Image>
          <ap:NotesGroup><ap:NotesXhtmlData PreviewPlainText="A note">
            <xhtml:html xmlns:xhtml="http://www.w3.org/1999/xhtml"><xhtml:p>A <xhtml:b>note</xhtml:b></xhtml:p></xhtml:html>
          </ap:NotesXhtmlData></ap:NotesGroup>
          <ap:Hyperlink Url="https://example.org/mm"/>
          <ap:IconsGroup><ap:Icons><ap:Icon IconType="urn:mindjet:SmileyHappy"/></ap:Icons></ap:IconsGroup>
          <ap:Task TaskPercentage="50" TaskPriority="urn:mindjet:Prio3"/>
        </ap:Topic>
        <ap:Topic OId="t3">
          <ap:Text PlainText="Folded"/>
          <ap:TopicViewGroup><ap:Collapsed Collapsed="true"/></ap:TopicViewGroup>
          <ap:SubTopics><ap:Topic OId="t4"><ap:Text PlainText="Hidden"/></ap:Topic></ap:SubTopics>
        </ap:Topic>
      </ap:SubTopics>
    </ap:Topic>
  </ap:OneTopic>
  <ap:Relationships>
    <ap:Relationship>
      <ap:ConnectionGroup Index="0"><ap:Connection><ap:ObjectReference OIdRef="t4"/></ap:Connection></ap:ConnectionGroup>
      <ap:ConnectionGroup Index="1"><ap:Connection><ap:ObjectReference OIdRef="t2"/></ap:Connection></ap:ConnectionGroup>
      <ap:LineStyle LineColor="ff00ff00"/>
    </ap:Relationship>
  </ap:Relationships>
</ap:Map>)";
    // The picture is blank; its size of 20 by 20 is what tells it from the placeholder later on.
    auto png = platform::Image::withSize({20, 20}, false, [](const platform::Rect&) {}).pngRepresentation();
    // Each case varies two things at once: the letter case of the main entry's name and whether
    // the archive holds the picture.
    struct Case {
        const char* entry;
        bool withPicture;
    } cases[] = {{"Document.xml", true}, {"document.xml", false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.entry);
        HSZipArchive archive;
        archive.setDataForFilePath(platform::Data(documentXML), test.entry);
        if (test.withPicture)
            archive.setDataForFilePath(png, "bin/picture.png"); // found whatever the letter case
        auto result = importtest::importData(platform::Data(archive.getZipData().copy()), "MindJet Document");
        ASSERT_TRUE(result.document) << result.error.failureReason;
        auto& document = *result.document;
        // "Hidden" is listed although its parent is collapsed, because collapsing is a matter of
        // style and leaves the tree whole.
        EXPECT_EQ(importtest::outline(document), "Central\n  With picture\n  Folded\n    Hidden\n");
        auto central = document.rootBranches().front();
        // The map's "ffff0000" is alpha ff, red ff, green 00, blue 00. mapColorString writes blue
        // first and leaves out full alpha, so opaque red reads "#0000ff".
        EXPECT_EQ(mapColorString(*central->style()->branchTextColor()), "#0000ff");
        EXPECT_EQ(central->style()->branchTextFont()->pointSize(), 14);
        auto pictured = central->branches()[0];
        // Without its entry the picture names the archive path and shows the placeholder for a missing picture.
        ASSERT_TRUE(pictured->picture());
        auto image = pictured->picture()->image();
        ASSERT_TRUE(image.has_value());
        // Works in both directions: with the entry the size must be 20 by 20, without it the size
        // must differ. The inner parentheses keep the comma in the braces from splitting the
        // macro's arguments.
        EXPECT_EQ((image->size() == platform::Size{20, 20}), test.withPicture);
        ASSERT_EQ(pictured->textnotes().size(), 1u);
        // A position of 0 means the note begins with this text; whatever follows it, such as a
        // line end, is left open.
        EXPECT_EQ(pictured->textnotes().front()->text().string().find("A note"), 0u);
        ASSERT_EQ(pictured->attachments().size(), 1u);
        EXPECT_EQ(pictured->attachments().front()->targetRef(), "https://example.org/mm");
        // The icon name is the last part of "urn:mindjet:SmileyHappy". In the same way
        // "urn:mindjet:Prio3" ends up as priority 300 below.
        EXPECT_EQ(pictured->icons(), std::vector<std::string>{"SmileyHappy"});
        EXPECT_EQ(pictured->complete(), 50);
        EXPECT_EQ(pictured->priority(), 300);
        auto folded = central->branches()[1];
        EXPECT_TRUE(folded->style()->branchCollapsed());
        auto hidden = folded->branches().front();
        // The connection belongs to the topic of the group with Index 0, and its target is the
        // topic with Index 1. Comparing pointers shows that it leads to the very node in this
        // tree.
        ASSERT_EQ(hidden->connections().size(), 1u);
        EXPECT_EQ(hidden->connections().front()->targetNode().get(), pictured.get());
    }
}

TEST(MindManagerImport, PathsOutsideTheArchiveGiveNoData) {
    HSZipArchive archive;
    archive.setDataForFilePath(
        platform::Data("<ap:Map xmlns:ap=\"http://schemas.mindjet.com/MindManager/Application/2003\"/>"),
        "Document.xml");
    archive.setDataForFilePath(platform::Data("x"), "bin/a.png");
    // This test needs the importer object itself and so does not go through importData, which
    // otherwise registers the importers before the lookup.
    registerImporters();
    platform::Error error;
    auto importer = QXDocumentImporter::importerWithDocumentData(platform::Data(archive.getZipData().copy()),
                                                                 "MindJet Document", &error);
    ASSERT_TRUE(importer) << error.failureReason;
    // The cast is unchecked and holds as long as this type name and archive lead to a
    // QXZVXMLDocumentImporter.
    auto& mindjet = static_cast<QXZVXMLDocumentImporter&>(*importer);
    EXPECT_TRUE(mindjet.resourceForPath("mmarch://bin/a.png"));
    EXPECT_FALSE(mindjet.resourceForPath("bin/a.png"));
    EXPECT_FALSE(mindjet.resourceForPath("mmarch://bin/missing.png"));
    EXPECT_EQ(mindjet.findLocalPath("/etc/passwd"), "/etc/passwd");
}
