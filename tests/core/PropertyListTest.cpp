#include "CoreTestSupport.h"

#include "core/CLDate.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLPropertyListSerialization.h"
#include "support/TestSupport.h"

#include <ctime>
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

namespace {

CLDate* utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    struct tm fields = {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return CLDate::dateWithTimeIntervalSince1970(static_cast<double>(timegm(&fields)));
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Every case is written by us and read by plistlib, and written by plistlib, read by us and written again.
TEST_F(PropertyListTest, XMLFormAgreesWithPlistlib) {
    if (!hasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    struct Case {
        const char* python;
        CLObject* ours;
    } cases[] = {
        {"'R&D <tag> ]]> \"q\" \\'a\\''", str("R&D <tag> ]]> \"q\" 'a'")},
        {"'caf\\u00e9 \\u03a9 \\U0001F600 a &lt; b'",
         CLString::stringWithUTF8String("caf\xC3\xA9 \xCE\xA9 \xF0\x9F\x98\x80 a &lt; b")},
        {"'  tab\\tline\\nend  '", str("  tab\tline\nend  ")},
        {"''", str("")},
        {"0", CLNumber::numberWithInt(0)},
        {"-1", CLNumber::numberWithInt(-1)},
        {"2**31", CLNumber::numberWithLongLong(2147483648LL)},
        {"-2**63", CLNumber::numberWithLongLong(INT64_MIN)},
        {"2**63 - 1", CLNumber::numberWithLongLong(INT64_MAX)},
        {"2**63", CLNumber::numberWithUnsignedLongLong(9223372036854775808ULL)},
        {"2**64 - 1", CLNumber::numberWithUnsignedLongLong(UINT64_MAX)},
        {"2.75", CLNumber::numberWithDouble(2.75)},
        {"-0.1", CLNumber::numberWithDouble(-0.1)},
        {"1e-09", CLNumber::numberWithDouble(1e-9)},
        {"1e300", CLNumber::numberWithDouble(1e300)},
        {"True", CLNumber::numberWithBool(true)},
        {"False", CLNumber::numberWithBool(false)},
        {"datetime(1970, 1, 1)", utc(1970, 1, 1)},
        {"datetime(999, 12, 31, 23, 59, 59)", utc(999, 12, 31, 23, 59, 59)},
        {"datetime(1, 1, 1)", utc(1, 1, 1)},
        {"datetime(1900, 3, 1, 12, 30)", utc(1900, 3, 1, 12, 30)},
        {"datetime(2038, 1, 19, 3, 14, 8)", utc(2038, 1, 19, 3, 14, 8)},
        {"datetime(9999, 12, 31, 23, 59, 59)", utc(9999, 12, 31, 23, 59, 59)},
        {"b''", CLMutableData::dataWithCapacity(0)},
        {"bytes(range(256))",
         [] {
             CLMutableData* bytes = CLMutableData::dataWithCapacity(256);
             for (int i = 0; i < 256; ++i) {
                 uint8_t byte = static_cast<uint8_t>(i);
                 bytes->appendBytesLength(&byte, 1);
             }
             return static_cast<CLObject*>(bytes);
         }()},
        {"[]", CLMutableArray::arrayWithCapacity(0)},
        {"{}", CLMutableDictionary::dictionaryWithCapacity(0)},
        {"{'': 'empty key', 'k<&>': [1, 'x', [[2**64 - 1]]]}",
         dictionary({{"", str("empty key")},
                     {"k<&>", CLArray::arrayWithObjects(CLNumber::numberWithInt(1), str("x"),
                                                        CLArray::arrayWithObject(CLArray::arrayWithObject(
                                                            CLNumber::numberWithUnsignedLongLong(UINT64_MAX))),
                                                        nullptr)}})},
    };
    testsupport::TemporaryFolder folder;
    std::string list;
    for (size_t i = 0; i < std::size(cases); ++i) {
        list += std::string(cases[i].python) + "\n";
        std::ofstream(folder.file("ours-" + std::to_string(i) + ".plist"), std::ios::binary) << write(cases[i].ours, 1);
    }
    std::ofstream(folder.file("cases.txt"), std::ios::binary) << list;
    std::string oracle = "python3 " + shellQuoted(testsupport::fixturePath("plist/plistlib_oracle.py")) + " ";
    std::string expected;
    for (size_t i = 0; i < std::size(cases); ++i)
        expected += std::to_string(i) + " ok\n";
    EXPECT_EQ(commandOutput(oracle + "check " + shellQuoted(folder.path().string()) + " ours"), expected);

    bool wrote = false;
    commandOutput(oracle + "write " + shellQuoted(folder.path().string()), &wrote);
    ASSERT_TRUE(wrote);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string theirs = fileText(folder.file("theirs-" + std::to_string(i) + ".plist"));
        CLPropertyListFormat format = 1;
        CLObject* back = read(theirs, &format);
        ASSERT_NE(back, nullptr) << cases[i].python << "\n" << theirs;
        EXPECT_EQ(write(back, 1), write(cases[i].ours, 1)) << cases[i].python;
        std::ofstream(folder.file("back-" + std::to_string(i) + ".plist"), std::ios::binary) << write(back, 1);
    }
    EXPECT_EQ(commandOutput(oracle + "check " + shellQuoted(folder.path().string()) + " back"), expected);
}

TEST_F(PropertyListTest, EdgeValuesSurviveOrAreRefused) {
    // A carriage return is written as a reference, so it reads back rather than becoming a line feed.
    CLObject* carriage = CLArray::arrayWithObject(str("a\rb\r\nc"));
    EXPECT_STREQ(
        static_cast<CLString*>(static_cast<CLArray*>(read(write(carriage, 1)))->objectAtIndex(0))->UTF8String(),
        "a\rb\r\nc");
    // Control characters XML cannot carry are refused with an error, in values and in keys alike.
    for (CLObject* plist :
         {static_cast<CLObject*>(CLArray::arrayWithObject(str("bell\x07"))),
          static_cast<CLObject*>(dictionary({{"k\x01", str("v")}})), static_cast<CLObject*>(str("\x1F")),
          static_cast<CLObject*>(CLString::stringWithUTF8StringLength("a\0b", 3))}) {
        CLString* error = nullptr;
        EXPECT_EQ(CLPropertyListSerialization::dataFromPropertyListFormatErrorDescription(plist, 1, &error), nullptr);
        ASSERT_NE(error, nullptr);
    }
    // The text form carries control characters inside its quotes and reads them back.
    CLObject* controls = dictionary({{"k\x01", str("a\x01\x1F\tb\r\nc\"\\")}});
    auto* controlsBack = dynamic_cast<CLDictionary*>(read(write(controls, 0)));
    ASSERT_NE(controlsBack, nullptr);
    EXPECT_STREQ(static_cast<CLString*>(controlsBack->objectForKey(str("k\x01")))->UTF8String(),
                 "a\x01\x1F\tb\r\nc\"\\");
    // A zero byte inside text-form data would cut it short: refused; trailing zero bytes are padding.
    CLString* error = nullptr;
    EXPECT_EQ(read(std::string("(\"a\0b\")", 7), nullptr, &error), nullptr);
    EXPECT_STREQ(error->UTF8String(), "Invalid format");
    EXPECT_EQ(texts(static_cast<CLArray*>(read(std::string("(a, b)\0\0", 8)))), (std::vector<std::string>{"a", "b"}));

    // Dates keep whole seconds both ways; a fraction read is dropped like one written.
    struct DateCase {
        const char* xml;
        double seconds;
    } dates[] = {
        {"<plist><array><date>1970-01-01T00:00:01.75Z</date></array></plist>", 1},
        {"<plist><array><date>0999-12-31T23:59:59Z</date></array></plist>", -30610224001},
        {"<plist><array><date>2000-02-29T12:00:00.000Z</date></array></plist>", 951825600},
    };
    for (const DateCase& c : dates) {
        auto* list = dynamic_cast<CLArray*>(read(c.xml));
        ASSERT_NE(list, nullptr) << c.xml;
        ASSERT_EQ(list->count(), 1u) << c.xml;
        EXPECT_EQ(static_cast<CLDate*>(list->objectAtIndex(0))->timeIntervalSince1970(), c.seconds) << c.xml;
    }
    EXPECT_EQ(write(CLArray::arrayWithObject(CLDate::dateWithTimeIntervalSince1970(1.75)), 1),
              "<plist version=\"1.0\"><array><date>1970-01-01T00:00:01Z</date></array></plist>");
    EXPECT_EQ(write(CLArray::arrayWithObject(CLDate::dateWithTimeIntervalSince1970(-0.25)), 1),
              "<plist version=\"1.0\"><array><date>1969-12-31T23:59:59Z</date></array></plist>");

    // Integers in the text form keep their whole value.
    struct IntegerCase {
        const char* text;
        const char* type;
        unsigned long long value;
    } integers[] = {
        {"(7)", "i", 7},
        {"(2147483648)", "q", 2147483648ULL},
        {"(18446744073709551615)", "Q", UINT64_MAX},
    };
    for (const IntegerCase& c : integers) {
        auto* number = static_cast<CLNumber*>(static_cast<CLArray*>(read(c.text))->objectAtIndex(0));
        EXPECT_EQ(*number->objCType(), *c.type) << c.text;
        EXPECT_EQ(number->unsignedLongLongValue(), c.value) << c.text;
    }
    // ... and are written whole, in both places the text form writes numbers.
    CLMutableDictionary* wide = dictionary(
        {{"q", CLNumber::numberWithLongLong(-5000000000LL)}, {"u", CLNumber::numberWithUnsignedLongLong(UINT64_MAX)}});
    EXPECT_EQ(write(wide, 0), "  \"q\" = -5000000000;\n  \"u\" = 18446744073709551615;\n");
    EXPECT_EQ(write(CLArray::arrayWithObject(CLNumber::numberWithUnsignedLongLong(UINT64_MAX)), 0),
              "  \"18446744073709551615\",\n");
    auto* wideBack = static_cast<CLDictionary*>(read(write(wide, 0)));
    EXPECT_EQ(static_cast<CLNumber*>(wideBack->objectForKey(str("u")))->unsignedLongLongValue(), UINT64_MAX);
    EXPECT_EQ(texts(static_cast<CLArray*>(read("(18446744073709551616)"))),
              (std::vector<std::string>{"18446744073709551616"}));
}

TEST_F(PropertyListTest, DeepNestingIsBounded) {
    struct Case {
        std::string text;
        bool readable;
    } cases[] = {
        {std::string(100000, '('), false},
        {std::string(100000, '{'), false},
        {"a = " + std::string(100000, '(') + ";", false},
        {std::string(400, '(') + "x" + std::string(400, ')'), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.text) != nullptr, c.readable) << c.text.substr(0, 10);
}

TEST_F(PropertyListTest, DictionariesNestedAsKeysReadWhole) {
    // Each level is a dictionary whose one key is the next level's dictionary.
    const int depth = 400;
    std::string text = "x";
    for (int i = 0; i < depth; ++i)
        text = "{" + text + " = v;}";
    auto* level = dynamic_cast<CLDictionary*>(read(text));
    for (int i = 0; i < depth - 1; ++i) {
        ASSERT_NE(level, nullptr) << i;
        ASSERT_EQ(level->count(), 1u) << i;
        CLObject* key = level->allKeys()->objectAtIndex(0);
        EXPECT_STREQ(static_cast<CLString*>(level->objectForKey(key))->UTF8String(), "v");
        level = dynamic_cast<CLDictionary*>(key);
    }
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(static_cast<CLString*>(level->allKeys()->objectAtIndex(0))->UTF8String(), "x");
}
