#include "utilities/HSColorToStringTransformer.h"

#include "utilities/QXCustomXMLAttributes.h"

#include <gtest/gtest.h>

using platform::Color;
using platform::PropertyValue;

TEST(HSColorToStringTransformer, TransformsBothWays) {
    HSColorToStringTransformer transformer;
    EXPECT_TRUE(transformer.allowsReverseTransformation());
    EXPECT_EQ(transformer.transformedColor(std::nullopt), Color::blackColor());
    EXPECT_EQ(transformer.transformedColor("caf\xC3\xA9"), Color::blackColor());
    EXPECT_EQ(NSStringFromColor(transformer.transformedColor("g:0.5,0.5")), "g:0.5,0.5");
    EXPECT_EQ(transformer.reverseTransformedColor(Color::rgb(1, 0, 0)), "1,0,0");
    EXPECT_EQ(transformer.reverseTransformedColor(std::nullopt), std::nullopt);
}

TEST(HSColorToStringTransformer, GenericValuesCarryColourText) {
    const HSColorToStringTransformer transformer;
    const platform::ValueTransformer& generic = transformer;
    const std::string black = NSStringFromColor(Color::blackColor());
    struct Case {
        PropertyValue value;
        PropertyValue forward, reverse;
    } cases[] = {
        {"g:0.5,0.5", "g:0.5,0.5", "g:0.5,0.5"},
        {"#FF0000", "1,0,0", "1,0,0"},
        {"caf\xC3\xA9", black, PropertyValue()},
        {PropertyValue(), black, PropertyValue()},
        {12, black, PropertyValue()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(generic.transformedValue(c.value), c.forward) << c.value.stringValue();
        EXPECT_EQ(generic.reverseTransformedValue(c.value), c.reverse) << c.value.stringValue();
    }
}
