#include "WINStreamWriter.h"

#include "winimport/QXPSEConverter.h"

#include <gtest/gtest.h>

using platform::Data;
using platform::XMLDocument;
using platform::XMLElement;

namespace {

tagGUID guidOf(uint8_t last) {
    tagGUID guid{};
    for (int i = 0; i < 16; ++i)
        guid[i] = static_cast<uint8_t>(0x10 * (i % 16) + last);
    return guid;
}

// A stream with every kind of value, its objects in the order the writer walks them (owners first).
wintest::Stream everyKindOfValue() {
    wintest::Stream s;
    auto& document = s.add("CMindMapDoc", guidOf(1));
    auto& node = s.add("CMMDocumentNode", guidOf(2));
    auto& branch = s.add("CNode", guidOf(3));
    auto& view = s.add("CTextView", guidOf(4));
    document.ref("DocumentNode", node).pair("DocumentSize", 2000, -3000);
    node.ref("Owner", document)
        .longValue("DocBGColor", static_cast<int32_t>(0x80FF1002))
        .longValue("color_5", 7)
        .longValue("HorizontalGap", -30)
        .string("Title", u"a b\\c/d %41 <\"\u00e9\u20ac\U0001F600>\t|{}^`")
        .raw("Empty", 3, {1, 0, 0, 0, 0, 0})
        .string("Wide", u"w", 6)
        .doubleValue("Ratio", 0.1)
        .floatValue("Scale", 2.5f)
        .int64Value("Ticks", -1234567890123LL)
        .boolValue("ShowRelations", true)
        .raw("Flag", 2, {200})
        .list("SubnodesBin", {&branch})
        .list("ExternalObjectsListBin", {})
        .binary("EndTimeDefinitions", {1, 2, 250, 255})
        .binary("Blob", {0, 1, 2, 3, 4})
        .binary("LongList", std::vector<uint8_t>(20, 7));
    branch.ref("Owner", node)
        .rect("BoundingRect", -120, 80, 320, 140)
        .ref("SelectRect", view)
        .pair("NoteOffset", -5, 6)
        .pair("StartPnt1", 1, 2)
        .ref("BaseView", view)
        .binary("LinkTarget", std::vector<uint8_t>(16, 0xEE));
    view.ref("Owner", branch).string("Text", "Topic");
    return s;
}

XMLDocument read(const Data& data, platform::Error* error = nullptr) {
    return documentFromPSEStorage(data, error);
}

XMLElement element(const XMLDocument& document, const std::string& xpath) {
    auto nodes = document.nodesForXPath(xpath);
    return nodes && !nodes->empty() ? nodes->front().asElement() : XMLElement();
}

std::string attribute(const XMLDocument& document, const std::string& xpath, const std::string& name) {
    auto found = element(document, xpath);
    return found ? found.attributeValue(name).value_or("(no attribute)") : "(no element)";
}

} // namespace

TEST(PSEConverter, StorageToXMLAndBackIsByteIdentical) {
    const auto stream = everyKindOfValue().bytes();
    for (const auto& data : {Data(stream), wintest::repository({{"Other", {1, 2, 3}}, {"QuennixData", stream}}, true),
                             wintest::repository({{"QuennixData", stream}}, false)}) {
        platform::Error error;
        auto document = read(data, &error);
        ASSERT_TRUE(document) << error.failureReason;
        auto written = pseBinaryStorage(document, &error);
        ASSERT_TRUE(written) << error.failureReason;
        EXPECT_EQ(written->toVector(), stream);
    }
}

TEST(PSEConverter, ValuesTakeTheirXMLForm) {
    auto document = read(everyKindOfValue().data());
    ASSERT_TRUE(document);
    const std::string node = "/document/CMindMapDoc/CMMDocumentNode/";
    const std::tuple<std::string, std::string, std::string> expected[] = {
        // The first three fields little-endian, the rest in stored order.
        {"/document/CMindMapDoc", "guid", "31211101514171618191A1B1C1D1E1F1"},
        {"/document/CMindMapDoc/b_DocumentSize", "size", "2000, -3000"},
        {node + "l_DocBGColor", "color", "2, 16, 255, 128"},
        {node + "l_color_5", "color", "7, 0, 0, 0"},
        {node + "l_HorizontalGap", "int32", "-30"},
        {node + "s_Title", "string", "a b\\c/d %2541 %3C%22%C3%A9%E2%82%AC%F0%9F%98%80%3E%09%7C%7B%7D%5E%60"},
        {node + "s_Empty", "string", ""},
        {node + "w_Wide", "string", "w"},
        {node + "d_Ratio", "float64", "0.1"},
        {node + "f_Scale", "float32", "2.5"},
        {node + "q_Ticks", "int64", "-1234567890123"},
        {node + "c_ShowRelations", "bool", "1"},
        {node + "c_Flag", "bool", "200"},
        {node + "b_SubnodesBin", "count", "1"},
        {node + "b_SubnodesBin/b_guid", "target", "CNode"},
        {node + "b_ExternalObjectsListBin", "count", "0"},
        {node + "b_EndTimeDefinitions", "timedefs", "1, 2, 250, 255"},
        {node + "b_Blob", "length", "5"},
        {node + "b_Blob/b_bytes", "", "AAECAwQ="},
        {node + "b_LongList", "length", "20"},
        {node + "CNode/b_BoundingRect", "rect", "-120, 80, 320, 140"},
        // A 16-byte "SelectRect" is a reference, not a rectangle.
        {node + "CNode/b_SelectRect", "target", "CTextView"},
        {node + "CNode/b_NoteOffset", "point", "-5, 6"},
        {node + "CNode/b_StartPnt1", "point", "1, 2"},
        {node + "CNode/b_LinkTarget", "target", "___notfound"},
        {node + "CNode/b_Owner", "target", "CMMDocumentNode"},
        {node + "CNode/CTextView/s_Text", "string", "Topic"},
    };
    for (const auto& [xpath, name, value] : expected) {
        if (name.empty())
            EXPECT_EQ(element(document, xpath).stringValue(), value) << xpath;
        else
            EXPECT_EQ(attribute(document, xpath, name), value) << xpath;
    }
    // Objects moved under their owners: nothing is left under the root but the document object.
    EXPECT_EQ(document.rootElement().childElements().size(), 1u);
    EXPECT_EQ(pseAllObjects(document).size(), 4u);
}

TEST(PSEConverter, OwnershipThatLoopsOrNamesNothingKeepsATree) {
    wintest::Stream s;
    auto& a = s.add("CNode", guidOf(1));
    auto& b = s.add("CNode", guidOf(2));
    auto& self = s.add("CTextView", guidOf(3));
    auto& orphan = s.add("CTextView", guidOf(4));
    auto& child = s.add("CTextView", guidOf(5));
    wintest::Object missing("CGone", guidOf(9));
    a.ref("Owner", b);
    b.ref("Owner", a);
    self.ref("Owner", self);
    orphan.ref("Owner", missing);
    child.ref("Owner", a);
    auto document = read(s.data());
    ASSERT_TRUE(document);
    // The loop stays under the root; what a member of it owns moves under it; every object is still there once.
    EXPECT_EQ(document.rootElement().childElements().size(), 4u);
    EXPECT_EQ(pseAllObjects(document).size(), 5u);
    EXPECT_EQ(attribute(document, "/document/CNode[1]/CTextView/b_Owner", "target"), "CNode");
    EXPECT_EQ(attribute(document, "/document/CTextView[2]/b_Owner", "target"), "___notfound");
    ASSERT_TRUE(pseBinaryStorage(document));
}

TEST(PSEConverter, DeepOwnerChainsStayShallow) {
    wintest::Stream s;
    std::vector<wintest::Object*> objects;
    for (int i = 0; i < 3000; ++i)
        objects.push_back(&s.add("CNode"));
    for (int i = 1; i < 3000; ++i)
        objects[i]->ref("Owner", *objects[i - 1]);
    auto document = read(s.data());
    ASSERT_TRUE(document);
    EXPECT_EQ(pseAllObjects(document).size(), 3000u);
    EXPECT_GT(document.rootElement().childElements().size(), 1u);
}

TEST(PSEConverter, ReaderRefusesDamagedStorage) {
    auto object = [](const std::vector<uint8_t>& tail, uint32_t properties = 1) {
        std::vector<uint8_t> out;
        wintest::put32(out, 1);
        wintest::putText(out, "CNode");
        out.insert(out.end(), 16, 0xAB);
        wintest::put32(out, properties);
        out.insert(out.end(), tail.begin(), tail.end());
        return Data(std::move(out));
    };
    auto property = [](uint16_t type, const std::vector<uint8_t>& value) {
        std::vector<uint8_t> out;
        wintest::putText(out, "Name");
        wintest::put16(out, type);
        out.insert(out.end(), value.begin(), value.end());
        return out;
    };
    std::vector<uint8_t> hugeCount;
    wintest::put32(hugeCount, 0x1000000);
    const std::pair<Data, std::string> cases[] = {
        {Data(std::string("abc")), "Invalid data length 3"},
        {Data(hugeCount), "Invalid object count 16777216"},
        {object({}, 0x1000000), "Invalid property count 16777216"},
        {object(property(4, {})), "Invalid property type 4"},
        {object(property(0xFFFF, {})), "Invalid property type -1"},
        {object(property(5, {0x81, 0x96, 0x98, 0x00})), "Invalid binary data length 10000001"},
        {object(property(3, {0x41, 0x4B, 0x4C, 0x00})), "Invalid string length 5000001"},
        {object(property(3, {2, 0, 0, 0, 0x00, 0xD8, 0, 0})), "Failed to convert unicode striong"},
        {object(property(0, {1, 2})), "Cannot read 4 bytes from range {43, 2}"},
        {object(property(5, {16, 0, 0, 0, 1, 2})), "Cannot read 16 bytes from range {47, 2}"},
    };
    for (const auto& [data, message] : cases) {
        platform::Error error;
        EXPECT_FALSE(read(data, &error)) << message;
        EXPECT_EQ(error.domain, QXPSEConverterErrorDomain);
        EXPECT_EQ(error.code, -1);
        EXPECT_EQ(error.failureReason, message);
    }
    // A label that names no XML element is refused.
    std::vector<uint8_t> badLabel;
    wintest::put32(badLabel, 1);
    wintest::putText(badLabel, "C Node<");
    badLabel.insert(badLabel.end(), 20, 0);
    platform::Error error;
    EXPECT_FALSE(read(Data(badLabel), &error));
    EXPECT_EQ(error.failureReason, "Invalid name");
    // A zero first word is always a container: a bare stream of no objects, a container without the stream
    // section, a bad magic or a broken payload read as nothing, without an error.
    for (const auto& data : {Data(std::vector<uint8_t>{0, 0, 0, 0}), wintest::repository({{"Other", {1}}}, true),
                             wintest::repository({{"QuennixData", {1, 0, 0, 0}}}, true, 5)}) {
        platform::Error none;
        EXPECT_FALSE(read(data, &none));
        EXPECT_TRUE(none.domain.empty());
    }
}

TEST(PSEConverter, WriterRefusesWhatTheStreamCannotHold) {
    const std::pair<std::string, std::string> cases[] = {
        {"<v_Variant/>", "Invalid property type"},
        {"<x_Name int32=\"1\"/>", "Invalid property type for name x_Name"},
        {"<l_Number/>", "No value for PT_LONG"},
        {"<d_Number/>", "No value for PT_DOUBLE"},
        {"<f_Number/>", "No value for PT_FLOAT"},
        {"<q_Number/>", "No value for PT_INT64"},
        {"<c_Flag/>", "No value for PT_BOOL"},
        {"<s_Text/>", "No value for PT_STRING"},
        {"<s_Text string=\"%FF\"/>", "Failed to convert string to UTF16 encoding"},
        {"<b_Data length=\"3\"><b_bytes>AAE=</b_bytes></b_Data>", "Invalid length of binary property"},
        {"<b_List count=\"1\"><b_guid/></b_List>", "Invalid ref tag binary property type"},
        {"<b_Data/>", "Invalid tag for binary property 'b_Data' type"},
        {"<b_Owner guid=\"XYZ\"/>", "Invalid guid 'XYZ'"},
    };
    for (const auto& [property, message] : cases) {
        auto document = XMLDocument::withXMLString("<document><CNode guid=\"\">" + property + "</CNode></document>");
        ASSERT_TRUE(document) << property;
        platform::Error error;
        EXPECT_FALSE(pseBinaryStorage(document, &error)) << property;
        EXPECT_EQ(error.failureReason, message) << property;
    }
}

TEST(PSEConverter, WriterReadsEditedForms) {
    // Forms that editing produces: escaped blanks, dashed GUIDs, platform geometry texts, short colour lists,
    // unpadded Base64 and a list counted by its entries.
    auto document = XMLDocument::withXMLString(
        "<document><CNode guid=\"01020304-0506-0708-090A-0B0C0D0E0F10\">"
        "<s_Text string=\"a%20b%\"/><l_LineColor color=\"1, 2\"/><b_Rect NSRect=\"{{1.9, -2.5}, {10.2, 4}}\"/>"
        "<b_Pnt NSPoint=\"{3, 4}\"/><b_Data length=\"3\"><b_bytes>AAEC\nAQ</b_bytes></b_Data>"
        "<b_SubnodesBin count=\"0\"><b_guid guid=\"\"/></b_SubnodesBin></CNode></document>");
    ASSERT_TRUE(document);
    auto data = pseBinaryStorage(document);
    ASSERT_TRUE(data);
    auto back = read(*data);
    ASSERT_TRUE(back);
    EXPECT_EQ(attribute(back, "//CNode", "guid"), "0102030405060708090A0B0C0D0E0F10");
    EXPECT_EQ(attribute(back, "//s_Text", "string"), "a b%25");
    EXPECT_EQ(attribute(back, "//l_LineColor", "color"), "1, 2, 0, 0");
    EXPECT_EQ(attribute(back, "//b_Rect", "rect"), "1, -2, 11, 2");
    EXPECT_EQ(attribute(back, "//b_Pnt", "point"), "3, 4");
    EXPECT_EQ(element(back, "//b_Data/b_bytes").stringValue(), "AAEC");
    EXPECT_EQ(attribute(back, "//b_SubnodesBin", "count"), "1");
    EXPECT_EQ(attribute(back, "//b_SubnodesBin/b_guid", "guid"), "00000000000000000000000000000000");
}

TEST(PSEConverter, GuidAndNumberTexts) {
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(pseguid2str(bytes), "0403020106050807090A0B0C0D0E0F10");
    for (const std::string text : {"0403020106050807090A0B0C0D0E0F10", "04030201-0605-0807-090A-0B0C0D0E0F10",
                                   "04030201-0605-0807-09-0a-0b-0c-0d-0e-0f-10"}) {
        auto parsed = pseGuidBytes(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_TRUE(std::equal(parsed->begin(), parsed->end(), bytes)) << text;
    }
    EXPECT_EQ(pseGuidBytes("").value(), (std::array<uint8_t, 16>{}));
    for (const std::string text : {"{04030201-0605-0807-090A-0B0C0D0E0F10}", "0403020106050807090A0B0C0D0E0F1",
                                   "0403020106050807090A0B0C0D0E0F100", "-0403020106050807090A0B0C0D0E0F10"})
        EXPECT_FALSE(pseGuidBytes(text)) << text;
    EXPECT_EQ(dataWithStringInt8Array("1, 2, 300, -1, x 5").toVector(), (std::vector<uint8_t>{1, 2, 44, 255, 5}));
    EXPECT_EQ(dataWithStringInt32Array("-1, 2").toVector(), (std::vector<uint8_t>{255, 255, 255, 255, 2, 0, 0, 0}));
    EXPECT_EQ(dataWithStringInt32Array("- 7").length(), 0u);
}

TEST(PSEConverter, PropertyElementsForValues) {
    EXPECT_FALSE(psePropertyTypeValue("X", 9, int32_t(1)));
    EXPECT_EQ(psePropertyTypeValue("Count", 8, int32_t(5)).XMLString(), "<q_Count int64=\"5\"/>");
    EXPECT_EQ(psePropertyTypeValue("Owner", 5, std::string("guid:AB")).XMLString(), "<b_Owner guid=\"AB\"/>");
    EXPECT_EQ(psePropertyTypeValue("Plain", 5, std::string("no colon")).XMLString(), "<b_Plain string=\"no colon\"/>");
    EXPECT_EQ(psePropertyTypeValue("Name", 3, std::string("a:b")).XMLString(), "<s_Name string=\"a:b\"/>");
    EXPECT_TRUE(pseIsProperty(XMLElement("b_guid")));
    EXPECT_TRUE(pseIsObject(XMLElement("C")));
    EXPECT_FALSE(pseIsObject(platform::XMLNode::text("x")));
}
