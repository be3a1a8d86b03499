#include "utilities/HSCircularSliderAngleTransformer.h"
#include "utilities/HSFontAttributesToStringTransformer.h"
#include "utilities/HSNumberAngleTransformer.h"
#include "utilities/HSNumberFloatTransformer.h"
#include "utilities/HSNumberRadToAngleTransformer.h"
#include "utilities/HSNumberTransformer.h"
#include "utilities/HSPercentTransformer.h"

#include "platform/foundation/Exception.h"
#include "platform/text/FontDescriptor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using platform::PropertyValue;
using platform::ValueTransformer;
using Dictionary = PropertyValue::Dictionary;

namespace {

constexpr double pi = std::numbers::pi;

struct Case {
    PropertyValue in;
    PropertyValue out;
};

std::string describe(const PropertyValue& value) {
    return value.isString() ? "\"" + value.stringValue() + "\"" : std::to_string(value.realValue());
}

void expectCases(const ValueTransformer& transformer, std::initializer_list<Case> cases, bool reverse = false) {
    for (const auto& c : cases) {
        PropertyValue out = reverse ? transformer.reverseTransformedValue(c.in) : transformer.transformedValue(c.in);
        EXPECT_EQ(out, c.out) << describe(c.in) << " gave " << describe(out);
    }
}

} // namespace

TEST(ValueTransformers, NumbersAsText) {
    HSNumberTransformer number;
    // Each answers the class the bindings expect: the number they transform from; font text is a string.
    struct Class {
        const ValueTransformer& transformer;
        ValueTransformer::ValueClass valueClass;
    } classes[] = {
        {HSNumberTransformer(), ValueTransformer::ValueClass::Number},
        {HSNumberFloatTransformer(), ValueTransformer::ValueClass::Number},
        {HSNumberAngleTransformer(), ValueTransformer::ValueClass::Number},
        {HSNumberRadToAngleTransformer(), ValueTransformer::ValueClass::Number},
        {HSCircularSliderAngleTransformer(), ValueTransformer::ValueClass::Number},
        {HSPercentTransformer(), ValueTransformer::ValueClass::Number},
        {HSFontAttributesToStringTransformer(), ValueTransformer::ValueClass::String},
    };
    for (const Class& c : classes)
        EXPECT_EQ(c.transformer.transformedValueClass(), c.valueClass) << typeid(c.transformer).name();
    EXPECT_FALSE(number.allowsReverseTransformation());
    EXPECT_THROW(number.reverseTransformedValue("1"), platform::InternalInconsistencyException);
    expectCases(number, {{2.5, "3"}, {-2.5, "-3"}, {2.4, "2"}, {7, "7"}, {-0.4, "0"}, {PropertyValue(), "0"}});

    expectCases(HSNumberFloatTransformer(), {{2.25, "2.2"}, {2.26, "2.3"}, {3, "3.0"}, {-0.5, "-0.5"}});

    expectCases(HSNumberAngleTransformer(), {{45, "45\u02DA"}, {45.9, "45\u02DA"}, {-30.5, "-30\u02DA"}});

    expectCases(HSNumberRadToAngleTransformer(),
                {{pi / 2, "90\u02DA"}, {-pi, "-180\u02DA"}, {0, "0\u02DA"}, {1, "57\u02DA"}, {0.5, "29\u02DA"}});
}

TEST(ValueTransformers, CircularSliderAngles) {
    HSCircularSliderAngleTransformer transformer;
    EXPECT_EQ(transformer.transformedValueClass(), ValueTransformer::ValueClass::Number);
    EXPECT_TRUE(transformer.allowsReverseTransformation());
    expectCases(transformer, {{pi / 2, -90.0}, {0, -360.0}, {pi, -180.0}, {-pi / 2, -270.0}});

    struct Reverse {
        PropertyValue in;
        double radians;
    } reverse[] = {{-90.0, pi / 2}, {-360.0, 0}, {-180, pi}, {90, pi / 2}, {-449.5, pi * 89 / 180}};
    for (const auto& c : reverse)
        EXPECT_NEAR(transformer.reverseTransformedValue(c.in).realValue(), c.radians, 1e-6) << c.in.realValue();
    EXPECT_TRUE(transformer.reverseTransformedValue(-90).isReal());

    // A slider value reads back as the angle it came from, in whole degrees cut toward zero.
    for (double angle : {0.25, 1.0, 3.0, 6.0}) {
        double back = transformer.reverseTransformedValue(transformer.transformedValue(angle)).realValue();
        EXPECT_NEAR(back, std::trunc(angle * 180 / pi) * pi / 180, 1e-5) << angle;
    }
}

TEST(ValueTransformers, Percentages) {
    HSPercentTransformer percent;
    EXPECT_TRUE(percent.allowsReverseTransformation());
    expectCases(percent, {{50, "50%"}, {12.5, "12.50%"}, {100.0, "100.00%"}, {"50", "0%"}, {PropertyValue(), "0%"}});
    expectCases(percent, {{"12.5%", 12.5}, {"50%", 50}, {" 7", 7}, {"abc", 0}, {"", 0}, {PropertyValue(), 0}, {50, 0}},
                true);
    EXPECT_TRUE(percent.reverseTransformedValue("50%").isInteger());
    EXPECT_TRUE(percent.reverseTransformedValue("12.5%").isReal());
}

TEST(ValueTransformers, FontAttributes) {
    HSFontAttributesToStringTransformer transformer;
    EXPECT_FALSE(transformer.allowsReverseTransformation());
    expectCases(transformer,
                {{Dictionary{{platform::FontNameAttribute, "LiberationSerif-Bold"}, {platform::FontSizeAttribute, 14}},
                  "Liberation Serif Bold - 14"},
                 {Dictionary{{platform::FontNameAttribute, "LiberationSans"}, {platform::FontSizeAttribute, 12.5}},
                  "Liberation Sans - 12.5"},
                 {Dictionary{{platform::FontNameAttribute, "NoSuchFont-Regular"}, {platform::FontSizeAttribute, 9.0}},
                  "NoSuchFont-Regular - 9"},
                 {Dictionary{{platform::FontSizeAttribute, 9}}, PropertyValue()},
                 {"LiberationSans", PropertyValue()}});
}
