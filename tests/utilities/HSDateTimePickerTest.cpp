#include "ControlTestSupport.h"
#include "platform/ControlGallery.h"

#include "utilities/HSDateTimeField.h"
#include "utilities/HSDateTimePicker.h"
#include "utilities/HSDateTimePickerWindow.h"

#include "AssertionReason.h"
#include "platform/LocaleScope.h"
#include "platform/graphics/Screen.h"

#include <ctime>
#include <functional>

using namespace platform;
using controltest::ControlWindowTest;

namespace {

struct DateTimePickerRecorder : HSDateTimePickerDelegate {
    void dateTimePickerWillBeginEditingForCell(HSDateTimePicker& picker, HSDateTimeCell&) override {
        events.push_back("begin");
        if (endTime)
            picker.setShowsEndTimeOption(true);
    }
    void dateTimePickerDidEndEditingForCell(HSDateTimePicker&, HSDateTimeCell&) override { events.push_back("end"); }
    std::vector<std::string> events;
    bool endTime = false;
};

HSDateTime today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return HSDateTime::withYearsMonthDay(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

struct HSDateTimePickerTest : ControlWindowTest {
    void SetUp() override {
        ControlWindowTest::SetUp();
        Screen::setScreens({Screen({0, 0, 1000, 800}, {0, 0, 1000, 780})});
        window->setFrame({300, 300, 400, 300});
        field = add(std::make_shared<HSDateTimeField>(), {100, 150, 160, 22});
        field->setPickerDelegate(&delegate);
    }
    void TearDown() override {
        picker().endEditing();
        picker().setShowsEndTimeOption(false);
        Screen::setScreens({Screen::headless()});
        ControlWindowTest::TearDown();
    }
    static HSDateTimePicker& picker() { return HSDateTimePicker::sharedPicker(); }
    void edit(int32_t type, HSFormatterValue value = {}) {
        field->dateCell().dateFormatter()->setFormatType(type);
        field->setDateValue(std::move(value));
        ASSERT_TRUE(window->makeFirstResponder(field.get()));
        ASSERT_TRUE(picker().isAttached());
    }
    std::string editorText() { return field->currentEditor() ? field->currentEditor()->string() : "<not editing>"; }
    std::string editing(const HSDateTime& value) {
        return field->dateCell().dateFormatter()->editingStringForObjectValue(value);
    }
    void retype(const std::string& text) {
        field->currentEditor()->selectAll();
        uitest::key(*window, keycode::Delete, "\x7f");
        uitest::type(*window, text);
    }
    const HSDateTimePicker::PickerView& view() { return *picker().currentPickerView(); }
    static bool on(const Button& box) { return box.cell().state() == ControlStateValue::On; }
    void hitReturn() { uitest::key(*window, keycode::Return, "\r"); }

    testsupport::LocaleScope english{"en_US"};
    std::shared_ptr<HSDateTimeField> field;
    DateTimePickerRecorder delegate;
};

TEST_F(HSDateTimePickerTest, ThePanelOpensUnderTheFieldAndKeepsClearOfTheScreenEdges) {
    // The common-era view is 260 wide and 208 high; the field lies at (400, 450) on the screen.
    const struct {
        const char* name;
        Rect windowFrame;
        Rect expected;
    } cases[] = {
        {"below, centred", {300, 300, 400, 300}, {400 - 50, 450 - 208 - 4, 260, 208}},
        {"above near the bottom", {300, 0, 400, 300}, {350, 172 + 4, 260, 208}},
        {"clear of the left edge", {-90, 300, 400, 300}, {4, 450 - 212, 260, 208}},
        {"clear of the right edge", {800, 300, 400, 300}, {1000 - 4 - 260, 450 - 212, 260, 208}},
    };
    for (const auto& c : cases) {
        window->setFrame(c.windowFrame);
        edit(0, HSDateTime::withYearsMonthDay(2011, 1, 31));
        EXPECT_EQ(picker().pickerWindow().frame(), c.expected) << c.name;
        EXPECT_TRUE(picker().pickerWindow().isVisible());
        EXPECT_EQ(picker().pickerWindow().parentWindow(), window.get());
        EXPECT_FALSE(picker().pickerWindow().canBecomeKeyWindow());
        window->makeFirstResponder(nullptr);
        EXPECT_FALSE(picker().isAttached());
        EXPECT_FALSE(picker().pickerWindow().isVisible());
    }
    // With the end-time box the panel is taller by its height and the box lies under the view.
    delegate.endTime = true;
    window->setFrame({300, 300, 400, 300});
    edit(0, HSDateTime::withYearsMonthDay(2011, 1, 31));
    EXPECT_EQ(picker().pickerWindow().frame(), (Rect{350, 450 - 208 - 28 - 4, 260, 236}));
    EXPECT_EQ(view().view->frame().origin, (Point{0, 28}));
    EXPECT_EQ(delegate.events,
              (std::vector<std::string>{"begin", "end", "begin", "end", "begin", "end", "begin", "end", "begin"}));
}

TEST_F(HSDateTimePickerTest, EmptyDatesShowTodayAndCommitEmpty) {
    for (int32_t type : {0, 5}) {
        edit(type);
        EXPECT_EQ(editorText(), "");
        if (type == 0) {
            EXPECT_EQ(view().yearSlider->doubleValue(), double(today().year()));
            EXPECT_TRUE(on(*view().dayCheckBox));
            EXPECT_EQ(view().daySlider->doubleValue(), double(today().day()));
            EXPECT_EQ(view().previewField->stringValue(),
                      field->dateCell().dateFormatter()->stringForObjectValue(today()));
        } else {
            EXPECT_EQ(view().datePicker->dateValue(),
                      (DateComponents{today().year(), int(today().month()), int(today().day())}));
        }
        window->makeFirstResponder(nullptr);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(field->dateCell().objectValue())) << type;
        EXPECT_EQ(field->stringValue(), "");
    }
    // Attaching while attached is a programming error.
    edit(0);
    EXPECT_EQ(assertionReason([&] {
                  picker().editCell(field->dateCell(), field->bounds(), *field, field->currentEditor(), nullptr);
              }),
              "Invalid parameter not satisfying: !_currentEditor");
}

TEST_F(HSDateTimePickerTest, ControlsRewriteTheTextAndTypingMovesThem) {
    edit(0, HSDateTime::withYearsMonthDay(2011, 1, 31));
    EXPECT_EQ(editorText(), editing(HSDateTime::withYearsMonthDay(2011, 1, 31)));

    // January 31 to February in 2011: the day becomes 28.
    Slider& month = *view().monthSlider;
    month.setDoubleValue(2);
    month.sendAction();
    EXPECT_EQ(editorText(), editing(HSDateTime::withYearsMonthDay(2011, 2, 28)));
    EXPECT_EQ(view().daySlider->maxValue(), 28);
    EXPECT_EQ(view().daySlider->numberOfTickMarks(), 28);

    // The year stepper steps by one either way and rests at 1.
    Stepper& stepper = *view().yearStepper;
    stepper.setDoubleValue(2);
    stepper.sendAction();
    EXPECT_EQ(editorText(), editing(HSDateTime::withYearsMonthDay(2012, 2, 28)));
    stepper.setDoubleValue(0);
    stepper.sendAction();
    stepper.setDoubleValue(0);
    stepper.sendAction();
    EXPECT_EQ(editorText(), editing(HSDateTime::withYearsMonthDay(2010, 2, 28)));
    EXPECT_EQ(stepper.doubleValue(), 1);

    // A time slider turns the time box on first.
    EXPECT_FALSE(on(*view().timeCheckBox));
    view().hourSlider->setDoubleValue(14);
    view().hourSlider->sendAction();
    EXPECT_TRUE(on(*view().timeCheckBox));
    EXPECT_EQ(editorText(), editing(HSDateTime::withYearsMonthDayHoursMinutesSeconds(2010, 2, 28, 14, 0, 0)));

    // Turning the month box off clears month, day and time, and the boxes after it.
    view().monthCheckBox->performClick();
    EXPECT_EQ(editorText(), editing(HSDateTime::withYears(2010)));
    EXPECT_FALSE(on(*view().monthCheckBox));
    EXPECT_FALSE(on(*view().dayCheckBox));
    EXPECT_FALSE(on(*view().timeCheckBox));

    // The day box clicks the month box on first.
    view().daySlider->setDoubleValue(5);
    view().dayCheckBox->performClick();
    EXPECT_TRUE(on(*view().monthCheckBox));
    EXPECT_EQ(editorText(), editing(HSDateTime::withYearsMonthDay(2010, 2, 5)));

    // Typing moves the controls and the preview line follows; unreadable text shows why.
    retype(editing(HSDateTime::withYearsMonthDay(1999, 7, 4)));
    EXPECT_EQ(view().yearSlider->doubleValue(), 1999);
    EXPECT_EQ(view().monthSlider->doubleValue(), 7);
    EXPECT_EQ(view().daySlider->doubleValue(), 4);
    EXPECT_EQ(view().previewField->stringValue(),
              field->dateCell().dateFormatter()->stringForObjectValue(HSDateTime::withYearsMonthDay(1999, 7, 4)));
    retype("31 Feb 1999");
    EXPECT_NE(view().previewField->stringValue(), "");
    EXPECT_NE(view().previewField->stringValue(),
              field->dateCell().dateFormatter()->stringForObjectValue(HSDateTime::withYearsMonthDay(1999, 7, 4)));

    // Return stores what reads; the field shows it and the picker lets go.
    retype(editing(HSDateTime::withYearsMonthDay(2001, 9, 9)));
    hitReturn();
    EXPECT_EQ(std::get<HSDateTime>(field->dateCell().objectValue()), HSDateTime::withYearsMonthDay(2001, 9, 9));
    window->makeFirstResponder(nullptr);
    EXPECT_EQ(field->stringValue(), field->dateCell().stringValue());
    EXPECT_FALSE(picker().isAttached());
}

TEST_F(HSDateTimePickerTest, ADayClickedInTheTaskCalendarEndsTheEditAtOnce) {
    edit(5, HSDateTime::withYearsMonthDay(2012, 2, 10));
    DatePicker& calendar = *view().datePicker;
    EXPECT_EQ(calendar.dateValue(), (DateComponents{2012, 2, 10}));
    // Clicks in the panel: the next month's arrow, then the 5th of March.
    auto clickIn = [&](const View& target, Rect rect) {
        Rect inWindow = target.convertRectToView(rect, nullptr);
        uitest::click(picker().pickerWindow(), {inWindow.midX(), inWindow.midY()});
    };
    clickIn(calendar, calendar.nextMonthRect());
    EXPECT_TRUE(picker().isAttached());
    EXPECT_EQ(calendar.displayedMonth().month, 3);
    clickIn(calendar, calendar.rectOfDay(5));
    EXPECT_FALSE(picker().isAttached());
    EXPECT_FALSE(picker().pickerWindow().isVisible());
    EXPECT_EQ(std::get<HSDateTime>(field->dateCell().objectValue()), HSDateTime::withYearsMonthDay(2012, 3, 5));
    EXPECT_EQ(window->firstResponder(), window.get());
    EXPECT_EQ(field->stringValue(), field->dateCell().stringValue());
}

TEST_F(HSDateTimePickerTest, TheStandardPickerWithTimeKeepsThePanelOpen) {
    edit(0, HSDateTime::withYearsMonthDayHoursMinutesSeconds(2011, 1, 31, 14, 5, 0));
    view().switchButton->performClick();
    ASSERT_NE(view().datePicker, nullptr);
    DatePicker& date = *view().datePicker;
    EXPECT_EQ(date.dateValue(), (DateComponents{2011, 1, 31, 14, 5, 0}));
    // The month field stepped up: February has 28 days in 2011.
    date.selectField(DatePicker::Month);
    date.keyDown(Event::keyEvent(EventType::KeyDown, {}, 0, 0, nullptr, "", "", false, keycode::UpArrow));
    EXPECT_EQ(editorText(), editing(HSDateTime::withYearsMonthDayHoursMinutesSeconds(2011, 2, 28, 14, 5, 0)));
    EXPECT_TRUE(picker().isAttached());
    // Typing moves the picker; the choice of view is kept for the next edit.
    retype(editing(HSDateTime::withYearsMonthDayHoursMinutesSeconds(1999, 7, 4, 8, 30, 15)));
    EXPECT_EQ(date.dateValue(), (DateComponents{1999, 7, 4, 8, 30, 15}));
    window->makeFirstResponder(nullptr);
    edit(0, HSDateTime::withYearsMonthDay(2011, 1, 31));
    EXPECT_NE(view().datePicker, nullptr);
    view().switchButton->performClick();
    EXPECT_NE(view().yearSlider, nullptr);
}

TEST_F(HSDateTimePickerTest, AFieldThatGoesAwayWhileEditedLetsThePickerGo) {
    auto other = std::make_shared<Window>(Rect{0, 0, 300, 200}, Window::Titled);
    auto dateField = std::make_shared<HSDateTimeField>(Rect{10, 10, 160, 22});
    other->contentView()->addSubview(dateField);
    other->makeKeyAndOrderFront();
    ASSERT_TRUE(other->makeFirstResponder(dateField.get()));
    EXPECT_EQ(picker().currentCell(), &dateField->dateCell());
    other->close();
    other.reset();
    dateField.reset();
    EXPECT_FALSE(picker().isAttached());
    EXPECT_FALSE(picker().pickerWindow().isVisible());
    // The picker is free for the next field.
    edit(0, HSDateTime::withYearsMonthDay(2011, 1, 31));
    EXPECT_TRUE(picker().isAttached());
}

TEST_F(HSDateTimePickerTest, TheEndOfEditingSendsTheActionWhenTheDateChanged) {
    auto target = std::make_shared<Responder>();
    std::vector<std::string> sent;
    target->setActionHandler("dateAction:", [&](UserInterfaceItem*) { sent.push_back(field->stringValue()); });
    field->setAction("dateAction:");
    field->setTarget(target);
    const auto june = HSDateTime::withYearsMonthDay(2011, 6, 1);
    const auto shown = [&](const HSDateTime& date) {
        return field->dateCell().dateFormatter()->stringForObjectValue(date);
    };
    const struct {
        const char* name;
        std::function<void()> end;
        HSDateTime expected;
        size_t actions;
    } cases[] = {
        {"passed through", [&] { window->makeFirstResponder(nullptr); }, HSDateTime::withYearsMonthDay(2011, 1, 31),
         0},
        {"typed, then left",
         [&] {
             retype(editing(june));
             window->makeFirstResponder(nullptr);
         },
         june, 1},
        {"typed, then Return (and left afterwards)",
         [&] {
             retype(editing(june));
             hitReturn();
             window->makeFirstResponder(nullptr);
         },
         june, 1},
        {"picked, then all pickers dismissed",
         [&] {
             view().yearStepper->setDoubleValue(2);
             view().yearStepper->sendAction();
             HSDateTimePicker::dismissAllPickers();
         },
         HSDateTime::withYearsMonthDay(2012, 1, 31), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        edit(0, HSDateTime::withYearsMonthDay(2011, 1, 31));
        c.end();
        EXPECT_EQ(field->currentEditor(), nullptr);
        EXPECT_EQ(std::get<HSDateTime>(field->dateCell().objectValue()), c.expected);
        ASSERT_EQ(sent.size(), c.actions);
        if (c.actions) {
            EXPECT_EQ(sent.back(), shown(c.expected));
        }
    }
}

TEST_F(HSDateTimePickerTest, DismissingAllPickersEndsTheEdit) {
    edit(0, HSDateTime::withYearsMonthDay(2011, 1, 31));
    retype(editing(HSDateTime::withYearsMonthDay(2011, 6, 1)));
    HSDateTimePicker::dismissAllPickers();
    EXPECT_FALSE(picker().isAttached());
    EXPECT_EQ(field->currentEditor(), nullptr);
    EXPECT_EQ(std::get<HSDateTime>(field->dateCell().objectValue()), HSDateTime::withYearsMonthDay(2011, 6, 1));
    HSDateTimePicker::dismissAllPickers(); // idle: nothing happens
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"begin", "end"}));
}

// The common-era panel with the end-time box, for a date and time, against a reference picture.
TEST_F(HSDateTimePickerTest, ThePanelLooksAsBefore) {
    delegate.endTime = true;
    edit(0, HSDateTime::withYearsMonthDayHoursMinutesSeconds(2011, 1, 31, 14, 5, 30));
    HSDateTimePickerWindow& panel = picker().pickerWindow();
    panel.display();
    EXPECT_LT(uitest::differenceFromReference(*panel.backingBitmap(), "ui/date-time-picker.png"), 0.002);
    EXPECT_TRUE(on(*view().timeCheckBox));
    EXPECT_FALSE(picker().endTimeView().checkBox->isEnabled());
}

TEST_F(HSDateTimePickerTest, UnreadableTextKeepsTheOldValue) {
    edit(0, HSDateTime::withYearsMonthDay(2011, 1, 31));
    retype("no date at all");
    EXPECT_NE(view().previewField->stringValue(), "");
    window->makeFirstResponder(nullptr);
    EXPECT_EQ(std::get<HSDateTime>(field->dateCell().objectValue()), HSDateTime::withYearsMonthDay(2011, 1, 31));
}

TEST_F(HSDateTimePickerTest, GeologicalYearsChooseTheirScale) {
    const struct {
        int64_t year;
        int32_t scale;
        const char* suffix;
        int64_t tag;
        double limit, shown;
    } cases[] = {
        {65000000, 6, " my", 2, 20000, 65}, {1500, 3, " ty", 1, 20000000, 1}, {-2000000, 3, " ty", 1, 20000000, -2000}};
    for (const auto& c : cases) {
        edit(2, HSDateTime::withYears(c.year));
        auto formatter = field->dateCell().dateFormatter();
        EXPECT_EQ(formatter->yearScale(), c.scale) << c.year;
        EXPECT_EQ(formatter->yearScaleSuffix(), c.suffix);
        EXPECT_EQ(view().scaleMatrix->selectedCell()->tag(), c.tag);
        EXPECT_EQ(view().yearSlider->maxValue(), c.limit);
        EXPECT_EQ(view().yearSlider->minValue(), -c.limit);
        EXPECT_EQ(view().yearSlider->doubleValue(), c.shown);
        window->makeFirstResponder(nullptr);
        EXPECT_EQ(formatter->yearScale(), 0);
    }
    // The slider and stepper work in the chosen scale.
    edit(2, HSDateTime::withYears(65000000));
    view().yearSlider->setDoubleValue(70);
    view().yearSlider->sendAction();
    EXPECT_EQ(editorText(), editing(HSDateTime::withYears(70000000)));
    view().yearStepper->setDoubleValue(0);
    view().yearStepper->sendAction();
    EXPECT_EQ(editorText(), editing(HSDateTime::withYears(69000000)));
}

TEST_F(HSDateTimePickerTest, WeeklyAndDailyViews) {
    edit(3, HSDateTime::withWeeksDay(5, 3));
    EXPECT_EQ(view().weekSlider->doubleValue(), 5);
    EXPECT_TRUE(on(*view().dayCheckBox));
    EXPECT_EQ(view().daySlider->doubleValue(), 3);
    view().weekStepper->setDoubleValue(2);
    view().weekStepper->sendAction();
    EXPECT_EQ(editorText(), editing(HSDateTime::withWeeksDay(6, 3)));
    view().dayCheckBox->performClick();
    EXPECT_EQ(editorText(), editing(HSDateTime::withWeeksDay(6, 0)));
    EXPECT_FALSE(on(*view().dayCheckBox));
    window->makeFirstResponder(nullptr);

    edit(4, HSDateTime::withDays(12));
    EXPECT_EQ(view().dayCountSlider->doubleValue(), 12);
    view().dayStepper->setDoubleValue(0);
    view().dayStepper->sendAction();
    EXPECT_EQ(editorText(), editing(HSDateTime::withDays(11)));
}

TEST_F(HSDateTimePickerTest, EndTimeBoxTitlesAndPeriods) {
    delegate.endTime = true;
    const struct {
        HSDateTime value;
        std::string title;
        bool enabled, checked;
        HSDateTime applied;
    } cases[] = {
        {HSDateTime::withYears(2012), "Include 2012 year in the period", true, false, HSDateTime::withYears(2012)},
        {HSDateTime::withYearsMonthDay(2012, 12, 0), "Include December in the period", true, true,
         HSDateTime::withYearsMonthDay(2013, 1, 0)},
        {HSDateTime::withYearsMonthDay(2012, 12, 31), "Include the day in the period", true, true,
         HSDateTime::withYearsMonthDay(2013, 1, 1)},
        {HSDateTime::withYearsMonthDayHoursMinutesSeconds(2012, 12, 31, 10, 0, 0),
         "(end time definitions is not applicable)", false, false,
         HSDateTime::withYearsMonthDayHoursMinutesSeconds(2012, 12, 31, 10, 0, 0)},
        {HSDateTime::withWeeksDay(5, 0), "Include 5 week in the period", true, true, HSDateTime::withWeeksDay(6, 0)},
        {HSDateTime::withWeeksDay(5, 7), "Include Sunday in the period", true, true, HSDateTime::withWeeksDay(6, 1)},
        {HSDateTime::withWeeksDay(5, 1), "Include Monday in the period", true, true, HSDateTime::withWeeksDay(5, 2)},
        {HSDateTime::withDays(9), "Include 9 day in the period", true, true, HSDateTime::withDays(10)},
    };
    for (const auto& c : cases) {
        int32_t type = c.value.isWeeks() ? 3 : c.value.isDays() ? 4 : 0;
        edit(type, c.value);
        const Button& box = *picker().endTimeView().checkBox;
        EXPECT_EQ(box.cell().title(), c.title);
        EXPECT_EQ(box.isEnabled(), c.enabled) << c.title;
        EXPECT_EQ(on(box), c.checked) << c.title;
        EXPECT_EQ(picker().applyEndTimeOptionToDate(c.value), c.applied) << c.title;
        window->makeFirstResponder(nullptr);
    }
    // The box remembers its state for each kind of period.
    edit(0, HSDateTime::withYearsMonthDay(2012, 12, 31));
    picker().endTimeView().checkBox->performClick();
    EXPECT_EQ(picker().applyEndTimeOptionToDate(HSDateTime::withYearsMonthDay(2012, 12, 31)),
              HSDateTime::withYearsMonthDay(2012, 12, 31));
    window->makeFirstResponder(nullptr);
    edit(4, HSDateTime::withDays(9));
    EXPECT_FALSE(on(*picker().endTimeView().checkBox));
    picker().endTimeView().checkBox->performClick();
    EXPECT_TRUE(on(*picker().endTimeView().checkBox));
}

} // namespace
