#include "project/QXTaskHelper.h"

#include "platform/LocaleScope.h"
#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

namespace {

struct Parsed {
    int32_t code;
    std::string word;
};

Parsed parse(const QXTaskHelper& helper, double value, const std::string& text, int32_t defaultFormat = 7) {
    std::string word = text;
    const int32_t code = helper.parseDurationFormatDefaultFormat(value, word, defaultFormat);
    return {code, word};
}

} // namespace

TEST(QXTaskHelper, CodeTexts) {
    const std::pair<int32_t, const char*> cases[] = {
        {3, "m"},    {4, "em"},  {5, "h"},     {6, "eh"},  {7, "d"},    {8, "ed"},     {9, "w"},
        {10, "ew"},  {11, "mo"}, {12, "emo"},  {19, "%"},  {20, "e%"},  {21, "Null"},  {35, "m?"},
        {36, "em?"}, {39, "d?"}, {44, "emo?"}, {51, "%?"}, {52, "e%?"}, {53, "Null1"}, {13, ""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(QXTaskHelper::codeText(code), text) << code;
    EXPECT_TRUE(QXTaskHelper::isMinutes(36));
    EXPECT_TRUE(QXTaskHelper::isDays(40));
    EXPECT_FALSE(QXTaskHelper::isDays(19));
    EXPECT_TRUE(QXTaskHelper::isElapsed(52));
    EXPECT_FALSE(QXTaskHelper::isElapsed(7));
}

TEST(QXTaskHelper, ParsesUnitTexts) {
    testsupport::LocaleScope english("en_US");
    const auto plain = QXTaskHelper::helper();
    const auto percent = QXTaskHelper::helperWithPercentage();
    struct Case {
        const QXTaskHelper& helper;
        double value;
        const char* text;
        int32_t defaultFormat;
        int32_t code;
        const char* word;
    } cases[] = {
        {plain, 5, "5d", 7, 7, "days"},      {plain, 5, "5 days", 7, 7, "days"},
        {plain, 5, "d", 7, 7, "days"},       {plain, 5, "Day", 7, 7, "days"},
        {plain, 5, "DAYS", 7, 7, "days"},    {plain, 2, "ed", 7, 8, "edays"},
        {plain, 2, "d?", 7, 39, "days?"},    {plain, 2, "ed?", 7, 40, "edays?"},
        {plain, 2, "emo?", 7, 44, "emths?"}, {plain, 1, "1 hr", 7, 5, "hr"},
        {plain, 0.5, "0.5h", 7, 5, "hr"},    {plain, 0, "0h", 7, 5, "hrs"},
        {plain, -1, "-1 h", 7, 5, "hr"},     {plain, 3, " 3 mins; ", 7, 3, "mins"},
        {plain, 3, "3 wks", 7, 9, "wks"},    {plain, 3, "3 months", 7, 11, "mths"},
        {percent, 50, "50%", 7, 19, "%"},    {percent, 50, "50e%", 7, 20, "e%"},
        {plain, 50, "50%", 7, 7, "days"},    {plain, 2, "xyz", 9, 9, "wks"},
        {plain, 2, "xyz", 8, 7, "days"},     {plain, 2, "xyz", 44, 7, "days"},
        {plain, 2, "xyz", 43, 11, "mths"},   {plain, 1, "", 7, 7, "day"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.helper, c.value, c.text, c.defaultFormat);
        EXPECT_EQ(parsed.code, c.code) << c.text;
        EXPECT_EQ(parsed.word, c.word) << c.text;
    }

    // German numbers use a decimal comma, which is skipped like the digits.
    testsupport::LocaleScope german("de_DE");
    EXPECT_EQ(parse(plain, 0.5, "0,5h").word, "hr");
}

TEST(QXTaskHelper, UnitWordsForValues) {
    const std::tuple<int32_t, double, const char*> cases[] = {
        {7, 1, "day"},   {7, 2, "days"}, {7, 0, "days"}, {8, 3, "edays"}, {39, 1, "day?"},
        {3, 30, "mins"}, {19, 1, "%"},   {52, 1, "e%?"}, {21, 1, "day"},  {21, 2, "days"},
    };
    for (const auto& [code, value, word] : cases)
        EXPECT_EQ(QXTaskHelper::stringDurationFormat(code, value), word) << code << " " << value;
    EXPECT_EQ(QXTaskHelper::helper().formatedDurationFormat(2.5, 7), "2.5 days");
    EXPECT_EQ(QXTaskHelper::helperWithPercentage().formatedDurationFormat(50, 19), "50%");
    EXPECT_EQ(QXTaskHelper::helper().formatedDurationFormat(50, 19), "50 %");
    EXPECT_EQ(QXTaskHelper::helperWithPercentage().formatedDurationFormat(2, 21), "2 days");
}

TEST(QXTaskHelper, SpansAndUnits) {
    const QXProjectWorkingTime project{480, 2400, 20};
    const auto helper = QXTaskHelper::helper();
    const HSTimeSpanTask span960(960 * 60);
    struct Case {
        HSTimeSpanTask span;
        int32_t code;
        QXProjectWorkingTime working;
        double units;
    } cases[] = {
        {span960, 7, project, 2},
        {span960, 8, project, 960.0 / 1440},
        {span960, 3, project, 960},
        {span960, 5, project, 16},
        {HSTimeSpanTask(4800 * 60), 9, project, 2},
        {HSTimeSpanTask(20160 * 60), 10, project, 2},
        {HSTimeSpanTask(2430 * 60), 9, {480, 2430, 20}, 1.0125},
        {HSTimeSpanTask(9600 * 60), 11, project, 1},
        {HSTimeSpanTask(43200 * 60), 12, project, 1},
        {HSTimeSpanTask(90), 19, project, 0},
        {HSTimeSpanTask(119), 3, project, 1},
        // No working time: 0 units, never a division by zero.
        {span960, 7, {0, 0, 0}, 0},
        {span960, 9, {0, 0, 0}, 0},
        {span960, 11, {480, 2400, 0}, 0},
        {span960, 11, {0, 2400, 20}, 0},
        // A working week of less than an hour counts in minutes.
        {HSTimeSpanTask(90 * 60), 9, {480, 30, 20}, 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(helper.unitsFormatProject(c.span, c.code, &c.working), c.units)
            << c.code << " " << c.span.duration();
    EXPECT_DOUBLE_EQ(helper.unitsFormatProject(span960, 7, nullptr), 0);
    EXPECT_DOUBLE_EQ(QXTaskHelper::helperWithPercentage().unitsFormatProject(HSTimeSpanTask(90), 19, &project), 90);

    struct Back {
        double units;
        int32_t code;
        const QXProjectWorkingTime* working;
        double seconds;
    } backs[] = {
        {1.5, 5, &project, 90 * 60},   {2, 9, &project, 4800 * 60}, {2, 10, &project, 20160 * 60},
        {1, 7, &project, 480 * 60},    {1, 8, &project, 1440 * 60}, {1, 11, &project, 9600 * 60},
        {1, 12, &project, 43200 * 60}, {2.5, 3, &project, 120},     {2.5, 7, nullptr, 120},
        {30, 19, &project, 0},
    };
    for (const auto& b : backs)
        EXPECT_DOUBLE_EQ(helper.timeSpanFormatProject(b.units, b.code, b.working).duration(), b.seconds)
            << b.units << " " << b.code;
    EXPECT_DOUBLE_EQ(QXTaskHelper::helperWithPercentage().timeSpanFormatProject(30, 19, &project).duration(), 30);

    EXPECT_EQ(helper.spanStringFormatProject(HSTimeSpanTask(1000 * 60), 7, &project), "2 d");
    EXPECT_EQ(helper.spanStringFormatProject(HSTimeSpanTask(1000 * 60), 40, &project), "0 ed?");
}

TEST(QXTaskHelper, NumberTexts) {
    testsupport::LocaleScope english("en_US");
    const auto helper = QXTaskHelper::helper();
    struct Case {
        double value;
        int32_t decimals;
        bool lessDecimals;
        const char* text;
    } cases[] = {
        {2.5, 2, true, "2.5"},  {2.5, 2, false, "2.50"},           {0.125, 2, true, "0.12"}, {10, 2, true, "10"},
        {0, 2, true, "0"},      {-0.5, 2, true, "-0.5"},           {1.999, 2, true, "1.99"}, {2, 2, false, "2"},
        {2.0001, 2, true, "2"}, {1234567.5, 1, true, "1234567.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(helper.asStringDecimalsLessDecimals(c.value, c.decimals, c.lessDecimals), c.text) << c.value;
    EXPECT_EQ(helper.asString(1.0 / 3), "0.33");
    EXPECT_EQ(QXTaskHelper::decimalSeperator(), ".");
    EXPECT_DOUBLE_EQ(QXTaskHelper::asDouble("12.75"), 12.75);
    EXPECT_DOUBLE_EQ(QXTaskHelper::asDoubleMaxDecimals("12.759", 2), 12.75);
    EXPECT_DOUBLE_EQ(QXTaskHelper::asDouble("abc"), 0);
    EXPECT_EQ(helper.shortRegionalDate(HSDateTime::withYearsMonthDay(2012, 5, 3)), "5/3/12");

    testsupport::LocaleScope german("de_DE");
    EXPECT_EQ(helper.asString(2.5), "2,5");
    EXPECT_EQ(QXTaskHelper::decimalSeperator(), ",");
    EXPECT_DOUBLE_EQ(QXTaskHelper::asDouble("12,75"), 12.75);
    EXPECT_EQ(helper.shortRegionalDate(HSDateTime::withYearsMonthDay(2012, 5, 3)), "03.05.12");
}

TEST(QXTaskHelper, MissingTextIsNotAParseError) {
    std::string text;
    EXPECT_EQ(QXTaskHelper::helper().parseDurationFormat(3, text), 7);
    EXPECT_EQ(text, "days");
}
