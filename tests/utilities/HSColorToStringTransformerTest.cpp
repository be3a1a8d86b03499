#include "utilities/HSColorToStringTransformer.h"

#include "utilities/QXCustomXMLAttributes.h"

#include <gtest/gtest.h>

using platform::Color;

TEST(HSColorToStringTransformer, TransformsBothWays) {
    HSColorToStringTransformer transformer;
    EXPECT_TRUE(HSColorToStringTransformer::allowsReverseTransformation());
    EXPECT_EQ(transformer.transformedValue(std::nullopt), Color::blackColor());
    EXPECT_EQ(transformer.transformedValue("caf\xC3\xA9"), Color::blackColor());
    EXPECT_EQ(NSStringFromColor(transformer.transformedValue("g:0.5,0.5")), "g:0.5,0.5");
    EXPECT_EQ(transformer.reverseTransformedValue(Color::rgb(1, 0, 0)), "1,0,0");
    EXPECT_EQ(transformer.reverseTransformedValue(std::nullopt), std::nullopt);
}
