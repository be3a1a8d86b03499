/*
 * Tests a formatter that turns numbers into percent texts and back, and the attributed form of its
 * output beside that of a date formatter.
 */
#include "utilities/HSPercentFormatter.h"

#include "utilities/HSDateTimeFormatter.h"

#include <gtest/gtest.h>

TEST(HSPercentFormatter, WritesAndReads) {
    const HSPercentFormatter formatter;
    EXPECT_EQ(formatter.stringForObjectValue(int64_t(25)), "25%");
    EXPECT_EQ(formatter.stringForObjectValue(12.5), "12.50%");
    // A string is not parsed as a number here; like an empty value, it is written as zero.
    EXPECT_EQ(formatter.stringForObjectValue(std::string("25")), "0%");
    EXPECT_EQ(formatter.stringForObjectValue(std::monostate()), "0%");

    struct Case {
        const char* text;
        // The type counts too: a text with a point gives a double, one without gives an integer,
        // and unreadable digits give zero of that type, so "x.5" is 0.0.
        HSFormatterValue value;
    } cases[] = {
        {"12.5%", 12.5},     {"12%", int64_t(12)}, {"abc", int64_t(0)}, {" 7 %", int64_t(7)},
        {"-3", int64_t(-3)}, {".5", 0.5},          {"x.5", 0.0},
    };
    for (const auto& c : cases) {
        HSFormatterValue value;
        EXPECT_TRUE(formatter.getObjectValueForString(&value, c.text)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_FALSE(formatter.getObjectValueForString(nullptr, "12%"));
    // Half-typed text passes even with a letter in it.
    EXPECT_TRUE(formatter.isPartialStringValid("1x"));
}

TEST(FormatterAttributedText, IsTheTextInTheDefaultAttributes) {
    platform::TextAttributes attributes;
    attributes.foregroundColor = platform::Color::rgb(0.5, 0, 0);
    HSPercentFormatter percent;
    auto text = percent.attributedStringForObjectValue(int64_t(40), attributes);
    EXPECT_EQ(text.string(), "40%");
    EXPECT_EQ(text.attributesAtIndex(0), attributes);
    HSDateTimeFormatter dates;
    EXPECT_EQ(dates.attributedStringForObjectValue(std::string("as typed"), attributes).string(), "as typed");
    EXPECT_TRUE(dates.attributedStringForObjectValue(std::monostate{}, attributes).empty());
}
