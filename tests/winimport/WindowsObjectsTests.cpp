/*
 * Builds small Windows map streams in memory, loads them through the persistent storage manager
 * and checks what the resulting objects report. Each test first describes objects with a Stream,
 * then loads the whole stream, then finds every loaded object again by the id its stream entry
 * carries. The references returned by Stream::add are therefore still used after later adds and
 * after the load. Many cases pair a stored value with an object lacking it, so the defaults are
 * pinned down as well.
 */
#include "WINStreamWriter.h"

#include "winimport/QXBinPersistentStorageManager.h"
#include "winimport/QXPersistentObjectManager.h"
#include "winimport/QXWINColorList.h"
#include "winimport/QXWINDocumentNode.h"
#include "winimport/QXWINFileLink.h"
#include "winimport/QXWINIconView.h"
#include "winimport/QXWINImageView.h"
#include "winimport/QXWINInternalTextObjectRes.h"
#include "winimport/QXWINMainNode.h"
#include "winimport/QXWINMindMapDoc.h"
#include "winimport/QXWINNode.h"
#include "winimport/QXWINNoteTextView.h"
#include "winimport/QXWINRelationLink.h"
#include "winimport/QXWINRelationLinkExternal.h"
#include "winimport/QXWINTextView.h"
#include "winimport/QXWINTimeInfo.h"

#include "utilities/RawRepresentation.h"

#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

using wintest::Stream;

namespace {

struct Graph {
    // Declared before the storage manager, which is constructed from a raw pointer to it. Members
    // are destroyed in reverse order, so the storage manager goes first; swapping the two would
    // pass a pointer that is not yet set.
    std::unique_ptr<QXPersistentObjectManager> pom =
        std::make_unique<QXPersistentObjectManager>(QXPersistentObjectManager::winDocumentImportFactory());
    std::unique_ptr<QXBinPersistentStorageManager> storage = std::make_unique<QXBinPersistentStorageManager>(pom.get());
    bool ok = false;

    // Gives null both for an unknown id and for an object of another class. Most tests dereference
    // the result directly, so a wrong class mapping ends in a crash, not in a failed expectation.
    template <class T> std::shared_ptr<T> get(const wintest::Object& object) const {
        return std::dynamic_pointer_cast<T>(pom->getObjectById(object.id()));
    }
};

// A failed load is recorded with its message but does not stop the test: EXPECT_TRUE carries on
// and the graph is returned anyway.
std::unique_ptr<Graph> loadGraph(const Stream& stream) {
    auto graph = std::make_unique<Graph>();
    std::string failure;
    graph->ok = graph->storage->loadFromData(stream.data(), false, &failure);
    EXPECT_TRUE(graph->ok) << failure;
    return graph;
}

// Lets an optional colour be compared as a plain number. An absent colour becomes 0xDEADBEEF,
// which no test here expects, so it shows up as a mismatch instead of an access to an empty
// optional.
uint32_t windowsObjectsRaw(const std::optional<platform::Color>& color) {
    return color ? rawARGB(*color) : 0xDEADBEEF;
}

} // namespace

TEST(WindowsObjects, GeometryLayersAndDocumentColours) {
    Stream stream;
    // The stored rectangle holds edges, while the loaded one holds origin and size: width 110 - 10
    // = 100, height 70 - 20 = 50.
    auto& placed = stream.add("CNode").rect("BoundingRect", 10, 20, 110, 70).longValue("DrawingLayer", 5);
    // A stored layer of 0 is not passed through; it reads back as 3.
    auto& zero = stream.add("CNode").longValue("DrawingLayer", 0);
    // The stored alpha is replaced by full opacity, so 0x80FF0000 reads back as 0xFFFF0000. The
    // cast is needed because the literal does not fit a signed 32-bit value.
    auto& translucent = stream.add("CDocumentNode").longValue("DocBGColor", static_cast<int32_t>(0x80FF0000));
    auto& green = stream.add("CDocumentNode").longValue("DocBGColor", static_cast<int32_t>(0xFF00FF00));
    // With both style keys present, DocumentStyle wins over DocStyle. The missing DocBGColor must
    // give no colour at all, not black.
    auto& bare = stream.add("CDocumentNode").string("DocStyle", "Old").string("DocumentStyle", "New");
    auto graph = loadGraph(stream);
    auto node = graph->get<QXWINNode>(placed);
    EXPECT_EQ(node->boundingRect(), platform::Rect(10, 20, 100, 50));
    EXPECT_EQ(node->drawingLayer(), 5);
    EXPECT_EQ(graph->get<QXWINNode>(zero)->drawingLayer(), 3);
    EXPECT_EQ(graph->get<QXWINNode>(zero)->boundingRect(), platform::Rect());
    EXPECT_EQ(windowsObjectsRaw(graph->get<QXWINDocumentNode>(translucent)->bgColor()), 0xFFFF0000u);
    EXPECT_EQ(windowsObjectsRaw(graph->get<QXWINDocumentNode>(green)->bgColor()), 0xFF00FF00u);
    EXPECT_FALSE(graph->get<QXWINDocumentNode>(bare)->bgColor());
    EXPECT_EQ(graph->get<QXWINDocumentNode>(bare)->currentDocStyle(), "New");
}

TEST(WindowsObjects, PaletteAndPaletteReferences) {
    Stream stream;
    auto& document = stream.add("CMindMapDoc");
    auto& node = stream.add("CDocumentNode");
    auto& palette = stream.add("CColorList");
    auto& mainNode = stream.add("CMainNode").longValue("BGColorID", 4);
    auto& plain = stream.add("CMainNode");
    auto& missing = stream.add("CMainNode").longValue("BGColorID", 77);
    // The size is expected to be 1 although the count says 5 and two ids are listed, so neither
    // number alone decides how many entries load.
    auto& shortList = stream.add("CColorList").longValue("ColorCount", 5).string("ColorIDs", "1*2");
    // The palette hangs off the document by two references, document to node to colour list. The
    // main nodes hold only a number and have no reference to the palette themselves.
    document.ref("DocumentNode", node);
    node.ref("ColorList", palette);
    // Colours are keyed by id, not by position: the third id in the list is 4, and its colour
    // comes from color_4.
    palette.longValue("ColorCount", 3)
        .string("ColorIDs", "3*9*4*")
        .longValue("color_3", 0)
        .longValue("color_9", static_cast<int32_t>(0xFF010203))
        .string("name_9", "Nine")
        .longValue("color_4", static_cast<int32_t>(0xFF0000FF));
    auto graph = loadGraph(stream);
    auto list = graph->get<QXWINColorList>(palette);
    EXPECT_EQ(windowsObjectsRaw(list->colorForIndex(9)), 0xFF010203u);
    // A stored colour of 0 reads as no colour, yet id 3 keeps its entry in the list. Id 5 was
    // never listed and also gives no colour.
    EXPECT_FALSE(list->colorForIndex(3));
    EXPECT_EQ(list->colors().count(3), 1u);
    EXPECT_FALSE(list->colorForIndex(5));
    EXPECT_EQ(windowsObjectsRaw(list->colorForName("Nine")), 0xFF010203u);
    EXPECT_EQ(graph->get<QXWINColorList>(shortList)->colors().size(), 1u);
    // A palette reference resolves on first request; no reference gives the transparent raw colour 1.
    EXPECT_EQ(windowsObjectsRaw(graph->get<QXWINMainNode>(mainNode)->bgColor()), 0xFF0000FFu);
    EXPECT_EQ(windowsObjectsRaw(graph->get<QXWINMainNode>(plain)->bgColor()), 0x00000001u);
    // Id 77 is not in the palette. That gives an empty result, unlike a node with no reference at
    // all.
    EXPECT_FALSE(graph->get<QXWINMainNode>(missing)->bgColor());
}

TEST(WindowsObjects, TimesViewsAndIcons) {
    Stream stream;
    // StartTime is accepted as a 64-bit integer here and as a double in the next object.
    auto& int64Time = stream.add("CTimeInfo").int64Value("StartTime", 45000);
    // A relative end is an offset from the start, so 100 + 2.5 = 102.5.
    auto& relative = stream.add("CTimeInfo")
                         .doubleValue("StartTime", 100)
                         .doubleValue("EndTime", 2.5)
                         .boolValue("EndIsRelative", true);
    // Empty segments between and after semicolons are dropped, and file extensions are stripped
    // from the names.
    auto& icons = stream.add("CIconView").string("Icons", "Flag.png;;idea.ico;");
    auto& noIcons = stream.add("CIconView");
    auto& blueFrame = stream.add("CNoteTextView").longValue("FrameColor", 0x0000FF);
    auto& blackFrame = stream.add("CNoteTextView");
    // Stored opacity is a percentage, so 40 becomes 0.4; without a value the picture is fully
    // opaque.
    auto& opacity = stream.add("CImageView").longValue("PictureOpacity", 40);
    auto& fullOpacity = stream.add("CImageView");
    auto& node = stream.add("CNode");
    auto& firstItem = stream.add("CContainerItem");
    auto& secondItem = stream.add("CContainerItem");
    auto& iconEntry = stream.add("CItemObject");
    auto& textEntry = stream.add("CItemObject");
    auto& text = stream.add("CTextView").string("Text", "Title");
    // The icon view is reachable both directly and through the first container item. The text view
    // is reachable only through the second item and its entry, so finding it proves that the
    // search descends into containers.
    node.list("ObjectListBin", {&firstItem, &icons, &secondItem});
    firstItem.list("ObjectListBin", {&iconEntry});
    secondItem.list("ObjectListBin", {&textEntry});
    iconEntry.ref("ContainedObject", icons);
    textEntry.ref("ContainedObject", text);
    auto graph = loadGraph(stream);
    EXPECT_EQ(graph->get<QXWINTimeInfo>(int64Time)->startTime().getTime(), 45000.0);
    EXPECT_EQ(graph->get<QXWINTimeInfo>(relative)->endTime().getTime(), 102.5);
    EXPECT_EQ(graph->get<QXWINIconView>(icons)->icons(), (std::vector<std::string>{"Flag", "idea"}));
    EXPECT_TRUE(graph->get<QXWINIconView>(noIcons)->icons().empty());
    EXPECT_EQ(rawRGB(graph->get<QXWINNoteTextView>(blueFrame)->frameColor()), 0x0000FFu);
    EXPECT_EQ(rawRGB(graph->get<QXWINNoteTextView>(blueFrame)->lineColor()), 0x0000FFu);
    EXPECT_EQ(rawRGB(graph->get<QXWINNoteTextView>(blackFrame)->lineColor()), 0u);
    EXPECT_FLOAT_EQ(graph->get<QXWINImageView>(opacity)->macOpacity(), 0.4f);
    EXPECT_FLOAT_EQ(graph->get<QXWINImageView>(fullOpacity)->macOpacity(), 1.0f);
    auto map = graph->get<QXWINNode>(node);
    EXPECT_EQ(map->objectForType<QXWINTextView>(), graph->get<QXWINTextView>(text));
    EXPECT_EQ(map->objectForType<QXWINIconView>(), graph->get<QXWINIconView>(icons));
    // The stream does hold image views, but none belongs to this node, so the search must stay
    // within the node's own contents.
    EXPECT_FALSE(map->objectForType<QXWINImageView>());
    EXPECT_EQ(map->title(), "Title");
}

TEST(WindowsObjects, LinksAndNotes) {
    Stream stream;
    auto& fileLink = stream.add("CFileLink").string("LinkPath", "C:\\data\\file.txt");
    auto& target = stream.add("CNode");
    auto& relation = stream.add("CRelationLink");
    // The target is stored as raw bytes: a little-endian length of 16, then the GUID. Loading has
    // to turn this into the same id under which the target node is registered.
    relation.raw("LinkTargetOID", 5, [&] {
        std::vector<uint8_t> bytes = {16, 0, 0, 0};
        bytes.insert(bytes.end(), target.guid().begin(), target.guid().end());
        return bytes;
    }());
    auto& noTarget = stream.add("CRelationLink");
    auto& handle = stream.add("CFileHandle").string("FilePath", "/maps/other.qxp");
    auto& external = stream.add("CRelationLinkExternal").ref("FileHandle", handle).string("TargetOId", "ABCDEF");
    auto& onlyTer = stream.add("CInternalTextObjectRes").binary("TerText", {1});
    auto& nothing = stream.add("CInternalTextObjectRes");
    auto& badRtf = stream.add("CInternalTextObjectRes").binary("TerRtfText", {'{', '\\', 'r'});
    auto graph = loadGraph(stream);
    EXPECT_EQ(graph->get<QXWINFileLink>(fileLink)->linkTarget(), "C:\\data\\file.txt");
    EXPECT_EQ(graph->get<QXWINRelationLink>(relation)->linkTarget(), target.id());
    EXPECT_FALSE(graph->get<QXWINRelationLink>(noTarget)->linkTarget());
    EXPECT_EQ(graph->get<QXWINRelationLinkExternal>(external)->linkTarget(), "/maps/other.qxp/ABCDEF");
    // One variable is shared by the three calls below, and their order matters: the second call
    // must clear the message left by the first, because a note without any text is empty, not a
    // problem.
    std::optional<std::string> problem;
    EXPECT_FALSE(graph->get<QXWINInternalTextObjectRes>(onlyTer)->attributedString(nullptr, &problem));
    EXPECT_EQ(problem, platform::localizedString("PartialImport_Old_TextNote__Msg"));
    EXPECT_FALSE(graph->get<QXWINInternalTextObjectRes>(nothing)->attributedString(nullptr, &problem));
    EXPECT_FALSE(problem);
    // Truncated rich text may or may not yield a string, and both outcomes are accepted. Only a
    // null result must come with the message.
    auto bad = graph->get<QXWINInternalTextObjectRes>(badRtf)->attributedString(nullptr, &problem);
    if (!bad) {
        EXPECT_EQ(problem, platform::localizedString("PartialImport_Bad_TextNote_Msg"));
    }

    // A rich-text note announcing two pictures with only the first complete fails the load.
    Stream failing;
    auto& picture = failing.add("CFileHandle");
    failing.add("CInternalTextObjectRes")
        .longValue("FileHandleCount", 2)
        .longValue("FileHandlePictureId_0", 1)
        .ref("FileHandle_0", picture)
        .longValue("FileHandlePictureId_1", 2);
    // Built directly because loadGraph would report the expected load failure as a test failure.
    Graph broken;
    EXPECT_FALSE(broken.storage->loadFromData(failing.data(), false));
}
