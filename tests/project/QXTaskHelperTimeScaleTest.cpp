#include "project/QXTaskHelper.h"

#include "platform/LocaleScope.h"
#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

HSDateTime timeScaleAt(int64_t y, int64_t m, int64_t d, int64_t h = 0, int8_t mi = 0, int8_t s = 0) {
    return HSDateTime::withYearsMonthDayHoursMinutesSeconds(y, m, d, h, mi, s);
}

std::string assertionOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const platform::InternalInconsistencyException& e) {
        return e.reason();
    }
    return "none";
}

} // namespace

TEST(QXTaskHelperTimeScale, DecodesUnitSpans) {
    const std::tuple<const char*, int32_t, int64_t> cases[] = {
        {"15MIN", 1, 15}, {"h", 2, 1},  {"1H", 2, 1},   {"0D", 3, 1},    {"D", 3, 1},
        {"3M", 5, 3},     {"2w", 4, 2}, {"10Y", 6, 10}, {" 5min", 1, 5}, {"X", 0, 0},
    };
    for (const auto& [span, unit, count] : cases) {
        const auto item = QXTaskHelper::spanItemForSpan(span);
        EXPECT_EQ(item->unit, unit) << span;
        EXPECT_EQ(item->count, count) << span;
    }
    EXPECT_EQ(QXTaskHelper::spanItemForSpan("15MIN"), QXTaskHelper::spanItemForSpan("15MIN"));
}

TEST(QXTaskHelperTimeScale, FloorAndStep) {
    const auto time = timeScaleAt(2013, 5, 17, 14, 37, 12);
    const std::pair<const char*, const char*> floors[] = {
        {"15MIN", "Y2013/5/17 14:30:0"},
        {"6H", "Y2013/5/17 12:0:0"},
        {"1D", "Y2013/5/17"},
        {"2D", "Y2013/5/16"},
        {"1W", "Y2013/5/13"},
        {"3M", "Y2013/4"},
        {"1M", "Y2013/5"},
        {"10Y", "Y2010/1/1"},
    };
    for (const auto& [span, text] : floors)
        EXPECT_EQ(QXTaskHelper::floorSpan(time, span).stringRepresentation(), text) << span;
    // A day below the count leaves no day: the first instant of the month.
    EXPECT_EQ(QXTaskHelper::floorSpan(timeScaleAt(2013, 5, 1), "1D").stringRepresentation(), "Y2013/5/1");
    EXPECT_EQ(QXTaskHelper::floorSpan(timeScaleAt(2013, 5, 2), "2D").stringRepresentation(), "Y2013/5/2");
    EXPECT_EQ(QXTaskHelper::floorSpan(timeScaleAt(2013, 5, 4), "2D").stringRepresentation(), "Y2013/5/4");
    EXPECT_EQ(QXTaskHelper::floorSpan(timeScaleAt(2013, 5, 2), "3D").stringRepresentation(), "Y2013/5");
    EXPECT_EQ(QXTaskHelper::floorSpan(timeScaleAt(2013, 5, 1), "2D").stringRepresentation(), "Y2013/5");
    EXPECT_EQ(assertionOf([&] { QXTaskHelper::floorSpan(time, "X"); }), "strange");

    struct Step {
        HSDateTime from;
        const char* span;
        const char* to;
    } steps[] = {
        {timeScaleAt(2013, 1, 31), "1M", "Y2013/2/28"},
        {timeScaleAt(2012, 1, 31, 8, 30, 0), "1M", "Y2012/2/29 8:30:0"},
        {timeScaleAt(2013, 11, 15), "3M", "Y2014/2/15"},
        {timeScaleAt(2013, 12, 31), "13M", "Y2015/1/31"},
        {timeScaleAt(2012, 2, 29), "1Y", "Y2013/2/28"},
        {timeScaleAt(2013, 12, 31), "1D", "Y2014/1/1"},
        {timeScaleAt(2013, 12, 31, 23, 50, 0), "15MIN", "Y2014/1/1 0:5:0"},
        {timeScaleAt(2013, 12, 30), "2W", "Y2014/1/13"},
        {timeScaleAt(2013, 12, 31, 22, 0, 0), "3H", "Y2014/1/1 1:0:0"},
    };
    for (const auto& s : steps) {
        const auto next = QXTaskHelper::addTimeSpan(s.from, s.span);
        ASSERT_TRUE(next) << s.span;
        EXPECT_EQ(next->stringRepresentation(), s.to) << s.from.stringRepresentation() << " + " << s.span;
    }
    EXPECT_FALSE(QXTaskHelper::addTimeSpan(time, "X"));
    // The step of a fixed unit is kept with the cached item.
    EXPECT_TRUE(QXTaskHelper::spanItemForSpan("15MIN")->step);
    EXPECT_FALSE(QXTaskHelper::spanItemForSpan("1M")->step);
}

TEST(QXTaskHelperTimeScale, UnitMeasures) {
    const std::pair<const char*, int64_t> seconds[] = {
        {"15MIN", 900},  {"2H", 7200},    {"D", 0},         {"1D", 86400},
        {"2W", 1209600}, {"1M", 2592000}, {"1Y", 31536000}, {"", 0},
    };
    for (const auto& [span, value] : seconds)
        EXPECT_EQ(QXTaskHelper::asSeconds(span), value) << span;
    EXPECT_EQ(assertionOf([] { QXTaskHelper::asSeconds("X"); }), "ToDo");
    EXPECT_EQ(assertionOf([] { QXTaskHelper::asSecondsStartTime("1M", timeScaleAt(2013, 1, 1)); }), "ToDo");
    EXPECT_EQ(QXTaskHelper::asSecondsStartTime("1D", timeScaleAt(2013, 1, 1)), 86400);

    const std::tuple<const char*, const char*, int64_t> counts[] = {
        {"1W", "1D", 7},     {"1M", "1D", 30},     {"1Y", "1D", 365},
        {"2H", "1MIN", 120}, {"1D", "1MIN", 1440}, {"3D", "1D", 3},
    };
    for (const auto& [span, base, count] : counts)
        EXPECT_EQ(QXTaskHelper::unitCountBaseUnit(span, base), count) << span << " in " << base;
    EXPECT_EQ(QXTaskHelper::unitCountBaseUnitTime("1M", "1D", timeScaleAt(2012, 2, 1)), 29);
    EXPECT_EQ(QXTaskHelper::unitCountBaseUnitTime("1Y", "1D", timeScaleAt(2012, 1, 1)), 366);
    EXPECT_EQ(assertionOf([] { QXTaskHelper::unitCountBaseUnit("1W", "1MIN"); }), "Should not happen!");

    EXPECT_EQ(QXTaskHelper::commonUnitSpan1Span2("1D", "1W"), "D");
    EXPECT_EQ(QXTaskHelper::commonUnitSpan1Span2("1H", "1D"), "MIN");
    EXPECT_EQ(QXTaskHelper::commonUnitSpan1Span2("1M", "1Y"), "D");
    EXPECT_EQ(QXTaskHelper::commonUnitSpan1Span2("1D", "15MIN"), "MIN");
}

TEST(QXTaskHelperTimeScale, WeekSpans) {
    const std::tuple<HSDateTime, HSDateTime, int64_t> cases[] = {
        {timeScaleAt(2013, 5, 13), timeScaleAt(2013, 5, 19), 1},
        {timeScaleAt(2013, 5, 13), timeScaleAt(2013, 5, 27), 3},
        {timeScaleAt(2013, 5, 27), timeScaleAt(2013, 5, 20), 0},
        {timeScaleAt(2013, 5, 27), timeScaleAt(2013, 5, 6), 1},
        {timeScaleAt(2013, 12, 20), timeScaleAt(2014, 1, 8), 4},
        {timeScaleAt(2012, 12, 31), timeScaleAt(2013, 1, 2), 1},
        // Weeks that belong to a neighbouring year count like any other.
        {timeScaleAt(2013, 1, 1), timeScaleAt(2013, 12, 30), 53},
        {timeScaleAt(2016, 1, 1), timeScaleAt(2016, 1, 10), 2},
        {timeScaleAt(2012, 6, 4), timeScaleAt(2015, 6, 1), 157},
    };
    for (const auto& [first, second, weeks] : cases)
        EXPECT_EQ(QXTaskHelper::weekSpanTime1Time2(first, second), weeks)
            << first.stringRepresentation() << " .. " << second.stringRepresentation();
    EXPECT_EQ(assertionOf([] { QXTaskHelper::weekSpanTime1Time2(timeScaleAt(2014, 1, 1), timeScaleAt(2013, 1, 1)); }),
              "Invalid parameter not satisfying: [time1 year] <= [time2 year]");
    EXPECT_EQ(QXTaskHelper::weekOfYear(timeScaleAt(2012, 1, 1)), 52);
}

TEST(QXTaskHelperTimeScale, LabelCodes) {
    testsupport::LocaleScope english("en_US");
    const auto start = timeScaleAt(2013, 5, 10, 8, 0, 0);
    const auto end = timeScaleAt(2013, 6, 30, 12, 0, 0);
    struct Case {
        HSDateTime time;
        const char* format;
        const char* label;
    } cases[] = {
        {timeScaleAt(2013, 5, 6), "%D2 %D6.%M3.%Y1", "monday 06.05.13"},
        {timeScaleAt(2013, 8, 15), "%Q1 %Y", "3rd 2013"},
        {timeScaleAt(2013, 3, 15), "%H1", "1st"},
        {timeScaleAt(2013, 9, 15), "%H %Q %H1", "2 3 2nd"},
        {timeScaleAt(2013, 5, 6, 0, 5, 0), "%h2:%m1 %P", "12:05 AM"},
        {timeScaleAt(2013, 5, 6, 0, 5, 0), "%h2:%m1", "0:05"},
        {timeScaleAt(2013, 5, 6, 0, 5, 0), "%h3", "00"},
        {timeScaleAt(2013, 5, 6, 15, 7, 0), "%h2:%m %P|%h1|%h3", "3:7 PM|15|03"},
        {timeScaleAt(2013, 5, 6), "%M %M1 %M2 %M4", "May May M 5"},
        {timeScaleAt(2013, 5, 6), "%D3 %D7 %D4 %D5 %D51 %D1 %D", "mon mo M 2 02 126 6"},
        {timeScaleAt(2013, 1, 2), "%W %W1", "1 01"},
        {timeScaleAt(5, 1, 2), "%Y1", "05"},
        {timeScaleAt(2013, 5, 8), "%DS", "-2"},
        {timeScaleAt(2013, 5, 10, 15, 0, 0), "%DS %DS1", "0 0"},
        {timeScaleAt(2013, 5, 10, 6, 0, 0), "%hS", "-1"},
        {timeScaleAt(2013, 5, 10, 8, 1, 30), "%mS %hS", "2 1"},
        {timeScaleAt(2013, 5, 10), "%YS %YE", "1 1"},
        {timeScaleAt(2013, 5, 10), "%WS", "2"},
        {timeScaleAt(2013, 5, 20), "%WS %WE", "4 7"},
        {timeScaleAt(2013, 6, 28, 12, 0, 0), "%DE %hE %mE", "1 49 2881"},
        {timeScaleAt(2013, 5, 6), "no codes", "no codes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXTaskHelper::formatTimeTimeMinTimeMaxFormat(c.time, start, end, c.format), c.label) << c.format;

    // Counts from the chart's start are those of an elapsed date from 0001-01-01.
    EXPECT_EQ(QXTaskHelper::formatTimeTimeMinTimeMaxFormat(timeScaleAt(1990, 8, 1), timeScaleAt(1990, 1, 1), end, "%QS %HS"), "7 4");
    EXPECT_EQ(QXTaskHelper::formatTimeFormat(timeScaleAt(1990, 1, 1), "%YS"), "1");

    EXPECT_EQ(assertionOf([&] { QXTaskHelper::formatTimeFormat(start, "%Y9"); }), "Unknown Format");
    EXPECT_EQ(assertionOf([&] { QXTaskHelper::formatTimeFormat(start, "%Q7"); }), "Unknown Format %Q7");
    EXPECT_EQ(assertionOf([&] { QXTaskHelper::formatTimeFormat(start, "%MS"); }), "NOT IMPLEMENTED");

    std::string code = "%D", format = "x %D51 y";
    EXPECT_TRUE(QXTaskHelper::codeFormat(code, format));
    EXPECT_EQ(code, "%D51");
    EXPECT_EQ(format, "x #%D51# y");
    code = "%W";
    EXPECT_FALSE(QXTaskHelper::codeFormat(code, format));
}

TEST(QXTaskHelperTimeScale, GermanLabels) {
    testsupport::LocaleScope german("de_DE");
    EXPECT_EQ(QXTaskHelper::formatTimeFormat(timeScaleAt(2013, 5, 6), "%D2 %D3 %D7 %M %M1"), "montag mo. mo Mai Mai");
    // Without AM and PM the mark is dropped; hour 0 still shows as 12 beside it.
    EXPECT_EQ(QXTaskHelper::formatTimeFormat(timeScaleAt(2013, 5, 6, 0, 5, 0), "%h2:%m1%P"), "12:05");
}
