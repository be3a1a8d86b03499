#pragma once

#include "platform/ui/Control.h"

#include <array>
#include <cstdint>

namespace platform {

// A civil date and time as a date picker shows it (no time zone: the picker's calendar is the owner's).
struct DateComponents {
    int64_t year = 2001;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

// Picks a date and time: as text fields with a stepper ("2011-01-31 14:05:00"; the arrow keys and the
// stepper change the selected field, digits type into it, Left, Right and Tab move between fields), or
// graphically as a month calendar with arrows to the neighbouring months (a click on a day picks it).
// Changes clamp the day to its month and the value to the minimum and maximum, and send the action.
class DatePicker : public Control {
public:
    enum class Style { TextFieldAndStepper, ClockAndCalendar };
    enum Elements : uint32_t { HourMinute = 0x000c, HourMinuteSecond = 0x000e, YearMonthDay = 0x00e0 };
    enum Field { Year, Month, Day, Hour, Minute, Second };

    explicit DatePicker(Rect frame = {});

    Style datePickerStyle() const { return m_style; }
    void setDatePickerStyle(Style style);
    uint32_t datePickerElements() const { return m_elements; }
    void setDatePickerElements(uint32_t elements);
    bool showsTime() const { return (m_elements & HourMinute) == HourMinute; }

    const DateComponents& dateValue() const { return m_value; }
    void setDateValue(const DateComponents& value);
    const DateComponents& minDate() const { return m_min; }
    void setMinDate(const DateComponents& value);
    const DateComponents& maxDate() const { return m_max; }
    void setMaxDate(const DateComponents& value);

    // Text style: the fields shown, the selected one and where each is drawn.
    std::vector<Field> fields() const;
    Field selectedField() const { return m_selected; }
    void selectField(Field field);
    Rect rectOfField(Field field) const;
    Rect stepperRect() const;
    // Graphical style: the month shown, where a day of it is drawn, and the arrows.
    const DateComponents& displayedMonth() const { return m_displayed; }
    Rect rectOfDay(int day) const;
    Rect previousMonthRect() const;
    Rect nextMonthRect() const;

    // Adds to one field, carrying into none: months and days wrap within their ranges, years do not.
    void stepField(Field field, int delta);

    bool acceptsFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    void drawRect(const Rect& dirtyRect) override;

    static int daysInMonth(int64_t year, int month);

private:
    // Clamps, shows and stores the value, sending the action when it changed (or `always`).
    void change(DateComponents value, bool always = false);
    DateComponents clamped(DateComponents value) const;
    double fieldX(Field field) const;
    void drawText();
    void drawCalendar();

    Style m_style = Style::TextFieldAndStepper;
    uint32_t m_elements = YearMonthDay | HourMinuteSecond;
    DateComponents m_value;
    DateComponents m_min{1, 1, 1, 0, 0, 0};
    DateComponents m_max{9999, 12, 31, 23, 59, 59};
    DateComponents m_displayed;
    Field m_selected = Year;
    std::string m_typed;
};

} // namespace platform
