#include "platform/foundation/Date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using platform::Date;

TEST(Date, IsoTextOfWholeSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "2001-01-01T00:00:00Z"},
        {-1, "2000-12-31T23:59:59Z"},
        {-978307200, "1970-01-01T00:00:00Z"},
        {36 * 86400 + 3723, "2001-02-06T01:02:03Z"},
        {99705600, "2004-02-29T00:00:00Z"},
        {-63113904000.0, "0001-01-01T00:00:00Z"},
        {252423907200.0, "9999-12-31T00:00:00Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Date(c.seconds).iso8601String(), c.text) << c.seconds;
        auto read = Date::fromISO8601String(c.text);
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->timeIntervalSinceReferenceDate(), c.seconds) << c.text;
    }
}

TEST(Date, FractionalSecondsRoundTripBitForBit) {
    const double values[] = {0.5,
                             -0.5,
                             -0.3,
                             1e-300,
                             -1e-300,
                             123456789.123456789,
                             -987654321.987654321,
                             1e-9,
                             Date::now().timeIntervalSinceReferenceDate(),
                             1e16 + 2,
                             -5e16 + 0.25};
    for (double value : values) {
        std::string text = Date(value).iso8601String();
        auto read = Date::fromISO8601String(text);
        ASSERT_TRUE(read) << text;
        double back = read->timeIntervalSinceReferenceDate();
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    }
    EXPECT_EQ(Date(-0.25).iso8601String(), "2000-12-31T23:59:59.75Z");
    EXPECT_EQ(Date(1.5).iso8601String(), "2001-01-01T00:00:01.5Z");
}

TEST(Date, RefusesMalformedText) {
    for (const char* text : {"", "2001-01-01", "2001-01-01T00:00:00", "2001-13-01T00:00:00Z", "2001-02-29T00:00:00Z",
                             "2001-01-01T24:00:00Z", "2001-01-01T00:00:00.Z", "01-01-01T00:00:00Z",
                             "2001-01-01T00:00:00Zjunk", "2001-1-01T00:00:00Z"})
        EXPECT_FALSE(Date::fromISO8601String(text)) << text;
}

TEST(Date, ComparesAndConverts) {
    Date a(10), b(20);
    EXPECT_LT(a, b);
    EXPECT_EQ(a.addingTimeInterval(10), b);
    EXPECT_EQ(b.timeIntervalSinceDate(a), 10);
    EXPECT_EQ(Date::fromTimeIntervalSince1970(978307200), Date());
    EXPECT_EQ(Date(std::nan("")).iso8601String(), "2001-01-01T00:00:00Z");
}
