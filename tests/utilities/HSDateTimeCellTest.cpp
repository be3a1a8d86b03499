#include "utilities/HSDateTimeCell.h"

#include "platform/LocaleScope.h"
#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

TEST(HSDateTimeCell, AlwaysHasADateFormatter) {
    HSDateTimeCell cell;
    const auto formatter = cell.formatter();
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->formatType(), 0);
    EXPECT_EQ(cell.dateFormatter(), formatter);

    try {
        cell.setFormatter(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const platform::InternalInconsistencyException& e) {
        EXPECT_EQ(e.reason(), "Invalid parameter not satisfying: formatter && [formatter "
                              "isKindOfClass:[HSDateTimeFormatter class]]");
    }
    EXPECT_EQ(cell.formatter(), formatter);

    auto weekly = std::make_shared<HSDateTimeFormatter>();
    weekly->setFormatType(3);
    cell.setFormatter(weekly);
    EXPECT_EQ(cell.formatter(), weekly);

    auto copy = cell.copy();
    const auto copied = copy.formatter();
    EXPECT_NE(copied, weekly);
    EXPECT_EQ(copied->formatType(), 3);
}

TEST(HSDateTimeCell, ValueGoesThroughTheFormatter) {
    testsupport::LocaleScope english("en_US");
    HSDateTimeCell cell;
    cell.setObjectValue(HSDateTime::withYearsMonthDayHoursMinutesSeconds(2012, 3, 3, 14, 5, 0));
    EXPECT_EQ(cell.stringValue(), "3 Mar 2012, 14:05");
    EXPECT_EQ(cell.editingString(), "3 Mar 2012 14:05");

    std::string error;
    EXPECT_TRUE(cell.setStringValue("2012/2/30", &error));
    EXPECT_EQ(std::get<HSDateTime>(cell.objectValue()).stringRepresentation(), "Y2012/2");
    EXPECT_EQ(error, "invalid day value");

    // A refused text keeps the value; an empty one clears it.
    EXPECT_FALSE(cell.setStringValue("3001", &error));
    EXPECT_EQ(error, "invalid year value");
    EXPECT_EQ(cell.stringValue(), "Feb 2012");
    EXPECT_TRUE(cell.setStringValue(""));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(cell.objectValue()));
    EXPECT_EQ(cell.stringValue(), "");
}
