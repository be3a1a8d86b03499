#include "WINSampleDocument.h"

#include "winimport/QXPSEExtension.h"
#include "winimport/QXWINDocumentImporter.h"
#include "winimport/WinGuid.h"

#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "model/QXWarning.h"

#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

using platform::XMLDocument;
using platform::XMLElement;

namespace {

// A node with a text view, a linked object and a list, as a template holds them.
const char* const NodeXML = "<document><CMMDocumentNode guid=\"D0\">"
                            "<b_SubnodesBin count=\"1\"><b_guid guid=\"N1\"/></b_SubnodesBin>"
                            "<CNode guid=\"N1\"><b_Owner guid=\"D0\"/><b_LinkObject guid=\"L1\"/>"
                            "<s_Text string=\"x\"/><l_LineColor color=\"0, 0, 0, 255\"/>"
                            "<b_ObjectListBin count=\"1\"><b_guid guid=\"V1\"/></b_ObjectListBin>"
                            "<CTextView guid=\"V1\"><b_Owner guid=\"N1\"/><b_Peer guid=\"L1\"/></CTextView>"
                            "<CUrlLink guid=\"L1\"><b_Owner guid=\"N1\"/></CUrlLink>"
                            "</CNode></CMMDocumentNode></document>";

XMLDocument nodeDocument() {
    return XMLDocument::withXMLString(NodeXML);
}

XMLElement first(const platform::XMLNode& context, const std::string& xpath) {
    auto nodes = context.nodesForXPath(xpath);
    return nodes && !nodes->empty() ? nodes->front().asElement() : XMLElement();
}

std::shared_ptr<QXStyleNode> timelineStyle(QXDocumentNode& document) {
    return document.layoutForName(QXLayoutTimelineName)->styleSheet()->styleForNode(&document);
}

platform::Data timelineStorage(std::optional<int32_t> width, std::optional<bool> shrink) {
    wintest::Stream s;
    s.add("CMindMapDoc");
    auto& timeline = s.add("CTimeLineDocumentNode");
    if (width)
        timeline.longValue("TimeLineWidth", *width);
    if (shrink)
        timeline.boolValue("ShrinkTimelineWhenBreaks", *shrink);
    return wintest::repository({{"QuennixData", s.bytes()}}, true);
}

} // namespace

TEST(PSEEditing, SettingValues) {
    auto document = nodeDocument();
    XMLElement node = first(document, "//CNode");
    pseSetPropertyValue(node, "l_LineColor", "1, 2, 3, 4");
    pseSetPropertyValue(node, "s_Text", "a b%");
    EXPECT_EQ(first(node, "l_LineColor").attributeValue("color"), "1, 2, 3, 4");
    EXPECT_EQ(first(node, "s_Text").attributeValue("string"), "a%20b%25");
    pseSetPropertyTypeValue(node, "l_BorderRoundness", "int32", "7");
    pseSetPropertyTypeValue(node, "s_Text", "ignored", "c");
    EXPECT_EQ(node.childElements().back().XMLString(), "<l_BorderRoundness int32=\"7\"/>");
    EXPECT_EQ(first(node, "s_Text").XMLString(), "<s_Text string=\"c\"/>");
    // What a template must hold is a programming error when missing.
    EXPECT_THROW(pseSetPropertyValue(node, "l_Missing", "1"), platform::InternalInconsistencyException);
    EXPECT_THROW(pseSetPropertyTypeValue(node, "l_Missing", "", "1"), platform::InternalInconsistencyException);
}

TEST(PSEEditing, NewGuidsForACopiedSubtree) {
    auto document = nodeDocument();
    XMLElement copy = copyPSEWithChildren(first(document, "//CNode"));
    EXPECT_TRUE(copy.parent().isNull());
    pseReplaceAllGuids(copy);
    EXPECT_EQ(copy.attributeValue("guid"), "N1");
    const std::string view = first(copy, "CTextView").attributeValue("guid").value();
    const std::string link = first(copy, "CUrlLink").attributeValue("guid").value();
    EXPECT_EQ(view.size(), 32u);
    EXPECT_NE(view, link);
    EXPECT_EQ(first(copy, "b_ObjectListBin/b_guid").attributeValue("guid"), view);
    EXPECT_EQ(first(copy, "b_LinkObject").attributeValue("guid"), link);
    EXPECT_EQ(first(copy, "CTextView/b_Peer").attributeValue("guid"), link);
    // References to the copy itself and out of it stay until its own GUID is set.
    EXPECT_EQ(first(copy, "CTextView/b_Owner").attributeValue("guid"), "N1");
    EXPECT_EQ(first(copy, "b_Owner").attributeValue("guid"), "D0");
    pseSetObjectGuid(copy, "AB");
    EXPECT_EQ(first(copy, "CUrlLink/b_Owner").attributeValue("guid"), "AB");
    // The original is untouched; in a document the whole document follows a new GUID.
    XMLElement original = first(document, "//CNode");
    EXPECT_EQ(first(original, "b_LinkObject").attributeValue("guid"), "L1");
    pseSetObjectGuid(original, "N2");
    EXPECT_EQ(first(document, "//b_SubnodesBin/b_guid").attributeValue("guid"), "N2");
}

TEST(PSEEditing, ListsAndProperties) {
    auto document = nodeDocument();
    XMLElement root = first(document, "//CMMDocumentNode");
    XMLElement node = first(document, "//CNode");
    // Removing a reference takes the object it names along.
    pseRemoveProperty(node, "b_LinkObject");
    EXPECT_FALSE(first(node, "b_LinkObject"));
    EXPECT_FALSE(first(node, "CUrlLink"));
    pseRemoveProperty(node, "s_Text");
    EXPECT_FALSE(first(node, "s_Text"));

    // Clearing keeps the list and its count.
    pseClearListAllObjects(root, "b_SubnodesBin", pseAllObjectsByGuid(document));
    EXPECT_EQ(first(root, "b_SubnodesBin").XMLString(), "<b_SubnodesBin count=\"1\"/>");
    EXPECT_TRUE(node.parent().isNull());

    pseAddObjectToListResetOwner(root, node, "b_ExternalObjectsListBin", true);
    EXPECT_EQ(first(root, "b_ExternalObjectsListBin").attributeValue("count"), "0");
    EXPECT_EQ(first(root, "b_ExternalObjectsListBin/b_guid").attributeValue("guid"), "N1");
    EXPECT_EQ(first(root, "CNode/b_Owner").attributeValue("guid"), "D0");
    EXPECT_THROW(pseAddObjectToListResetOwner(root, node, "b_ExternalObjectsListBin", true),
                 platform::InternalInconsistencyException);
    pseAddObjectReferenceToList(root, first(node, "CTextView"), "b_LinkerObjectListBin");
    EXPECT_EQ(first(root, "b_LinkerObjectListBin/b_guid").attributeValue("guid"), "V1");
    EXPECT_TRUE(first(root, "CTextView").isNull());

    pseRemoveFromList(root, node, "b_ExternalObjectsListBin");
    EXPECT_FALSE(first(root, "b_ExternalObjectsListBin/b_guid"));
    EXPECT_FALSE(first(root, "CNode"));
    EXPECT_THROW(pseRemoveFromList(root, node, "b_ExternalObjectsListBin"), platform::InternalInconsistencyException);
}

TEST(PSEEditing, ReplacingAPropertyMovesItsObject) {
    auto document = nodeDocument();
    XMLElement node = first(document, "//CNode");
    XMLElement target = XMLDocument::withXMLString("<document><CImageObjectRes guid=\"R\"><b_LinkObject guid=\"OLD\"/>"
                                                   "<CFileLink guid=\"OLD\"/></CImageObjectRes></document>")
                            .rootElement()
                            .childElements()
                            .front();
    pseReplacePropertyElement(target, "b_LinkObject", first(node, "b_LinkObject"));
    EXPECT_EQ(target.XMLString(), "<CImageObjectRes guid=\"R\"><b_LinkObject guid=\"L1\"/><CUrlLink guid=\"L1\">"
                                  "<b_Owner guid=\"N1\"/></CUrlLink></CImageObjectRes>");
    EXPECT_FALSE(first(node, "b_LinkObject"));
    EXPECT_FALSE(first(node, "CUrlLink"));
}

TEST(PSEEditing, GuidsForModelIdentifiers) {
    EXPECT_EQ(pseGuidForIdentifier("{01020304-0506-0708-090a-0B0C0D0E0F10}"), "0102030405060708090A0B0C0D0E0F10");
    // An imported object id names the stored bytes: written back, the same id is read again.
    const std::string objectId = "0403020106050807090A0B0C0D0E0F10";
    const std::string guid = pseGuidForIdentifier(objectId);
    auto bytes = pseGuidBytes(guid);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(stringWithWinGUID(*bytes), objectId);
    for (const std::string id : {"branch-1", "", "Ünïcode id"}) {
        EXPECT_EQ(pseGuidForIdentifier(id), pseGuidForIdentifier(id));
        EXPECT_TRUE(pseGuidBytes(pseGuidForIdentifier(id))) << id;
    }
    EXPECT_NE(pseGuidForIdentifier("branch-1"), pseGuidForIdentifier("branch-2"));
}

TEST(PSEFixUp, TimelineSettingsFromTheWindowsDocument) {
    const struct {
        std::optional<int32_t> width;
        std::optional<bool> shrink;
        int32_t scale;
        bool breaks;
    } cases[] = {
        {300, true, 700, false},
        {640, false, 840, true},
        {1000, std::nullopt, 1200, true},
        {-5, true, 700, false},
        {std::nullopt, std::nullopt, 0, true},
    };
    for (const auto& c : cases) {
        auto document = std::make_shared<QXDocumentNode>();
        auto style = timelineStyle(*document);
        style->setDocumentLayoutTimelineScale(0);
        style->setDocumentLayoutTimelineShowTimeBreaks(true);
        pseFixVZImportForData(*document, timelineStorage(c.width, c.shrink));
        EXPECT_EQ(style->documentLayoutTimelineScale(), c.scale) << c.width.value_or(-1);
        EXPECT_EQ(style->documentLayoutTimelineShowTimeBreaks(), c.breaks) << c.width.value_or(-1);
    }
    // Unreadable data and a storage without a timeline change nothing.
    wintest::Stream plain;
    plain.add("CMindMapDoc");
    const auto full = timelineStorage(640, true);
    for (const auto& data : {full.subdata(0, full.length() - 9), plain.data(), platform::Data()}) {
        auto document = std::make_shared<QXDocumentNode>();
        auto style = timelineStyle(*document);
        style->setDocumentLayoutTimelineScale(123);
        pseFixVZImportForData(*document, data);
        EXPECT_EQ(style->documentLayoutTimelineScale(), 123);
        EXPECT_TRUE(document->warnings().empty());
    }
}

TEST(PSEFixUp, OpeningAWindowsDocumentAppliesIt) {
    wintest::Sample sample;
    wintest::sampleDocument(sample);
    sample.stream.add("CTimeLineDocumentNode")
        .longValue("TimeLineWidth", 640)
        .boolValue("ShrinkTimelineWhenBreaks", true);
    auto importer = QXWINDocumentImporter::importerWithWindowsDocumentData(
        wintest::repository({{"QuennixData", sample.stream.bytes()}}, true), nullptr);
    ASSERT_TRUE(importer);
    auto document = importer->generateDocumentNode();
    ASSERT_TRUE(document);
    EXPECT_EQ(timelineStyle(*document)->documentLayoutTimelineScale(), 840);
    EXPECT_FALSE(timelineStyle(*document)->documentLayoutTimelineShowTimeBreaks());
}

TEST(PSELoading, DocumentsFromPSEData) {
    wintest::Stream withDocument;
    withDocument.add("CMindMapDoc");
    withDocument.add("CMMDocumentNode");
    auto loaded = documentFromPSEData(withDocument.data());
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->warnings().empty());
    EXPECT_TRUE(loaded->rootBranches().empty());

    auto empty = documentFromPSEData(timelineStorage(1, true));
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->warnings().size(), 1u);
    EXPECT_EQ(empty->warnings().front()->message(), QXWarningMessage("QXPImportNoObject"));

    platform::Error error;
    EXPECT_FALSE(documentFromPSEData(platform::Data(std::string("xy")), &error));
    EXPECT_EQ(error.failureReason, "Invalid data length 2");
}
