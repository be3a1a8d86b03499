#include "CoreTestSupport.h"

#include "core/CLDate.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLPropertyListSerialization.h"
#include "support/TestSupport.h"

#include <fstream>

namespace {

class PropertyListTest : public CoreTest {};

std::string write(CLObject* plist, CLPropertyListFormat format) {
    CLData* data = CLPropertyListSerialization::dataFromPropertyListFormatErrorDescription(plist, format, nullptr);
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string("<null>");
}

CLObject* read(const std::string& text, CLPropertyListFormat* format = nullptr, CLString** error = nullptr) {
    return CLPropertyListSerialization::propertyListFromDataMutabilityOptionFormatErrorDescription(
        CLData::dataWithBytesLength(text.data(), text.size()), 0, format, error);
}

CLMutableDictionary* dictionary(std::initializer_list<std::pair<const char*, CLObject*>> entries) {
    CLMutableDictionary* result = CLMutableDictionary::dictionaryWithCapacity(0);
    for (const auto& [key, value] : entries)
        result->setObjectForKey(value, str(key));
    return result;
}

} // namespace

TEST_F(PropertyListTest, TextFormWriting) {
    EXPECT_EQ(write(dictionary({{"name", str("x")}}), 0), "  \"name\" = \"x\";\n");
    EXPECT_EQ(write(dictionary({{"n", CLNumber::numberWithInt(5)}}), 0), "  \"n\" = 5;\n");
    EXPECT_EQ(write(CLArray::arrayWithObject(CLNumber::numberWithInt(5)), 0), "  \"5\",\n");
    EXPECT_EQ(write(CLArray::arrayWithObject(str("a\\b")), 0), "  \"a\\b\",\n");
    EXPECT_EQ(write(CLArray::arrayWithObject(str("a\\\"b")), 0), "  \"a\\\\\\\"b\",\n");
    EXPECT_EQ(write(dictionary({{"d", dictionary({{"c", str("x")}})}}), 0),
              "  \"d\" =     {\n    \"c\" = \"x\";\n    }\n;\n");
    EXPECT_EQ(raisedText([] { write(str("bare"), 0); }),
              invalidArgument("propertyListIsValidForFormat(plist, format)"));
    EXPECT_FALSE(CLPropertyListSerialization::propertyListIsValidForFormat(CLArray::alloc()->init()->autorelease(), 2));
}

TEST_F(PropertyListTest, TextFormReading) {
    auto* strings = dynamic_cast<CLDictionary*>(read("\"a\" = \"1\";\n\"b\" = \"2\";\n"));
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->count(), 2u);
    EXPECT_EQ(dynamic_cast<CLDictionary*>(read("\"a\" = \"1\";\n\"b\" = \"2\""))->count(), 2u);
    auto* nested = dynamic_cast<CLDictionary*>(read("{ a = 1; b = { c = x; }; }"));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(static_cast<CLNumber*>(nested->objectForKey(str("a")))->intValue(), 1);
    EXPECT_NE(dynamic_cast<CLDictionary*>(nested->objectForKey(str("b"))), nullptr);
    EXPECT_EQ(texts(static_cast<CLArray*>(read("(x, y"))), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(read("(x; y)"), nullptr);
    CLString* error = nullptr;
    CLPropertyListFormat format = 0;
    EXPECT_EQ(read("{ a = ", &format, &error), nullptr);
    EXPECT_STREQ(error->UTF8String(), "Invalid format");
}

TEST_F(PropertyListTest, XMLFormKeepsEveryKind) {
    CLMutableData* bytes = CLMutableData::dataWithBytesLength("\x00\x01\xFEzz", 5);
    CLMutableArray* list =
        CLArray::arrayWithObjects(str("s"), CLNumber::numberWithInt(3), dictionary({{"k", str("v")}}), nullptr);
    CLMutableDictionary* plist = dictionary({{"bool", CLNumber::numberWithBool(true)},
                                             {"big", CLNumber::numberWithLongLong(5000000000LL)},
                                             {"real", CLNumber::numberWithDouble(2.75)},
                                             {"tiny", CLNumber::numberWithDouble(1e-9)},
                                             {"date", CLDate::dateWithTimeIntervalSince1970(1700000000)},
                                             {"data", bytes},
                                             {"list", list}});
    std::string xml = write(plist, 1);
    EXPECT_EQ(xml, "<plist version=\"1.0\"><dict><key>big</key><integer>5000000000</integer>"
                   "<key>bool</key><true/><key>data</key><data>AAH+eno=</data>"
                   "<key>date</key><date>2023-11-14T22:13:20Z</date>"
                   "<key>list</key><array><string>s</string><integer>3</integer><dict><key>k</key><string>v</string>"
                   "</dict></array><key>real</key><real>2.75</real><key>tiny</key><real>1e-09</real></dict></plist>");
    CLPropertyListFormat format = 0;
    format = 1;
    auto* back = dynamic_cast<CLDictionary*>(read(xml, &format));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<CLNumber*>(back->objectForKey(str("big")))->longLongValue(), 5000000000LL);
    EXPECT_EQ(static_cast<CLNumber*>(back->objectForKey(str("real")))->doubleValue(), 2.75);
    EXPECT_EQ(static_cast<CLNumber*>(back->objectForKey(str("tiny")))->doubleValue(), 1e-9);
    EXPECT_TRUE(static_cast<CLNumber*>(back->objectForKey(str("bool")))->boolValue());
    EXPECT_TRUE(static_cast<CLData*>(back->objectForKey(str("data")))->isEqualToData(bytes));
    EXPECT_EQ(static_cast<CLDate*>(back->objectForKey(str("date")))->timeIntervalSince1970(), 1700000000);
    EXPECT_EQ(static_cast<CLArray*>(back->objectForKey(str("list")))->count(), 3u);
    EXPECT_EQ(write(back, 1), xml);
}

TEST_F(PropertyListTest, XMLFormReadingRules) {
    CLPropertyListFormat format = 1;
    EXPECT_NE(read("<PLIST><dict/></PLIST>", &format), nullptr);
    format = 1;
    EXPECT_EQ(read("<plist><Dict/></plist>", &format), nullptr);
    CLString* error = nullptr;
    format = 1;
    EXPECT_EQ(read("<plist><dict><key>a</key><string>x</string><key>dangling</key></dict></plist>", &format, &error),
              nullptr);
    EXPECT_STREQ(error->UTF8String(), "Invalid format");
    auto* yes =
        dynamic_cast<CLDictionary*>(read("<plist><dict><key>y</key><YES/><key>u</key><unknown/></dict></plist>"));
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->count(), 1u);
    format = 0;
    auto* token = dynamic_cast<CLArray*>(read("<0fab12>", &format));
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(texts(token), (std::vector<std::string>{"<0fab12>"}));
}

TEST_F(PropertyListTest, FileConstructorsReadBothForms) {
    testsupport::TemporaryFolder folder;
    std::ofstream(folder.file("dict.plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" "
           "\"http://example.invalid/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer></dict></plist>\n";
    std::ofstream(folder.file("list.strings")) << "(one, two)";
    CLDictionary* fromXML = CLDictionary::dictionaryWithContentsOfFile(folder.file("dict.plist"));
    ASSERT_NE(fromXML, nullptr);
    EXPECT_EQ(static_cast<CLNumber*>(fromXML->objectForKey(str("a")))->intValue(), 1);
    EXPECT_EQ(texts(CLArray::arrayWithContentsOfFile(folder.file("list.strings"))),
              (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(CLArray::arrayWithContentsOfFile(folder.file("dict.plist")), nullptr);
    EXPECT_EQ(CLDictionary::dictionaryWithContentsOfFile(folder.file("missing")), nullptr);
}
