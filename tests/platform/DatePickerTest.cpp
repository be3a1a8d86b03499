#include "ControlGallery.h"
#include "UITestSupport.h"

#include "LocaleScope.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/DatePicker.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct DatePickerTest : ::testing::Test {
    void SetUp() override {
        window = std::make_shared<Window>(Rect{0, 0, 400, 300}, Window::Titled);
        window->makeKeyAndOrderFront();
        window->setActionHandler("picked:", [this](UserInterfaceItem*) { values.push_back(picker->dateValue()); });
        picker = std::make_shared<DatePicker>(Rect{20, 250, 180, 22});
        picker->setAction("picked:");
        window->contentView()->addSubview(picker);
    }
    void TearDown() override { uitest::closeAllWindows(); }
    void key(uint16_t code, std::string characters = {}, uint64_t modifiers = 0) {
        picker->keyDown(
            Event::keyEvent(EventType::KeyDown, {}, modifiers, 0, window.get(), characters, characters, false, code));
    }
    Color pixelOf(const View& view, Point local) {
        window->display();
        Point p = view.convertPointToView(local, nullptr);
        return window->backingBitmap()->colorAtPixel(int(p.x), int(300 - p.y));
    }
    testsupport::LocaleScope english{"en_US"};
    std::shared_ptr<Window> window;
    std::shared_ptr<DatePicker> picker;
    std::vector<DateComponents> values;
};

TEST_F(DatePickerTest, StepsWrapWithinFieldsAndClampTheDay) {
    const struct {
        DateComponents from;
        DatePicker::Field field;
        int delta;
        DateComponents to;
    } cases[] = {
        {{2011, 1, 31}, DatePicker::Month, 1, {2011, 2, 28}},
        {{2012, 1, 31}, DatePicker::Month, 1, {2012, 2, 29}},
        {{2011, 12, 5}, DatePicker::Month, 1, {2011, 1, 5}},
        {{2011, 1, 1}, DatePicker::Month, -1, {2011, 12, 1}},
        {{2011, 2, 28}, DatePicker::Day, 1, {2011, 2, 1}},
        {{2011, 3, 1}, DatePicker::Day, -1, {2011, 3, 31}},
        {{2012, 2, 29}, DatePicker::Year, 1, {2013, 2, 28}},
        {{2011, 1, 1, 23, 59, 59}, DatePicker::Hour, 1, {2011, 1, 1, 0, 59, 59}},
        {{2011, 1, 1, 0, 0, 0}, DatePicker::Minute, -1, {2011, 1, 1, 0, 59, 0}},
        {{2011, 1, 1, 0, 0, 59}, DatePicker::Second, 1, {2011, 1, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        picker->setDateValue(c.from);
        picker->stepField(c.field, c.delta);
        EXPECT_EQ(picker->dateValue(), c.to) << c.from.year << "-" << c.from.month << "-" << c.from.day;
    }
    // The limits hold.
    picker->setMaxDate({2049, 12, 31, 23, 59, 59});
    picker->setMinDate({1984, 1, 1});
    picker->setDateValue({2100, 1, 1});
    EXPECT_EQ(picker->dateValue(), (DateComponents{2049, 12, 31, 23, 59, 59}));
    picker->stepField(DatePicker::Year, -100);
    EXPECT_EQ(picker->dateValue(), (DateComponents{1984, 1, 1}));
    picker->setDateValue({2011, 2, 31});
    EXPECT_EQ(picker->dateValue(), (DateComponents{2011, 2, 28}));
}

TEST_F(DatePickerTest, KeysMoveBetweenFieldsStepAndType) {
    picker->setDateValue({2011, 1, 31, 14, 5, 0});
    window->makeFirstResponder(picker.get());
    const struct {
        uint16_t code;
        std::string characters;
        uint64_t modifiers;
        DatePicker::Field selected;
        DateComponents value;
    } steps[] = {
        {keycode::UpArrow, "", 0, DatePicker::Year, {2012, 1, 31, 14, 5, 0}},
        {keycode::RightArrow, "", 0, DatePicker::Month, {2012, 1, 31, 14, 5, 0}},
        {keycode::UpArrow, "", 0, DatePicker::Month, {2012, 2, 29, 14, 5, 0}},
        {keycode::Tab, "\t", 0, DatePicker::Day, {2012, 2, 29, 14, 5, 0}},
        {keycode::DownArrow, "", 0, DatePicker::Day, {2012, 2, 28, 14, 5, 0}},
        {0xFFFF, "0", 0, DatePicker::Day, {2012, 2, 1, 14, 5, 0}}, // "0" reads as day 0, clamped to 1
        {0xFFFF, "9", 0, DatePicker::Hour, {2012, 2, 9, 14, 5, 0}},
        {0xFFFF, "2", 0, DatePicker::Hour, {2012, 2, 9, 2, 5, 0}},
        {0xFFFF, "3", 0, DatePicker::Minute, {2012, 2, 9, 23, 5, 0}},
        {keycode::Tab, "\t", ShiftKeyMask, DatePicker::Hour, {2012, 2, 9, 23, 5, 0}},
        {keycode::LeftArrow, "", 0, DatePicker::Day, {2012, 2, 9, 23, 5, 0}},
    };
    for (const auto& s : steps) {
        key(s.code, s.characters, s.modifiers);
        EXPECT_EQ(picker->selectedField(), s.selected) << s.code << " " << s.characters;
        EXPECT_EQ(picker->dateValue(), s.value) << s.code << " " << s.characters;
    }
    // Each change sent the action once.
    EXPECT_EQ(values.size(), 7u);

    // The last field takes two digits at a time: a third starts it over.
    picker->selectField(DatePicker::Second);
    for (const char* digit :
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "1"})
        key(0xFFFF, digit);
    EXPECT_EQ(picker->dateValue().second, 1);
    EXPECT_EQ(picker->selectedField(), DatePicker::Second);

    // A date-only picker has three fields.
    picker->setDatePickerElements(DatePicker::YearMonthDay);
    EXPECT_EQ(picker->fields(), (std::vector<DatePicker::Field>{DatePicker::Year, DatePicker::Month, DatePicker::Day}));
    EXPECT_FALSE(picker->showsTime());
}

TEST_F(DatePickerTest, StepperAndFieldClicks) {
    picker->setDateValue({2011, 1, 31});
    Rect stepper = picker->stepperRect();
    auto clickAt = [&](Point local) { uitest::click(*window, picker->convertPointToView(local, nullptr)); };
    clickAt({picker->rectOfField(DatePicker::Day).midX(), 11});
    EXPECT_EQ(picker->selectedField(), DatePicker::Day);
    clickAt({stepper.midX(), stepper.maxY() - 3});
    EXPECT_EQ(picker->dateValue(), (DateComponents{2011, 1, 1}));
    clickAt({stepper.midX(), stepper.minY() + 3});
    clickAt({stepper.midX(), stepper.minY() + 3});
    EXPECT_EQ(picker->dateValue(), (DateComponents{2011, 1, 30}));
    // The selected field of the focused picker is drawn in the accent colour, the others on white.
    Rect day = picker->rectOfField(DatePicker::Day), year = picker->rectOfField(DatePicker::Year);
    EXPECT_TRUE(uitest::nearColor(pixelOf(*picker, {day.minX() + 1, day.minY() + 1}), controlLook::accent()));
    EXPECT_TRUE(uitest::nearColor(pixelOf(*picker, {year.minX() + 1, year.minY() + 1}), Color::whiteColor()));
}

TEST_F(DatePickerTest, TheCalendarPicksTheClickedDay) {
    picker->setFrame({20, 20, 210, 170});
    picker->setDatePickerStyle(DatePicker::Style::ClockAndCalendar);
    picker->setDatePickerElements(DatePicker::YearMonthDay);
    picker->setDateValue({2012, 2, 10});
    // February 2012 starts on a Wednesday: the 1st is the third column of the first row.
    Rect first = picker->rectOfDay(1), tenth = picker->rectOfDay(10);
    EXPECT_NEAR(first.minX(), 2 * 30, 1e-9);
    EXPECT_EQ(tenth.minY(), picker->rectOfDay(6).minY()); // Friday the 10th shares the row of Monday the 6th
    EXPECT_LT(tenth.minY(), first.minY());
    // The picked day is a filled accent circle; another day is plain.
    EXPECT_TRUE(uitest::nearColor(pixelOf(*picker, {tenth.midX() - 6, tenth.midY()}), controlLook::accent()));
    EXPECT_TRUE(uitest::nearColor(pixelOf(*picker, {first.midX() - 6, first.midY()}), Color::whiteColor()));

    auto clickAt = [&](Rect local) {
        uitest::click(*window, picker->convertPointToView({local.midX(), local.midY()}, nullptr));
    };
    clickAt(picker->previousMonthRect());
    EXPECT_EQ(picker->displayedMonth().month, 1);
    EXPECT_TRUE(values.empty());
    clickAt(picker->rectOfDay(31));
    EXPECT_EQ(picker->dateValue(), (DateComponents{2012, 1, 31}));
    // Clicking the picked day again still answers, so an owner can close on it.
    clickAt(picker->rectOfDay(31));
    EXPECT_EQ(values.size(), 2u);
    for (int i = 0; i < 12; ++i)
        clickAt(picker->nextMonthRect());
    EXPECT_EQ(picker->displayedMonth().year, 2013);
    EXPECT_EQ(picker->displayedMonth().month, 1);
}

// The calendar's weekday names read on its background with a contrast of 4.5 at least, in the light and the dark look.
TEST_F(DatePickerTest, TheCalendarsWeekdayNamesReadInEitherLook) {
    picker->setFrame({20, 20, 210, 170});
    picker->setDatePickerStyle(DatePicker::Style::ClockAndCalendar);
    picker->setDatePickerElements(DatePicker::YearMonthDay);
    picker->setDateValue({2012, 2, 10});
    for (bool dark : {false, true}) {
        uitest::LookScope look(dark);
        window->display();
        // The row of names under the month's title: window pixels 130 to 146 from the top.
        for (int column = 0; column < 7; ++column) {
            SCOPED_TRACE(std::to_string(column) + (dark ? ", dark" : ", light"));
            const uitest::TextInk ink = uitest::textInk(*window->backingBitmap(), {20.0 + column * 30 + 1, 131, 28, 14});
            EXPECT_GE(ink.contrast(), systemColor::ReadableContrast);
        }
    }
}

} // namespace
