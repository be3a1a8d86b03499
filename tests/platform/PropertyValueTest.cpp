/*
 * Checks property values against their XML property list form in both directions. Values are
 * written and read back, hand-written XML is read, and malformed or unrepresentable input must be
 * refused with an error. A further test exchanges files with Python's plistlib, so that a mistake
 * made the same way in the reader and the writer still shows. The small helpers wrap a body in a
 * plist element, make a round trip and build UTC dates.
 */
#include "platform/foundation/PropertyValue.h"

#include "platform/foundation/Exception.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace platform;

namespace {

// Wraps the body in the XML header and plist element. A failed read comes back as the string
// "<failed>", so a caller can test for failure through stringValue() without a second result.
PropertyValue readPlist(const std::string& body, Error* error = nullptr) {
    PropertyValue value;
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
    if (!PropertyValue::fromXMLPropertyList(Data(text), value, error))
        return PropertyValue(std::string("<failed>"));
    return value;
}

// Uses EXPECT because the ASSERT macros return without a value and so cannot be used in a function
// that returns one. After a failure the caller still gets a value to compare.
PropertyValue roundTrip(const PropertyValue& value) {
    Data xml;
    EXPECT_TRUE(value.toXMLPropertyList(xml));
    PropertyValue back;
    Error error;
    EXPECT_TRUE(PropertyValue::fromXMLPropertyList(xml, back, &error)) << error.localizedDescription() << xml.string();
    return back;
}

// Compares representations, not numbers: unlike ==, it tells -0.0 from 0.0 and lets a NaN match
// itself.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(PropertyValue, EveryKindRoundTripsExactly) {
    // Multiplying by 31, which is odd, runs through all 256 byte values before repeating. A length
    // of 1000 = 3 * 333 + 1 also makes the base64 text end in padding.
    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 31);
    PropertyValue::Dictionary nested{{"empty array", PropertyValue::Array{}},
                                     {"empty dictionary", PropertyValue::Dictionary{}},
                                     {"empty string", ""},
                                     {"empty data", Data()}};
    // The values sit at the edges of their formats: the smallest subnormal and the largest finite
    // double, a whole real beyond 2^53, and text containing markup and "]]>". The carriage returns
    // matter because an XML parser turns a raw CR or CR LF into LF, so they survive only if the
    // writer escapes them.
    PropertyValue::Dictionary dictionary{
        {"true", true},
        {"false", false},
        {"int max", std::numeric_limits<int64_t>::max()},
        {"int min", std::numeric_limits<int64_t>::min()},
        {"zero", 0},
        {"real one", 1.0},
        {"real third", 1.0 / 3.0},
        {"real tiny", 4.9406564584124654e-324},
        {"real huge", 1.7976931348623157e308},
        {"real big whole", 9007199254740993.0},
        {"string", "A & B < C > D \"quoted\" 'single' ]]> \xC3\xA9\xF0\x9F\x98\x80"},
        {"whitespace", "  leading\ttab\nline\r\ncrlf\rcr trailing  "},
        {"data", Data(bytes)},
        {"date", Date(123456789)},
        {"date negative", Date(-1)},
        {"array", PropertyValue::Array{1, "two", 3.0, PropertyValue::Array{false}}},
        {"nested", nested},
        {"", "empty key"},
        {"key <&>", "escaped key"},
    };
    PropertyValue original(dictionary);
    PropertyValue back = roundTrip(original);
    EXPECT_EQ(back, original);
    // A whole real such as 1.0 must not come back as an integer, nor the integer 0 as a real.
    EXPECT_TRUE(back["real one"].isReal());
    EXPECT_TRUE(back["zero"].isInteger());
    EXPECT_TRUE(sameBits(back["real third"].realValue(), 1.0 / 3.0));

    // Special reals and a top-level value that is not a dictionary.
    PropertyValue specials(
        PropertyValue::Array{-0.0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
    PropertyValue specialsBack = roundTrip(specials);
    EXPECT_EQ(specialsBack, specials);
    // -0.0 == 0.0 holds for doubles, so an ordinary comparison could miss a lost sign.
    EXPECT_TRUE(std::signbit(specialsBack.arrayValue()[0].realValue()));
    // A NaN is unequal to itself, so it is checked with isnan instead of by comparison.
    EXPECT_TRUE(std::isnan(roundTrip(PropertyValue(std::nan(""))).realValue()));
    EXPECT_EQ(roundTrip(PropertyValue("just a string")), PropertyValue("just a string"));
}

TEST(PropertyValue, WritesTheStandardFormWithSortedKeys) {
    Data xml;
    // The keys are given as b, a, c so that the sorted output cannot be mistaken for insertion
    // order.
    PropertyValue value(PropertyValue::Dictionary{{"b", 1}, {"a", PropertyValue::Array{true}}, {"c", 2.5}});
    ASSERT_TRUE(value.toXMLPropertyList(xml));
    EXPECT_EQ(xml.string(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<plist version=\"1.0\">\n"
                            "<dict>\n"
                            "\t<key>a</key>\n"
                            "\t<array>\n"
                            "\t\t<true/>\n"
                            "\t</array>\n"
                            "\t<key>b</key>\n"
                            "\t<integer>1</integer>\n"
                            "\t<key>c</key>\n"
                            "\t<real>2.5</real>\n"
                            "</dict>\n"
                            "</plist>\n");
}

TEST(PropertyValue, ReadsWhatOtherWritersProduce) {
    // Covers forms the writer does not have to produce: spaces around numbers, an exponent, CDATA
    // mixed with references, base64 broken over lines, an empty element and a repeated key.
    PropertyValue value =
        readPlist("<!-- comment --><dict>\n  <key>n</key> <integer> -42 </integer>"
                  "<key>r</key><real>1e3</real><key>s</key><string><![CDATA[<raw>]]>&amp;&#x41;</string>"
                  "<key>d</key><data>\n  SGVs\n  bG8=\n</data><key>t</key><date>2001-01-01T00:01:00Z</date>"
                  "<key>e</key><string/><key>dup</key><integer>1</integer><key>dup</key><integer>2</integer>"
                  "</dict>");
    ASSERT_TRUE(value.isDictionary());
    EXPECT_EQ(value["n"].integerValue(), -42);
    EXPECT_EQ(value["r"].realValue(), 1000.0);
    // CDATA gives "<raw>" literally, then &amp; gives "&" and &#x41; gives "A", joined into one
    // string.
    EXPECT_EQ(value["s"].stringValue(), "<raw>&A");
    EXPECT_EQ(value["d"].dataValue().string(), "Hello");
    // The text is one minute past the start of 2001 in UTC, which makes that moment the zero of
    // Date.
    EXPECT_EQ(value["t"].dateValue(), Date(60));
    EXPECT_TRUE(value["e"].isString());
    // When a key is repeated, the later value wins.
    EXPECT_EQ(value["dup"].integerValue(), 2);
    EXPECT_TRUE(value["missing"].isNull());
}

TEST(PropertyValue, MalformedInputGivesAnError) {
    // The two range cases are 2^64 and -2^63 - 1, one step outside what an unsigned or a signed
    // 64-bit integer can hold. In the last case readPlist still appends </plist>, so that tag
    // meets an open dict.
    const char* bodies[] = {
        "",                                             // no value
        "<dict><key>a</key></dict>",                    // trailing key without value
        "<dict><key>a</key><key>b</key><true/></dict>", // key after key
        "<dict><string>x</string></dict>",              // value without key
        "<integer>12x</integer>",                       // bad integer
        "<integer>18446744073709551616</integer>",      // above the unsigned range
        "<integer>-9223372036854775809</integer>",      // below the signed range
        "<integer></integer>",                          // empty integer
        "<integer>0x10</integer>",                      // not decimal
        "<real>abc</real>",                             // bad real
        "<real></real>",                                // empty real
        "<data>!!!!</data>",                            // bad base64
        "<date>yesterday</date>",                       // bad date
        "<string>a<b/></string>",                       // element inside a string
        "<frobnicate/>",                                // unknown element
        "<true/><false/>",                              // two values
        "<array>text<true/></array>",                   // stray text
        "<dict><key>a</key>",                           // not well-formed
    };
    for (const char* body : bodies) {
        Error error;
        PropertyValue value = readPlist(body, &error);
        EXPECT_EQ(value.stringValue(), "<failed>") << body;
        EXPECT_EQ(error.code, 3840) << body;
        EXPECT_FALSE(error.failureReason.empty()) << body;
    }
    PropertyValue out;
    // The explicit length of 9 is needed because the text starts with a NUL byte; without it the
    // view would be empty and this would repeat the next check.
    EXPECT_FALSE(PropertyValue::fromXMLPropertyList(Data(std::string_view("\x00\x01garbage", 9)), out));
    EXPECT_FALSE(PropertyValue::fromXMLPropertyList(Data(), out));
}

TEST(PropertyValue, NeverExpandsEntitiesOrLoadsExternalFiles) {
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(Data(std::string_view("secret")).writeToFile(folder.file("secret.txt")));
    std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY x SYSTEM \"file://" +
                           folder.file("secret.txt") + "\">]>\n<plist version=\"1.0\"><string>&x;</string></plist>";
    PropertyValue value;
    Error error;
    EXPECT_FALSE(PropertyValue::fromXMLPropertyList(Data(external), value, &error));
    // Even when reading fails, the output value must not carry the text of the file the entity
    // points to.
    EXPECT_FALSE(value.stringValue().find("secret") != std::string::npos);

    // Nested entities multiply: a is 10 characters, b is 10 times a and c is 10 times b, so &c;
    // would grow to 1000. Each further level would multiply that by ten.
    std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<plist version=\"1.0\"><string>&c;</string></plist>";
    EXPECT_FALSE(PropertyValue::fromXMLPropertyList(Data(laughs), value, &error));
}

TEST(PropertyValue, WritingRefusesWhatXmlCannotHold) {
    Data xml;
    Error error;
    // A property list has no element for null, so a null is refused at the top level and also
    // inside an array.
    EXPECT_FALSE(PropertyValue().toXMLPropertyList(xml, &error));
    EXPECT_EQ(error.code, 3851);
    EXPECT_FALSE(PropertyValue(PropertyValue::Array{PropertyValue()}).toXMLPropertyList(xml));
    // XML 1.0 forbids this control character even as a numeric reference, so escaping cannot
    // rescue it. The same goes for \x01 in a key below.
    EXPECT_FALSE(PropertyValue("bell\x07").toXMLPropertyList(xml));
    EXPECT_FALSE(PropertyValue("bad \xFF utf-8").toXMLPropertyList(xml));
    EXPECT_FALSE(PropertyValue(PropertyValue::Dictionary{{"\x01", 1}}).toXMLPropertyList(xml));
    // These bytes are a genuine U+FFFD. The writer must accept it, so finding that character
    // cannot by itself serve as the sign of invalid UTF-8.
    EXPECT_TRUE(PropertyValue("replacement \xEF\xBF\xBD is fine").toXMLPropertyList(xml));
}

TEST(PropertyValue, FilesRoundTripAndReportTheirPath) {
    testsupport::TemporaryFolder folder;
    PropertyValue value(PropertyValue::Dictionary{{"k", "v"}});
    ASSERT_TRUE(value.writeXMLPropertyListFile(folder.file("a.plist")));
    PropertyValue back;
    ASSERT_TRUE(PropertyValue::fromXMLPropertyListFile(folder.file("a.plist"), back));
    EXPECT_EQ(back, value);

    Error error;
    EXPECT_FALSE(PropertyValue::fromXMLPropertyListFile(folder.file("missing.plist"), back, &error));
    ASSERT_TRUE(Data(std::string_view("<plist>")).writeToFile(folder.file("bad.plist")));
    EXPECT_FALSE(PropertyValue::fromXMLPropertyListFile(folder.file("bad.plist"), back, &error));
    // The error object is reused, but the earlier failure concerned missing.plist, so this name
    // can only come from the second read.
    EXPECT_NE(error.description.find("bad.plist"), std::string::npos);
    EXPECT_FALSE(PropertyValue().writeXMLPropertyListFile(folder.file("null.plist"), &error));
}

TEST(PropertyValue, ConversionsAndMutation) {
    // Reals are cut toward zero, giving 2 and -2, and a value beyond the 64-bit range is clamped
    // to the limit. Strings are not parsed as booleans, and numbers do not turn into strings.
    EXPECT_EQ(PropertyValue(2.9).integerValue(), 2);
    EXPECT_EQ(PropertyValue(-2.9).integerValue(), -2);
    EXPECT_EQ(PropertyValue(1e300).integerValue(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(PropertyValue(true).realValue(), 1.0);
    EXPECT_TRUE(PropertyValue(3).boolValue());
    EXPECT_FALSE(PropertyValue("YES").boolValue());
    EXPECT_EQ(PropertyValue(7).stringValue(), "");

    PropertyValue value;
    // A null value becomes a dictionary on first mutable access, and the new null entry becomes an
    // array in the same way. A value that already has another kind, like the string below, throws
    // instead of being replaced.
    value.mutableDictionary()["list"].mutableArray().push_back(1);
    EXPECT_EQ(value["list"].arrayValue().size(), 1u);
    PropertyValue text("x");
    EXPECT_THROW(text.mutableArray(), InternalInconsistencyException);
}

namespace {

// Counts years from March, so that a leap day falls at the end of the year and January and
// February belong to the year before. For 1970-01-01 the year becomes 1969, era 4 and year 369 of
// that era.
Date utc(int64_t year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    // Days from 1970-01-01 of a proleptic Gregorian date.
    year -= month <= 2;
    // Subtracting 399 makes the division round down for negative years: -1 gives era -1 and year
    // 399 of it, where plain division would give era 0.
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    // Here March is month 0 and January month 10; (153 * m + 2) / 5 gives the days before month m,
    // so January 1 is day 306.
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // A 400-year era has 146097 days. For 1970-01-01: 4 * 146097 + 135080 - 719468 = 0.
    int64_t days = era * 146097 + dayOfEra - 719468;
    return Date::fromTimeIntervalSince1970(static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second));
}

} // namespace

// Every case is written by us and read by plistlib, and written by plistlib, read by us and written again.
TEST(PropertyValue, AgreesWithPlistlib) {
    if (!testsupport::hasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    std::vector<uint8_t> everyByte(256);
    for (size_t i = 0; i < everyByte.size(); ++i)
        everyByte[i] = static_cast<uint8_t>(i);
    // Pairs a Python expression with the value it must equal. Dates are written in whole seconds
    // rounded down, so Date(1.75) becomes second 1 and Date(-0.25) becomes 23:59:59 of the day
    // before, not midnight.
    struct Case {
        const char* python;
        PropertyValue ours;
    } cases[] = {
        {"'R&D <tag> ]]> \"q\" \\'a\\''", "R&D <tag> ]]> \"q\" 'a'"},
        {"'caf\\u00e9 \\u03a9 \\U0001F600 a &lt; b'", "caf\xC3\xA9 \xCE\xA9 \xF0\x9F\x98\x80 a &lt; b"},
        {"'  tab\\tline\\nend  '", "  tab\tline\nend  "},
        {"''", ""},
        {"0", 0},
        {"-1", -1},
        {"-2**63", std::numeric_limits<int64_t>::min()},
        {"2**63 - 1", std::numeric_limits<int64_t>::max()},
        {"2**63", uint64_t{9223372036854775808ULL}},
        {"2**64 - 1", std::numeric_limits<uint64_t>::max()},
        {"2.75", 2.75},
        {"-0.1", -0.1},
        {"1e-09", 1e-9},
        {"1e300", 1e300},
        {"True", true},
        {"False", false},
        {"datetime(1970, 1, 1)", utc(1970, 1, 1)},
        {"datetime(999, 12, 31, 23, 59, 59)", utc(999, 12, 31, 23, 59, 59)},
        {"datetime(1, 1, 1)", utc(1, 1, 1)},
        {"datetime(2001, 1, 1, 0, 0, 1)", Date(1.75)},
        {"datetime(2000, 12, 31, 23, 59, 59)", Date(-0.25)},
        {"datetime(9999, 12, 31, 23, 59, 59)", utc(9999, 12, 31, 23, 59, 59)},
        {"b''", Data()},
        {"bytes(range(256))", Data(everyByte)},
        {"[]", PropertyValue::Array{}},
        {"{}", PropertyValue::Dictionary{}},
        {"{'': 'empty key', 'k<&>': [1, 'x', [[2**64 - 1]]]}",
         PropertyValue::Dictionary{{"", "empty key"},
                                   {"k<&>", PropertyValue::Array{1, "x",
                                                                 PropertyValue::Array{PropertyValue::Array{
                                                                     std::numeric_limits<uint64_t>::max()}}}}}},
    };
    testsupport::TemporaryFolder folder;
    std::string list, expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // One expression per line, and the index links it to its numbered file. An expression must
        // therefore contain no real line break; the "\\n" in the table stays a backslash and an n.
        list += std::string(cases[i].python) + "\n";
        expected += std::to_string(i) + " ok\n";
        EXPECT_TRUE(cases[i].ours.writeXMLPropertyListFile(folder.file("ours-" + std::to_string(i) + ".plist")))
            << cases[i].python;
    }
    ASSERT_TRUE(Data(list).writeToFile(folder.file("cases.txt")));
    std::string oracle =
        "python3 " + testsupport::shellQuoted(testsupport::fixturePath("plist/plistlib_oracle.py")) + " ";
    std::string where = testsupport::shellQuoted(folder.path().string());
    EXPECT_EQ(testsupport::commandOutput(oracle + "check " + where + " ours"), expected);

    bool wrote = false;
    testsupport::commandOutput(oracle + "write " + where, &wrote);
    // The loop below reads the files this command writes, so going on without them would be
    // pointless.
    ASSERT_TRUE(wrote);
    for (size_t i = 0; i < std::size(cases); ++i) {
        PropertyValue back;
        Error error;
        ASSERT_TRUE(
            PropertyValue::fromXMLPropertyListFile(folder.file("theirs-" + std::to_string(i) + ".plist"), back, &error))
            << cases[i].python << ": " << error.localizedDescription();
        Data ours, again;
        ASSERT_TRUE(cases[i].ours.toXMLPropertyList(ours));
        ASSERT_TRUE(back.toXMLPropertyList(again));
        // Compares the XML, not the values: Date(1.75) loses its fraction when written, so the
        // value read back differs from the original while both give the same text.
        EXPECT_EQ(again.string(), ours.string()) << cases[i].python;
        EXPECT_TRUE(back.writeXMLPropertyListFile(folder.file("back-" + std::to_string(i) + ".plist")));
    }
    // The third pass lets plistlib check its own data after it has gone through our reader and
    // writer.
    EXPECT_EQ(testsupport::commandOutput(oracle + "check " + where + " back"), expected);
}

TEST(PropertyValue, UnsignedIntegersAboveTheSignedRange) {
    PropertyValue largest(std::numeric_limits<uint64_t>::max());
    EXPECT_TRUE(largest.isInteger());
    EXPECT_EQ(largest.unsignedIntegerValue(), std::numeric_limits<uint64_t>::max());
    // The signed getter clamps 2^64 - 1 to its maximum, while the unsigned getter wraps -1 round
    // to 2^64 - 1.
    EXPECT_EQ(largest.integerValue(), std::numeric_limits<int64_t>::max());
    // A double cannot hold 2^64 - 1, so both sides round to 2^64.
    EXPECT_EQ(largest.realValue(), 18446744073709551615.0);
    EXPECT_TRUE(largest.boolValue());
    // An integer that fits the signed range compares equal however it was built.
    EXPECT_EQ(PropertyValue(uint64_t{5}), PropertyValue(5));
    EXPECT_EQ(PropertyValue(-1).unsignedIntegerValue(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(roundTrip(largest), largest);
    EXPECT_EQ(readPlist("<integer>18446744073709551615</integer>"), largest);
    // 2^63 is the first value past the signed range; the next check reads 2^63 - 1, the last one
    // inside it.
    EXPECT_EQ(readPlist("<integer> 9223372036854775808 </integer>").unsignedIntegerValue(), 9223372036854775808ULL);
    EXPECT_EQ(readPlist("<integer>9223372036854775807</integer>"), PropertyValue(std::numeric_limits<int64_t>::max()));
}
