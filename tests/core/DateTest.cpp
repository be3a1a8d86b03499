#include "CoreTestSupport.h"

#include "core/CLCalendar.h"
#include "core/CLCalendarDate.h"
#include "core/CLCalendarDateExtras.h"
#include "core/CLDateComponents.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableString.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Runs the date tests in a time zone far from UTC.
class DateTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        const char* zone = getenv("TZ");
        _hadZone = zone != nullptr;
        if (zone)
            _zone = zone;
        // POSIX form: thirteen hours east of UTC, without needing the zone database.
        setenv("TZ", "XST-13", 1);
        tzset();
    }
    void TearDown() override {
        if (_hadZone)
            setenv("TZ", _zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        CoreTest::TearDown();
    }

private:
    bool _hadZone = false;
    std::string _zone;
};

class TestCalendar : public CLCalendar {
public:
    static TestCalendar* alloc() { return new TestCalendar(); }
};

} // namespace

TEST_F(DateTest, IntervalsAndComparison) {
    CLDate* reference = CLDate::dateWithTimeIntervalSinceReferenceDate(0);
    EXPECT_EQ(reference->timeIntervalSince1970(), 978307200.0);
    EXPECT_STREQ(reference->description()->UTF8String(), "0.000000");
    CLDate* later = reference->addTimeInterval(1);
    EXPECT_EQ(reference->compare(later), CLOrderedAscending);
    EXPECT_EQ(later->compare(static_cast<CLObject*>(reference)), CLOrderedDescending);
    EXPECT_EQ(later->timeIntervalSinceDate(reference), 1.0);
    CLDate* same = CLDate::dateWithTimeIntervalSince1970(978307200.0);
    EXPECT_EQ(reference->earlierDate(same), reference);
    EXPECT_EQ(reference->laterDate(same), reference);
    EXPECT_EQ(reference->earlierDate(later), reference);
    EXPECT_EQ(reference->laterDate(later), later);
    EXPECT_TRUE(reference->isEqual(same));
    EXPECT_EQ(raisedText([&] { reference->isEqual(CLString::stringWithCString("x")); }), invalidArgument("otherDate"));
    EXPECT_EQ(raisedText([&] { reference->compare(static_cast<CLObject*>(nullptr)); }), invalidArgument("other"));
    EXPECT_NEAR(CLDate::date()->timeIntervalSinceNow(), 0.0, 2.0);
    EXPECT_EQ(CLDate::distantFuture()->timeIntervalSinceReferenceDate(), 1e12);
    CLMutableArray* dates = CLArray::arrayWithObjects(later, reference, nullptr);
    EXPECT_EQ(dates->sortedArray()->objectAtIndex(0), reference);
}

TEST_F(DateTest, CalendarFieldsAreUTC) {
    time_t referenceSeconds = 978307200;
    struct tm local {};
    localtime_r(&referenceSeconds, &local);
    ASSERT_EQ(local.tm_hour, 13);

    CLCalendarDate* leap = CLCalendarDate::dateWithYearMonthDayHourMinuteSecondTimeZone(2004, 2, 29, 12, 0, 0, nullptr);
    EXPECT_EQ(leap->dayOfWeek(), 0);
    EXPECT_EQ(leap->dayOfYear(), 59);
    EXPECT_EQ(leap->monthOfYear(), 2);
    EXPECT_EQ(leap->hourOfDay(), 12);
    CLCalendarDate* normalised =
        CLCalendarDate::dateWithYearMonthDayHourMinuteSecondTimeZone(2004, 14, 1, 0, 0, 0, nullptr);
    EXPECT_EQ(normalised->yearOfCommonEra(), 2005);
    EXPECT_EQ(normalised->monthOfYear(), 2);
    EXPECT_EQ(normalised->dayOfMonth(), 1);
    CLCalendarDate* endOfYear =
        CLCalendarDate::dateWithYearMonthDayHourMinuteSecondTimeZone(1999, 12, 31, 23, 59, 59, nullptr);
    EXPECT_STREQ(endOfYear->descriptionWithCalendarFormat("%Y")->UTF8String(), "1999");
    CLCalendarDate* beforeReference = CLCalendarDate::alloc()->initWithTimeIntervalSinceReferenceDate(-0.5);
    EXPECT_STREQ(beforeReference->descriptionWithCalendarFormat("%Y-%m-%d %H:%M:%S")->UTF8String(),
                 "2000-12-31 23:59:59");
    EXPECT_EQ(beforeReference->yearOfCommonEra(), 2000);
    beforeReference->release();
    CLCalendarDate* reference = CLCalendarDate::alloc()->initWithTimeIntervalSinceReferenceDate(0);
    EXPECT_STREQ(reference->descriptionWithCalendarFormat("%Y-%m-%d %H:%M:%S")->UTF8String(), "2001-01-01 00:00:00");
    reference->setCalendarFormat("%d.%m.%Y");
    EXPECT_STREQ(reference->description()->UTF8String(), "01.01.2001");
    reference->setCalendarFormat(nullptr);
    EXPECT_EQ(reference->calendarFormat(), nullptr);
    EXPECT_STREQ(CLCalendarDateExtras(reference).descriptionWithLocale(nullptr)->UTF8String(),
                 "2001-01-01 00:00:00 +0000");
    reference->release();
    EXPECT_TRUE(
        isAssertion(raisedText([] { CLCalendarDate::dateWithNaturalLanguageString(nullptr); }), "Not implemented"));
}

TEST_F(DateTest, CalendarsAndComponents) {
    CLMutableString* identifier = CLMutableString::stringWithCString("gregorian");
    CLCalendar* calendar = TestCalendar::alloc()->initWithCalendarIdentifier(identifier);
    identifier->appendString("!");
    EXPECT_STREQ(calendar->calendarIdentifier()->UTF8String(), "gregorian");
    calendar->release();
    EXPECT_EQ(raisedText([] { TestCalendar::alloc()->initWithCalendarIdentifier(nullptr); }), invalidArgument("ident"));
    CLDateComponents* components = CLDateComponents::alloc()->init();
    for (int32_t value : {components->year, components->month, components->day, components->hour, components->minute,
                          components->second, components->week, components->weekday})
        EXPECT_EQ(value, 2147483647);
    components->release();
}
