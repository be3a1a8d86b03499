#include "utilities/QXCustomXMLAttributes.h"

#include "platform/foundation/Exception.h"
#include "utilities/ColorValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::XMLElement;

namespace {

XMLElement elementWith(const std::string& value) {
    XMLElement e("node");
    e.addAttribute("a", value);
    return e;
}

} // namespace

TEST(QXCustomXMLAttributes, BooleanReading) {
    struct Case {
        const char* text;
        std::optional<bool> expected; // nullopt: the default
    };
    const Case cases[] = {
        {"TRUE", true},          {"Yes", true},      {"2", true},          {"-1", true},          {"1", true},
        {" 7x", true},           {"0", false},       {"NO", false},        {"False", false},      {"0.5", std::nullopt},
        {"maybe", std::nullopt}, {"", std::nullopt}, {"00", std::nullopt}, {"off", std::nullopt},
    };
    for (const auto& c : cases) {
        for (bool fallback : {false, true}) {
            EXPECT_EQ(boolValueForAttributeValue(elementWith(c.text), "a", fallback), c.expected.value_or(fallback))
                << c.text;
        }
    }
    EXPECT_TRUE(boolValueForAttributeValue(XMLElement("node"), "missing", true));
}

TEST(QXCustomXMLAttributes, IntegerReading) {
    struct Case {
        const char* text;
        int asInt;
        int64_t asInteger;
        long long asLongLong; // with default 99
        unsigned asUnsigned;  // with default 99
    };
    const Case cases[] = {
        {"12abc", 12, 12, 12, 12},
        {"   ", 0, 0, 99, 99},
        {"abc", 0, 0, 99, 99},
        {" \t-42", -42, -42, -42, 4294967254u},
        {"+5", 5, 5, 5, 5},
        {"-", 0, 0, 99, 99},
        {"99999999999", INT_MAX, 99999999999LL, 99999999999LL, 1215752191u},
        {"-99999999999", INT_MIN, -99999999999LL, -99999999999LL, 3079215105u},
        {"99999999999999999999", INT_MAX, INT64_MAX, LLONG_MAX, 4294967295u},
        {"4294967296", INT_MAX, 4294967296LL, 4294967296LL, 0},
        {"1e3", 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        XMLElement e = elementWith(c.text);
        EXPECT_EQ(intValueForAttributeValue(e, "a", 77), c.asInt) << c.text;
        EXPECT_EQ(integerValueForAttributeValue(e, "a", 77), c.asInteger) << c.text;
        EXPECT_EQ(longLongValueForAttributeValue(e, "a", 99), c.asLongLong) << c.text;
        EXPECT_EQ(unsignedIntValueForAttributeValue(e, "a", 99), c.asUnsigned) << c.text;
    }
    XMLElement empty = elementWith("");
    EXPECT_EQ(intValueForAttributeValue(empty, "a", 77), 77);
    EXPECT_EQ(integerValueForAttributeValue(empty, "a", -3), -3);
    EXPECT_EQ(longLongValueForAttributeValue(empty, "a", 5), 5);
    EXPECT_EQ(unsignedIntValueForAttributeValue(XMLElement("n"), "a", 4000000000u), 4000000000u);
}

TEST(QXCustomXMLAttributes, RealReading) {
    struct Case {
        const char* text;
        float asFloat;
        float asDouble; // with default 2.5
    };
    const Case cases[] = {
        {"0.1", 0.1f, 0.1f},  {"inf", INFINITY, 2.5f}, {"INF", INFINITY, 2.5f}, {"-inf", -INFINITY, -INFINITY},
        {"1e3", 1000, 1000},  {"abc", 0, 0},           {"1,2", 1, 1},           {"caf\xC3\xA9", 0, 0},
        {" 3.5", 3.5f, 3.5f},
    };
    for (const auto& c : cases) {
        XMLElement e = elementWith(c.text);
        EXPECT_EQ(floatValueForAttributeValue(e, "a", 9), c.asFloat) << c.text;
        EXPECT_EQ(doubleValueForAttributeValue(e, "a", 2.5), c.asDouble) << c.text;
    }
    EXPECT_EQ(floatValueForAttributeValue(elementWith(""), "a", 9), 9);
    EXPECT_EQ(doubleValueForAttributeValue(elementWith(""), "a", 0.1), 0.1f);
}

TEST(QXCustomXMLAttributes, ParseFloatsSeparators) {
    struct Case {
        const char* text;
        std::array<float, 4> expected;
    };
    const Case cases[] = {
        {"12,34", {12, 34, 0, 0}},
        {"12 34", {12, 34, 0, 0}},
        {"12;34", {12, 34, 0, 0}},
        {"3-4", {3, -4, 0, 0}},
        {"(12, 34)", {0, 12, 34, 0}},
        {"5", {5, 0, 0, 0}},
        {"1.5,,2.25 , -3e1x4", {1.5f, 2.25f, -30, 4}},
        {"", {0, 0, 0, 0}},
        {"x", {0, 0, 0, 0}},
        {"-,7", {0, 7, 0, 0}},
        {"1\xC3\xA9,2", {0, 0, 0, 0}}, // not ASCII: empty
    };
    for (const auto& c : cases) {
        std::array<float, 4> values{9, 9, 9, 9};
        _parseFloats(c.text, values.data(), values.size());
        EXPECT_EQ(values, c.expected) << c.text;
    }
}

TEST(QXCustomXMLAttributes, GeometryReading) {
    EXPECT_EQ(pointValueForAttributeValue(elementWith("5"), "a", {1, 1}), (Point{5, 0}));
    EXPECT_EQ(pointValueForAttributeValue(elementWith("(12, 34)"), "a", {1, 1}), (Point{0, 12}));
    EXPECT_EQ(pointValueForAttributeValue(elementWith(""), "a", {1, 1}), (Point{1, 1}));
    EXPECT_EQ(sizeValueForAttributeValue(elementWith("640,480"), "a", {}), (Size{640, 480}));
    EXPECT_EQ(rectValueForAttributeValue(elementWith("1,2,3,4"), "a", {}), Rect(1, 2, 3, 4));
    EXPECT_EQ(rectValueForAttributeValue(elementWith("1,2"), "a", {}), Rect(1, 2, 0, 0));
    EXPECT_EQ(rectValueForAttributeValue(XMLElement("n"), "a", Rect(9, 9, 9, 9)), Rect(9, 9, 9, 9));
}

TEST(QXCustomXMLAttributes, EveryWrittenFormReadsBack) {
    XMLElement e("node");
    setStringValueForAttribute(e, "text", "string");
    setIntValueForAttribute(e, INT_MIN, "int");
    setIntegerValueForAttribute(e, INT64_MIN, "integer");
    setUnsignedIntValueForAttribute(e, UINT_MAX, "unsigned");
    setBoolValueForAttribute(e, true, "yes");
    setBoolValueForAttribute(e, false, "no");
    setFloatValueForAttribute(e, 0.5f, "float");
    setDoubleValueForAttribute(e, 0.1, "double");
    setDoubleValueForAttribute(e, 1e300, "big");
    setPointValueForAttribute(e, {12.4, -3.6}, "point");
    setSizeValueForAttribute(e, {640, 480}, "size");
    setRectValueForAttribute(e, Rect(-1, 2, 300, 4.49), "rect");
    setColorValueForAttribute(e, Color::rgb(0.2, 0.4, 0.6, 0.5), "color");
    setColorValueForAttribute(e, std::nullopt, "nocolor");

    EXPECT_EQ(e.XMLString(), "<node string=\"text\" int=\"-2147483648\" integer=\"-9223372036854775808\" "
                             "unsigned=\"4294967295\" yes=\"1\" no=\"0\" float=\"0.5\" double=\"0.1\" big=\"1e+300\" "
                             "point=\"12,-4\" size=\"640,480\" rect=\"-1,2,300,4\" color=\"0.2,0.4,0.6,0.5\" "
                             "nocolor=\"\"/>");
    EXPECT_EQ(stringValueForAttributeValue(e, "string", ""), "text");
    EXPECT_EQ(intValueForAttributeValue(e, "int", 0), INT_MIN);
    EXPECT_EQ(integerValueForAttributeValue(e, "integer", 0), INT64_MIN);
    EXPECT_EQ(unsignedIntValueForAttributeValue(e, "unsigned", 0), UINT_MAX);
    EXPECT_TRUE(boolValueForAttributeValue(e, "yes", false));
    EXPECT_FALSE(boolValueForAttributeValue(e, "no", true));
    EXPECT_EQ(floatValueForAttributeValue(e, "float", 0), 0.5f);
    EXPECT_EQ(doubleValueForAttributeValue(e, "double", 0), 0.1f);
    EXPECT_EQ(std::strtod(e.attributeValue("big")->c_str(), nullptr), 1e300);
    EXPECT_EQ(pointValueForAttributeValue(e, "point", {}), (Point{12, -4}));
    EXPECT_EQ(sizeValueForAttributeValue(e, "size", {}), (Size{640, 480}));
    EXPECT_EQ(rectValueForAttributeValue(e, "rect", {}), Rect(-1, 2, 300, 4));
    EXPECT_EQ(NSStringFromColor(colorValueForAttributeValue(e, "color", Color())), "0.2,0.4,0.6,0.5");
    EXPECT_EQ(colorValueForAttributeValue(e, "nocolor", Color::whiteColor()), Color::whiteColor());
    EXPECT_EQ(stringValueForAttributeValue(e, "nocolor", "x"), "");
    EXPECT_EQ(stringValueForAttributeValue(e, "missing", "x"), "x");
}

TEST(QXCustomXMLAttributes, StringSettersKeepTheFirstValueAndFoldNewlines) {
    XMLElement e("node");
    setStringValueForAttribute(e, "first", "title");
    setStringValueForAttribute(e, "second", "title");
    setIntValueForAttribute(e, 5, "title");
    EXPECT_EQ(*e.attributeValue("title"), "first");

    setNotEmptyStringValueForAttribute(e, "", "empty");
    EXPECT_FALSE(e.attributeForName("empty"));
    setNotEmptyStringValueForAttribute(e, "x", "empty");
    EXPECT_EQ(*e.attributeValue("empty"), "x");

    setStringValueForAttribute(e,
                               "a\nb\r\nc\xC2\x85"
                               "d\xE2\x80\xA8"
                               "e\xE2\x80\xA9"
                               "f\tg",
                               "lines");
    EXPECT_EQ(*e.attributeValue("lines"), "a b  c d e f\tg");

    const std::string xsi = "http://www.w3.org/2001/XMLSchema-instance";
    setStringValueURIForAttribute(e, "contents.xsd", xsi, "xsi:noNamespaceSchemaLocation");
    EXPECT_EQ(e.attributeForLocalNameURI("noNamespaceSchemaLocation", xsi).stringValue(), "contents.xsd");

    try {
        setStringValueForAttribute(e, "v", "");
        FAIL() << "no exception";
    } catch (const platform::InternalInconsistencyException& exception) {
        EXPECT_EQ(exception.reason(), "Invalid parameter not satisfying: attributeName");
    }
}

TEST(QXCustomXMLAttributes, ElementTextTurnsLineSeparatorsIntoLineFeeds) {
    XMLElement e("note");
    setStringValue(e, "one\xE2\x80\xA8two\xE2\x80\xA9three &amp;");
    EXPECT_EQ(e.stringValue(), "one\ntwo\nthree &amp;");
    EXPECT_EQ(e.XMLString(), "<note>one\ntwo\nthree &amp;amp;</note>");
}

TEST(QXCustomXMLAttributes, FloatTextForm) {
    const std::pair<float, const char*> cases[] = {
        {1, "1"},          {0.5f, "0.5"}, {0.12345f, "0.1235"},       {0, "0"}, {100, "100"}, {2.50001f, "2.5"},
        {-0.25f, "-0.25"}, {1e-5f, "0"},  {12345.678f, "12345.6777"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ftoa(value), text) << value;
}

TEST(QXCustomXMLAttributes, ColorStrings) {
    struct Case {
        Color color;
        const char* text;
    };
    const Case cases[] = {
        {Color::rgb(1, 0, 0), "1,0,0"},
        {Color::gray(0.5, 0.5), "g:0.5,0.5"},
        {Color::gray(1), "g:1,1"},
        {Color::cmyk(0, 0, 0, 1, 1), "cmyk:0,0,0,1,1"},
        {Color::rgb(0.2, 0.4, 0.6, 0.5), "0.2,0.4,0.6,0.5"},
        {Color::rgb(1, 0, 0, 0.99995), "1,0,0"},
        {Color::rgb(1, 0, 0, 0.9999), "1,0,0,0.9999"},
        {Color::rgb(0.12345, 1, 1, 0), "0.1235,1,1,0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSStringFromColor(c.color), c.text);
        auto back = NSColorFromString(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(back->space(), c.color.space()) << c.text;
        EXPECT_EQ(NSStringFromColor(back), c.text);
    }
    EXPECT_EQ(NSStringFromColor(std::nullopt), "");
    EXPECT_EQ(stringWithColor(Color::rgb(0, 1, 0)), "0,1,0");
    EXPECT_EQ(colorValue("g:0.25")->whiteComponent(), 0.25f);
}

TEST(QXCustomXMLAttributes, ColorStringReading) {
    struct Case {
        const char* text;
        const char* expected; // as written back
    };
    const Case cases[] = {
        {"1,0,0", "1,0,0"},
        {"rgb:0,1,0", "0,1,0"},
        {"hsb:0,0,1", "0,0,1"}, // an unknown prefix reads as RGB
        {"g:0.5", "g:0.5,1"},   // missing alpha is opaque
        {"cmyk:0.1,0.2,0.3,0.4", "cmyk:0.1,0.2,0.3,0.4,1"},
        {"0.5", "0.5,1,1"},
        {"1;0;0;0.5", "1,0,0,0.5"},
        {"#FF8000", "1,0.502,0"},
        {"#80FF0000", "1,0,0,0.502"},
        {"x,0.5,0.5", "0,0.5,0.5"},
    };
    for (const auto& c : cases) {
        auto color = NSColorFromString(c.text);
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(NSStringFromColor(color), c.expected) << c.text;
    }
    EXPECT_FALSE(NSColorFromString("caf\xC3\xA9"));
    EXPECT_EQ(colorValueForAttributeValue(elementWith("caf\xC3\xA9"), "a", Color::whiteColor()), Color::whiteColor());
    EXPECT_EQ(colorValueForAttributeValue(elementWith(""), "a", Color::whiteColor()), Color::whiteColor());
}

TEST(QXCustomXMLAttributes, HexColors) {
    EXPECT_EQ(NSHexRGBFromColor(Color::rgb(0.999, 0, 1)), "FE00FF");
    EXPECT_EQ(NSHexRGBFromColor(Color::gray(1)), "FFFFFF");
    EXPECT_EQ(NSHexRGBFromColor(Color::rgb(0.5, 0.25, 0.1, 0)), "7F3F19");
    EXPECT_EQ(NSHexRGBFromColor(std::nullopt), "");

    struct Case {
        const char* text;
        std::optional<std::array<int, 4>> argb; // bytes
    };
    const Case cases[] = {
        {"#80FF0000", std::array{128, 255, 0, 0}},
        {"FF0000", std::array{255, 255, 0, 0}},
        {"#ff0000", std::array{255, 255, 0, 0}},
        {"80FF0000", std::array{255, 255, 0, 0}}, // eight digits without "#": RGB, top byte ignored
        {"#12345G", std::array{255, 0x01, 0x23, 0x45}},
        {"zz", std::array{255, 0, 0, 0}},
        {"#", std::array{255, 0, 0, 0}},
        {"", std::nullopt},
        {"\xC3\xA9", std::nullopt},
    };
    for (const auto& c : cases) {
        auto color = NSColorFromHexRGB(c.text);
        ASSERT_EQ(bool(color), bool(c.argb)) << c.text;
        if (!color)
            continue;
        EXPECT_EQ(color->space(), Color::Space::RGB);
        std::array<int, 4> bytes{static_cast<int>(std::lround(color->alphaComponent() * 255)),
                                 static_cast<int>(std::lround(color->redComponent() * 255)),
                                 static_cast<int>(std::lround(color->greenComponent() * 255)),
                                 static_cast<int>(std::lround(color->blueComponent() * 255))};
        EXPECT_EQ(bytes, *c.argb) << c.text;
    }
    EXPECT_EQ(NSColorFromHexARGB("#40102030")->alphaComponent(), 64 / 255.0f);
    EXPECT_FALSE(NSColorFromHexARGB(""));
    EXPECT_EQ(NSColorFromHexRGB("#80FF0000")->alphaComponent(), 128 / 255.0f);
    EXPECT_EQ(NSHexRGBFromColor(NSColorFromHexRGB("#1A2B3C")), "1A2B3C");
}
