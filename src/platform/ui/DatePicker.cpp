/*
 * Shows and edits one date and time, as a row of text fields or as a month calendar. Day clicks,
 * stepper clicks, arrow keys and digits build a changed copy of m_value and hand it to change(),
 * which clamps it, stores it and sends the action; the owner's setters go through setDateValue(),
 * which clamps but sends nothing. m_displayed holds the month the calendar shows: it follows each
 * value set, while the month arrows move it alone. Hit testing and drawing share the same
 * rectangle methods, with y growing upward.
 */
#include "platform/ui/DatePicker.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace platform {

namespace {

// Both hit rectangles and drawing use these sizes; headerHeight is also the width of the square
// month arrows.
constexpr double headerHeight = 20;
constexpr double weekdayHeight = 16;
constexpr double stepperWidth = 15;
constexpr double fieldPadding = 4;

// Tuples compare from left to right, so the order year to second makes < and > chronological.
auto ordered(const DateComponents& c) {
    return std::tuple(c.year, c.month, c.day, c.hour, c.minute, c.second);
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t datePickerDaysFromCivil(int64_t y, int m, int d) {
    // Counts years from March, so January and February belong to the year before and a leap day
    // comes last. 1970-01-01 becomes year 1969 with month index 10.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to round down; yoe then
    // stays within 0 to 399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// 0 for Monday .. 6 for Sunday.
int weekdayIndex(int64_t year, int month, int day) {
    int64_t days = datePickerDaysFromCivil(year, month, day);
    // Day 0 was a Thursday, which gives 3. The second % 7 keeps dates before 1970 in range: day -4
    // gives -1, then 6, a Sunday.
    return int(((days + 3) % 7 + 7) % 7);
}

// Brings a value back into low..high, both ends included, from either side: with 1..12, 13 gives 1
// and 0 gives 12.
int wrap(int value, int low, int high) {
    int span = high - low + 1;
    return low + ((value - low) % span + span) % span;
}

int64_t componentOf(const DateComponents& c, DatePicker::Field field) {
    switch (field) {
    case DatePicker::Year:
        return c.year;
    case DatePicker::Month:
        return c.month;
    case DatePicker::Day:
        return c.day;
    case DatePicker::Hour:
        return c.hour;
    case DatePicker::Minute:
        return c.minute;
    case DatePicker::Second:
        return c.second;
    }
    return 0;
}

// Stores the value without checking it against the field's range; clamped() does that later, once
// all parts are known.
void setComponent(DateComponents& c, DatePicker::Field field, int64_t value) {
    // Limits the value before narrowing to int, so that a huge number cannot turn into a plausible
    // month or minute. The year is stored at full width.
    auto small = int(std::clamp<int64_t>(value, -1000, 1000));
    switch (field) {
    case DatePicker::Year:
        c.year = value;
        break;
    case DatePicker::Month:
        c.month = small;
        break;
    case DatePicker::Day:
        c.day = small;
        break;
    case DatePicker::Hour:
        c.hour = small;
        break;
    case DatePicker::Minute:
        c.minute = small;
        break;
    case DatePicker::Second:
        c.second = small;
        break;
    }
}

size_t digitsOf(DatePicker::Field field) {
    return field == DatePicker::Year ? 4 : 2;
}

std::string fieldText(const DateComponents& c, DatePicker::Field field) {
    char text[32];
    // The * takes the minimum width from the argument before the value, so month 5 becomes "05"
    // and year 33 "0033".
    std::snprintf(text, sizeof text, "%0*lld", int(digitsOf(field)), static_cast<long long>(componentOf(c, field)));
    return text;
}

// The separator drawn after a field.
const char* separatorAfter(DatePicker::Field field, bool last) {
    if (last)
        return "";
    switch (field) {
    case DatePicker::Year:
    case DatePicker::Month:
        return "-";
    case DatePicker::Day:
        return " ";
    default:
        return ":";
    }
}

} // namespace

DatePicker::DatePicker(Rect frame) : Control(frame) {
    m_displayed = m_value;
}

// Centuries are leap years only when divisible by 400: February has 29 days in 2000 but 28 in
// 1900. A month outside 1..12 is clamped so that the table index stays valid.
int DatePicker::daysInMonth(int64_t year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[std::clamp(month, 1, 12) - 1];
}

void DatePicker::setDatePickerStyle(Style style) {
    m_style = style;
    setNeedsDisplay(true);
}

void DatePicker::setDatePickerElements(uint32_t elements) {
    m_elements = elements;
    if (std::find(fields().begin(), fields().end(), m_selected) == fields().end())
        m_selected = fields().front();
    setNeedsDisplay(true);
}

// The month is settled before the day, because the day's limit depends on it: 2011-02-31 becomes
// 2011-02-28.
DateComponents DatePicker::clamped(DateComponents value) const {
    value.month = std::clamp(value.month, 1, 12);
    value.day = std::clamp(value.day, 1, daysInMonth(value.year, value.month));
    value.hour = std::clamp(value.hour, 0, 23);
    value.minute = std::clamp(value.minute, 0, 59);
    value.second = std::clamp(value.second, 0, 59);
    // A value out of bounds is replaced whole, time included, not field by field. The minimum is
    // tested first, so it wins if the two bounds cross.
    if (ordered(value) < ordered(m_min))
        return m_min;
    if (ordered(value) > ordered(m_max))
        return m_max;
    return value;
}

// For the owner's code: unlike change(), it sends no action. It also turns the calendar to the
// month of the new value.
void DatePicker::setDateValue(const DateComponents& value) {
    m_value = clamped(value);
    m_displayed = m_value;
    setNeedsDisplay(true);
}

void DatePicker::setMinDate(const DateComponents& value) {
    m_min = value;
    // Setting the value again pulls it inside the new bound.
    setDateValue(m_value);
}

void DatePicker::setMaxDate(const DateComponents& value) {
    m_max = value;
    setDateValue(m_value);
}

void DatePicker::change(DateComponents value, bool always) {
    value = clamped(value);
    m_displayed = value;
    // Redraws even when the value stays the same, since the calendar may have been showing another
    // month.
    setNeedsDisplay(true);
    if (value == m_value && !always)
        return;
    // Stored before the action goes out, so a handler that reads dateValue() gets the new value.
    m_value = value;
    sendAction();
}

std::vector<DatePicker::Field> DatePicker::fields() const {
    std::vector<Field> list;
    if (m_elements & YearMonthDay)
        list.insert(list.end(), {Year, Month, Day});
    // The bits of HourMinute are part of HourMinuteSecond, so the whole mask is compared: 0x000c
    // gives hour and minute, 0x000e passes both tests and adds the second.
    if ((m_elements & HourMinute) == HourMinute)
        list.insert(list.end(), {Hour, Minute});
    if ((m_elements & HourMinuteSecond) == HourMinuteSecond)
        list.push_back(Second);
    // The list is never empty, so callers may take its front.
    if (list.empty())
        list.push_back(Year);
    return list;
}

void DatePicker::selectField(Field field) {
    auto list = fields();
    if (std::find(list.begin(), list.end(), field) == list.end())
        return;
    m_selected = field;
    // Digits typed into the field left behind must not run on into this one.
    m_typed.clear();
    setNeedsDisplay(true);
}

// Adds up the widths of the fields and separators before this one. Each field is measured as a row
// of zeros, so positions do not shift as the value changes. A field not in the list gets the x
// after the last one.
double DatePicker::fieldX(Field field) const {
    double x = bounds().minX() + fieldPadding;
    auto list = fields();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == field)
            return x;
        x += controlLook::labelWidth(std::string(digitsOf(list[i]), '0'), font()) +
             controlLook::labelWidth(separatorAfter(list[i], i + 1 == list.size()), font());
    }
    return x;
}

Rect DatePicker::rectOfField(Field field) const {
    Rect b = bounds();
    double width = controlLook::labelWidth(std::string(digitsOf(field), '0'), font());
    return {fieldX(field), b.minY() + 2, width, b.height() - 4};
}

Rect DatePicker::stepperRect() const {
    Rect b = bounds();
    return {b.maxX() - stepperWidth, b.minY(), stepperWidth, b.height()};
}

Rect DatePicker::previousMonthRect() const {
    Rect b = bounds();
    return {b.minX(), b.maxY() - headerHeight, headerHeight, headerHeight};
}

Rect DatePicker::nextMonthRect() const {
    Rect b = bounds();
    return {b.maxX() - headerHeight, b.maxY() - headerHeight, headerHeight, headerHeight};
}

// Lays days out in seven columns from Monday and six rows from the top. January 2011 starts on a
// Saturday, index 5, so day 31 has index 35: row 5, column 0. The highest possible index is 6 + 30
// = 36, still in row 5, so six rows are enough.
Rect DatePicker::rectOfDay(int day) const {
    Rect b = bounds();
    double width = b.width() / 7, height = (b.height() - headerHeight - weekdayHeight) / 6;
    int index = weekdayIndex(m_displayed.year, m_displayed.month, 1) + day - 1;
    int row = index / 7, column = index % 7;
    double top = b.maxY() - headerHeight - weekdayHeight;
    return {b.minX() + column * width, top - (row + 1) * height, width, height};
}

// Only the chosen field is stepped, but change() may still clamp the result: a month up from
// January 31, 2001 asks for February 31 and gets February 28. December steps to January of the
// same year.
void DatePicker::stepField(Field field, int delta) {
    DateComponents value = m_value;
    int current = int(componentOf(value, field));
    switch (field) {
    case Year:
        value.year += delta;
        break;
    case Month:
        value.month = wrap(current + delta, 1, 12);
        break;
    case Day:
        value.day = wrap(current + delta, 1, daysInMonth(value.year, value.month));
        break;
    case Hour:
        value.hour = wrap(current + delta, 0, 23);
        break;
    case Minute:
    case Second:
        setComponent(value, field, wrap(current + delta, 0, 59));
        break;
    }
    change(value);
}

bool DatePicker::becomeFirstResponder() {
    // Focus starts a fresh entry, so the first digit typed replaces the field instead of extending
    // an old one.
    m_typed.clear();
    setNeedsDisplay(true);
    return true;
}

void DatePicker::mouseDown(const Event& event) {
    if (!isEnabled())
        return;
    if (window())
        window()->makeFirstResponder(this);
    Point p = convertPointFromView(event.locationInWindow(), nullptr);
    if (m_style == Style::TextFieldAndStepper) {
        if (stepperRect().contains(p)) {
            // The upper half of the stepper adds one and the lower half takes one away.
            stepField(m_selected, p.y >= bounds().midY() ? 1 : -1);
            return;
        }
        // The fields run from left to right, so the last one starting at or before the click stays
        // selected. A click on a separator selects the field before it, and one left of the first
        // field changes nothing.
        for (Field field : fields())
            if (p.x >= fieldX(field))
                selectField(field);
        return;
    }
    // Turns the page without touching m_value or sending the action. From December, 13 adds a year
    // and wraps to 1; from January, 0 takes a year away and wraps to 12.
    auto moveMonth = [&](int delta) {
        int month = m_displayed.month + delta;
        m_displayed.year += month > 12 ? 1 : month < 1 ? -1 : 0;
        m_displayed.month = wrap(month, 1, 12);
        setNeedsDisplay(true);
    };
    if (previousMonthRect().contains(p))
        return moveMonth(-1);
    if (nextMonthRect().contains(p))
        return moveMonth(1);
    int days = daysInMonth(m_displayed.year, m_displayed.month);
    for (int day = 1; day <= days; ++day) {
        if (rectOfDay(day).contains(p)) {
            // Starts from m_value so that the time of day survives the click.
            DateComponents value = m_value;
            value.year = m_displayed.year;
            value.month = m_displayed.month;
            value.day = day;
            // A click on the day already picked picks it again.
            change(value, true);
            return;
        }
    }
}

void DatePicker::keyDown(const Event& event) {
    auto list = fields();
    auto at = std::find(list.begin(), list.end(), m_selected) - list.begin();
    switch (event.keyCode()) {
    // The arrow keys step and select in the calendar style too, although no field is highlighted
    // there.
    case keycode::UpArrow:
        return stepField(m_selected, 1);
    case keycode::DownArrow:
        return stepField(m_selected, -1);
    case keycode::LeftArrow:
        if (at > 0)
            selectField(list[size_t(at - 1)]);
        return;
    case keycode::RightArrow:
        if (size_t(at + 1) < list.size())
            selectField(list[size_t(at + 1)]);
        return;
    case keycode::Tab:
        if (!(event.modifierFlags() & ShiftKeyMask) && size_t(at + 1) < list.size())
            return selectField(list[size_t(at + 1)]);
        if ((event.modifierFlags() & ShiftKeyMask) && at > 0)
            return selectField(list[size_t(at - 1)]);
        // Tab on the last field, or Shift-Tab on the first, is left to Control::keyDown() below.
        break;
    default:
        break;
    }
    const std::string& characters = event.characters();
    if (characters.size() == 1 && characters[0] >= '0' && characters[0] <= '9' &&
        m_style == Style::TextFieldAndStepper) {
        // A full field starts over, so the last field never takes more digits than it shows.
        if (m_typed.size() >= digitsOf(m_selected))
            m_typed.clear();
        m_typed += characters;
        // Each digit takes effect at once: typing 2011 into the year tries 2, 20, 201 and 2011,
        // each clamped by change(). m_typed keeps the raw digits, so a month typed as "0" shows 01
        // but a following 5 still makes "05".
        DateComponents value = m_value;
        setComponent(value, m_selected, std::stoll(m_typed));
        change(value);
        // A full field moves on to the next, where selectField() clears m_typed. On the last field
        // the digits stay until the next one starts over.
        if (m_typed.size() >= digitsOf(m_selected) && size_t(at + 1) < list.size())
            selectField(list[size_t(at + 1)]);
        return;
    }
    Control::keyDown(event);
}

void DatePicker::drawRect(const Rect&) {
    if (m_style == Style::TextFieldAndStepper)
        drawText();
    else
        drawCalendar();
}

void DatePicker::drawText() {
    bool enabled = isEnabled();
    bool focused = window() && window()->firstResponder() == this;
    Rect b = bounds();
    controlLook::drawBezel({b.minX(), b.minY(), b.width() - stepperWidth - 2, b.height()},
                           systemColor::controlBackground(), controlLook::border(enabled), 3);
    auto list = fields();
    for (size_t i = 0; i < list.size(); ++i) {
        Rect rect = rectOfField(list[i]);
        // The highlight needs focus, since only then do keys reach the field.
        bool selected = focused && list[i] == m_selected;
        if (selected) {
            controlLook::accent().setFill();
            BezierPath::fillRect(rect);
        }
        // Draws the stored value and not m_typed, so a half-typed year 20 appears as "0020".
        controlLook::drawLabel(fieldText(m_value, list[i]), rect, font(),
                               selected ? Color::whiteColor() : controlLook::text(enabled), TextAlignment::Left);
        const char* separator = separatorAfter(list[i], i + 1 == list.size());
        controlLook::drawLabel(separator,
                               {rect.maxX(), rect.minY(), controlLook::labelWidth(separator, font()), rect.height()},
                               font(), controlLook::text(enabled), TextAlignment::Left);
    }
    Rect stepper = stepperRect();
    controlLook::drawBezel(stepper, controlLook::face(false, enabled), controlLook::border(enabled), 3);
    controlLook::text(enabled).setFill();
    double cx = stepper.midX(), cy = stepper.midY();
    BezierPath up;
    up.moveTo({cx - 3, cy + 3});
    up.lineTo({cx + 3, cy + 3});
    up.lineTo({cx, cy + 7});
    up.closePath();
    up.fill();
    BezierPath down;
    down.moveTo({cx - 3, cy - 3});
    down.lineTo({cx + 3, cy - 3});
    down.lineTo({cx, cy - 7});
    down.closePath();
    down.fill();
}

void DatePicker::drawCalendar() {
    bool enabled = isEnabled();
    Rect b = bounds();
    controlLook::drawBezel(b, systemColor::controlBackground(), controlLook::border(enabled), 3);
    const Locale& locale = Locale::current();
    // The index is valid because m_displayed.month comes from clamped() or wrap() and so stays
    // within 1..12.
    std::string title = locale.monthNames()[size_t(m_displayed.month - 1)] + " " + std::to_string(m_displayed.year);
    Rect header{b.minX(), b.maxY() - headerHeight, b.width(), headerHeight};
    controlLook::drawLabel(title, header, font(), controlLook::text(enabled));
    controlLook::drawLabel("\u25C0", previousMonthRect(), font(), controlLook::text(enabled));
    controlLook::drawLabel("\u25B6", nextMonthRect(), font(), controlLook::text(enabled));
    double width = b.width() / 7;
    for (int column = 0; column < 7; ++column) {
        // Weeks start on Monday; the names start on Sunday.
        std::string name = locale.shortWeekdayNames()[size_t((column + 1) % 7)];
        controlLook::drawLabel(name, {b.minX() + column * width, header.minY() - weekdayHeight, width, weekdayHeight},
                               font(), systemColor::secondaryLabel());
    }
    int days = daysInMonth(m_displayed.year, m_displayed.month);
    // The same day number in another month must not be marked while the user pages through the
    // calendar.
    bool shown = m_displayed.year == m_value.year && m_displayed.month == m_value.month;
    for (int day = 1; day <= days; ++day) {
        Rect rect = rectOfDay(day);
        bool selected = shown && day == m_value.day;
        if (selected) {
            controlLook::accent().setFill();
            // The shorter side sets the diameter, so the mark stays a circle inside the cell
            // whatever the cell's shape.
            double side = std::min(rect.width(), rect.height()) - 2;
            BezierPath::withOval({rect.midX() - side / 2, rect.midY() - side / 2, side, side}).fill();
        }
        controlLook::drawLabel(std::to_string(day), rect, font(),
                               selected ? Color::whiteColor() : controlLook::text(enabled));
    }
}

} // namespace platform
