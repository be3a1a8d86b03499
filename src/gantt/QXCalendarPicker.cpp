/*
 * Keeps a month grid of 49 cells, a header row above six weeks of days, and fills it by comparing
 * a work calendar with a default one. A new date, calendar or observed change ends in updateUI,
 * which rewrites the cells' dates, titles and colours; drawRect paints what the cells then hold. A
 * click goes from point to cell to tag, sets the cells' selected flags, and calendarAction turns
 * those flags into the list given to setSelection. Flags and list describe one state twice, so
 * outside code should change the selection through setSelection.
 */
#include "gantt/QXCalendarPicker.h"

#include "gantt/QXGanttText.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/SystemColors.h"
#include "project/QXCalendarNode.h"
#include "project/QXWeekDayNode.h"
#include "project/QXWorkingTimeNode.h"

#include <algorithm>
#include <cctype>

using platform::Point;
using platform::Rect;

namespace {

// Both years are inclusive, and only goToMonth checks them; setCurrentDate and goToday accept a
// date outside the range.
constexpr int64_t FirstYear = 1984, LastYear = 2049;
constexpr int64_t PickerSecondsPerDay = 86400;

// Compares by content and in order, so two separate day objects with equal intervals count as the
// same. A null day counts as a day without working times: null against an empty list is true, null
// against one interval is false.
bool sameWorkingTimes(const std::shared_ptr<QXWeekDayNode>& a, const std::shared_ptr<QXWeekDayNode>& b) {
    if (a == b)
        return true;
    const auto& ta = a ? a->workingTimes() : std::vector<std::shared_ptr<QXWorkingTimeNode>>{};
    const auto& tb = b ? b->workingTimes() : std::vector<std::shared_ptr<QXWorkingTimeNode>>{};
    if (ta.size() != tb.size())
        return false;
    for (size_t i = 0; i < ta.size(); ++i)
        if (!ta[i]->isEqual(*tb[i]))
            return false;
    return true;
}

// Drops the time of day, so that two moments of one day get equal baseSeconds and can be compared
// by them.
HSDateTime dayOf(const HSDateTime& date) {
    return HSDateTime::withYearsMonthDay(date.year(), date.month(), date.day());
}

// Cuts the result back to its day. When the moved date can't be made, the given date comes back
// unchanged, so callers need no check.
HSDateTime addDays(const HSDateTime& date, int64_t days) {
    auto moved = HSDateTime::dateTimeWithBaseSeconds(date.baseSeconds() + days * PickerSecondsPerDay);
    return moved ? dayOf(*moved) : date;
}

// Grid weekdays count from 0 while weekdayName is asked with 1 more. The first two bytes are put
// in capitals, so "Monday" would become "MO".
std::string headerTitle(int64_t weekday) {
    std::string name = HSDateTime::weekdayName(weekday + 1).substr(0, 2);
    for (auto& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

QXCalendarPicker::QXCalendarPicker(Rect frame) : View(frame) {
    buildGrid();
}

// Unregistering passes the plain this pointer, which still works here; shared_from_this would
// throw during destruction.
QXCalendarPicker::~QXCalendarPicker() {
    observe(m_workCalendar, false);
    observe(m_observedBase, false);
    observe(m_defaultCalendar, false);
}

void QXCalendarPicker::buildGrid() {
    if (!m_cells.empty())
        return;
    for (int64_t row = 0; row < 7; ++row)
        for (int64_t column = 0; column < 7; ++column) {
            Cell cell;
            // Day tags run 10 to 16 in the first week and 60 to 66 in the last, so a tag above 6
            // means a day and tag % 10 gives its column. Tags are not indexes: tag 10 sits at
            // index 7.
            cell.tag = row == 0 ? column : 10 * row + column;
            cell.title = row == 0 ? headerTitle(column) : "00";
            cell.text = row == 0 ? Cell::Text::Header : Cell::Text::Normal;
            m_cells.push_back(cell);
        }
}

// Adding needs the picker to be owned by a shared_ptr already, so a calendar can't be set on one
// built on the stack or from within the constructor. A null calendar is ignored, which lets the
// setters pass old and new values unchecked.
void QXCalendarPicker::observe(const std::shared_ptr<QXCalendarNode>& calendar, bool on) {
    if (!calendar)
        return;
    if (!on) {
        calendar->removeObserver(this);
        return;
    }
    auto self = std::static_pointer_cast<QXCalendarPicker>(shared_from_this());
    // This pointer shares ownership with self but points at the HSObserver part of the object.
    calendar->addObserver(std::shared_ptr<HSObserver>(self, static_cast<HSObserver*>(this)));
}

// With either calendar unset there is nothing to compare, so the weekday counts as default and
// gets no marker.
bool QXCalendarPicker::isDefaultWeekDay(int64_t weekday) const {
    if (!m_defaultCalendar || !m_workCalendar)
        return true;
    return sameWorkingTimes(m_defaultCalendar->defaultDay(int32_t(weekday)),
                            m_workCalendar->defaultDay(int32_t(weekday)));
}

bool QXCalendarPicker::isDefaultDay(const HSDateTime& date) const {
    if (!m_defaultCalendar || !m_workCalendar)
        return true;
    return sameWorkingTimes(m_defaultCalendar->day(date, false), m_workCalendar->day(date, false));
}

HSDateTime QXCalendarPicker::currentDate() {
    if (!m_currentDate)
        m_currentDate = dayOf(HSDateTime::currentDate());
    return *m_currentDate;
}

void QXCalendarPicker::setCurrentDate(const HSDateTime& date) {
    m_currentDate = dayOf(date);
    // Zero marks the cached month, year and day as stale. They must be cleared before updateUI,
    // which reads them back through currentMonth and would otherwise show the former month.
    m_currentMonth = m_currentYear = m_currentDay = 0;
    updateUI();
}

// Fills all three cached values at once from the current date; currentYear and currentDay call it
// first for that effect.
int64_t QXCalendarPicker::currentMonth() {
    if (m_currentMonth == 0) {
        const HSDateTime date = currentDate();
        m_currentYear = date.year();
        m_currentMonth = date.month();
        m_currentDay = date.day();
    }
    return m_currentMonth;
}

int64_t QXCalendarPicker::currentYear() {
    currentMonth();
    return m_currentYear;
}

int64_t QXCalendarPicker::currentDay() {
    currentMonth();
    return m_currentDay;
}

void QXCalendarPicker::clean() {
    for (auto& cell : m_cells)
        cell.selected = false;
    setSelection({});
}

void QXCalendarPicker::setDefaultCalendar(const std::shared_ptr<QXCalendarNode>& calendar) {
    if (calendar == m_defaultCalendar)
        return;
    observe(m_defaultCalendar, false);
    m_defaultCalendar = calendar;
    observe(m_defaultCalendar, true);
    clean();
    updateUI();
}

// The base calendar is observed too, so that a change made there also refreshes the grid. It is
// kept in m_observedBase so that the same object is unregistered later, even if the calendar has
// been given another base by then.
void QXCalendarPicker::setWorkCalendar(const std::shared_ptr<QXCalendarNode>& calendar) {
    if (calendar == m_workCalendar)
        return;
    observe(m_workCalendar, false);
    observe(m_observedBase, false);
    m_workCalendar = calendar;
    m_observedBase = calendar ? calendar->baseCalendar() : nullptr;
    observe(m_workCalendar, true);
    observe(m_observedBase, true);
    clean();
    updateUI();
}

void QXCalendarPicker::goToday() {
    setCurrentDate(HSDateTime::currentDate());
    clean();
    updateUI();
}

// Checks the year alone, as the callers pass a month from 1 to 12. Stepping on from December 2049
// asks for month 1 of 2050, which beeps and returns false before any state changes. A successful
// move also clears the selection.
bool QXCalendarPicker::goToMonth(int64_t year, int64_t month) {
    if (year < FirstYear || year > LastYear) {
        platform::Application::shared().beep();
        return false;
    }
    setCurrentDate(HSDateTime::withYearsMonthDay(year, month, 1));
    clean();
    return true;
}

bool QXCalendarPicker::goToNextMonth() {
    const int64_t month = currentMonth(), year = currentYear();
    return month == 12 ? goToMonth(year + 1, 1) : goToMonth(year, month + 1);
}

bool QXCalendarPicker::goToPreviousMonth() {
    const int64_t month = currentMonth(), year = currentYear();
    return month == 1 ? goToMonth(year - 1, 12) : goToMonth(year, month - 1);
}

bool QXCalendarPicker::goToNextYear() {
    return goToMonth(currentYear() + 1, currentMonth());
}

bool QXCalendarPicker::goToPreviousYear() {
    return goToMonth(currentYear() - 1, currentMonth());
}

// Without a work calendar it returns at once, so the cells keep their "00" titles and have no
// dates. It leaves the selected flags alone; those belong to setSelection and the click methods.
void QXCalendarPicker::updateUI() {
    if (!m_workCalendar)
        return;
    const int64_t month = currentMonth(), year = currentYear();
    m_dateTitle = platform::format("%s %lld", HSDateTime::monthName(month).c_str(), static_cast<long long>(year));
    const HSDateTime first = HSDateTime::withYearsMonthDay(year, month, 1);
    // Goes back to the Monday on or before the 1st. If the 1st is a Thursday, index 3, the grid
    // starts three days earlier and the 1st lands in the cell with tag 13.
    HSDateTime day = addDays(first, -first.weekdayType());
    const HSDateTime today = dayOf(HSDateTime::currentDate());
    // Relies on the cells being stored row by row: the headers leave the loop body early, and each
    // day cell then moves the date on by one.
    for (auto& cell : m_cells) {
        if (cell.tag <= 6) {
            cell.marker = isDefaultWeekDay(cell.tag) ? std::nullopt : std::optional(m_exceptionColor);
            continue;
        }
        cell.background.reset();
        cell.marker.reset();
        cell.date = day;
        cell.title = platform::format("%02lld", static_cast<long long>(day.day()));
        if (!m_workCalendar->isWorkingDay(day))
            cell.background = m_noWorkColor;
        cell.text = day.month() == month ? Cell::Text::Normal : Cell::Text::Other;
        // A date is marked for either of two reasons: its weekday's pattern differs from the
        // default calendar's, or that very date does.
        if (!isDefaultWeekDay(day.weekdayType()) || !isDefaultDay(day))
            cell.marker = m_exceptionColor;
        // Set after the month test so that today wins over the dimmed look of a neighbouring
        // month.
        if (day.baseSeconds() == today.baseSeconds())
            cell.text = Cell::Text::Today;
        day = addDays(day, 1);
    }
    setNeedsDisplay(true);
}

// During the first delegate call selection() still returns the old list, during the second the new
// one. The cells' selected flags follow only after both calls, so a delegate should read the list
// and not the cells.
void QXCalendarPicker::setSelection(const std::vector<Item>& selection) {
    if (m_delegate)
        m_delegate->calendarPickerSelectionWillChange(*this);
    m_selection = selection;
    if (m_delegate)
        m_delegate->calendarPickerSelectionDidChange(*this);
    // The dates must be in the cells before the flags are worked out, since each flag compares its
    // cell's date. A selected date outside the shown six weeks stays in the list but lights no
    // cell.
    updateUI();
    // The grid shows the selection: each weekday's header and each date's day shown, whatever its time of day.
    for (auto& cell : m_cells)
        cell.selected = std::any_of(selection.begin(), selection.end(), [&](const Item& item) {
            if (const auto* weekday = std::get_if<int64_t>(&item))
                return cell.tag <= 6 && cell.tag == *weekday;
            const auto& date = std::get<HSDateTime>(item);
            return cell.tag > 6 && cell.date && cell.date->baseSeconds() == dayOf(date).baseSeconds();
        });
}

std::vector<HSDateTime> QXCalendarPicker::datesOf(const std::vector<Item>& items) {
    std::vector<HSDateTime> dates;
    for (const auto& item : items)
        if (auto* date = std::get_if<HSDateTime>(&item))
            dates.push_back(*date);
    return dates;
}

std::vector<int64_t> QXCalendarPicker::weekdaysOf(const std::vector<Item>& items) {
    std::vector<int64_t> weekdays;
    for (const auto& item : items)
        if (auto* weekday = std::get_if<int64_t>(&item))
            weekdays.push_back(*weekday);
    return weekdays;
}

const QXCalendarPicker::Cell* QXCalendarPicker::cellWithTag(int64_t tag) const {
    auto found = std::find_if(m_cells.begin(), m_cells.end(), [tag](const Cell& c) { return c.tag == tag; });
    return found == m_cells.end() ? nullptr : &*found;
}

// A plain click leaves just this cell selected, even if it was selected before. An extending click
// toggles it and keeps the others.
void QXCalendarPicker::clickCellWithTag(int64_t tag, bool extend) {
    for (auto& cell : m_cells) {
        if (cell.tag == tag)
            cell.selected = extend ? !cell.selected : true;
        else if (!extend)
            cell.selected = false;
    }
    calendarAction();
}

// Because columns are filled in after every click, a day toggled off under a selected header
// becomes selected again.
void QXCalendarPicker::calendarAction() {
    // A selected weekday selects its whole column.
    for (const auto& header : m_cells)
        if (header.tag <= 6 && header.selected)
            for (auto& cell : m_cells)
                if (cell.tag > 6 && cell.tag % 10 == header.tag)
                    cell.selected = true;
    // Headers come first in the cells, so weekday items precede dates. A click on Monday gives
    // index 0 followed by the six Mondays shown.
    std::vector<Item> selection;
    for (const auto& cell : m_cells) {
        if (!cell.selected)
            continue;
        if (cell.tag > 6 && cell.date)
            selection.emplace_back(*cell.date);
        else if (cell.tag <= 6)
            selection.emplace_back(cell.tag);
    }
    setSelection(selection);
    if (m_action)
        m_action(*this);
}

// Takes an index into m_cells, not a tag. Index 8 is row 1, column 1, giving x 20 and y 22 + 19 =
// 41.
Rect QXCalendarPicker::frameOfCell(size_t index) const {
    const double row = double(index / 7), column = double(index % 7);
    return {column * (CellWidth + Spacing), TitleHeight + row * (CellHeight + Spacing), CellWidth, CellHeight};
}

// The one-point gaps between cells and the title strip belong to no cell, so clicks there do
// nothing.
const QXCalendarPicker::Cell* QXCalendarPicker::cellAtPoint(Point point) const {
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (frameOfCell(i).contains(point))
            return &m_cells[i];
    return nullptr;
}

void QXCalendarPicker::mouseDown(const platform::Event& event) {
    const Cell* cell = cellAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
    if (!cell)
        return;
    const bool extend = event.modifierFlags() & (platform::ShiftKeyMask | platform::CommandKeyMask);
    clickCellWithTag(cell->tag, extend);
}

// Drawn on the window's background in the look's colours; a day's text keeps its contrast on whatever fills the
// day (a day off, the selection, today).
void QXCalendarPicker::drawRect(const Rect&) {
    namespace systemColor = platform::systemColor;
    QXGanttDrawLabel(m_dateTitle, QXGanttLabelAttributes(12, systemColor::text()),
                     {0, 2, bounds().width(), TitleHeight - 4});
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const Cell& cell = m_cells[i];
        const Rect frame = frameOfCell(i);
        std::optional<platform::Color> fill;
        if (cell.selected)
            fill = systemColor::selectedCell();
        else if (cell.background)
            fill = systemColor::adaptedForAppearance(*cell.background);
        if (fill) {
            fill->setFill();
            platform::BezierPath::fillRect(frame);
        }
        platform::Color color = systemColor::text();
        if (cell.text == Cell::Text::Other || cell.text == Cell::Text::Header)
            color = systemColor::secondaryLabel();
        // The today fill is inset by one point, so a selection or day-off fill under it stays
        // visible as a rim. It also replaces fill, because the text colour below must contrast
        // with what lies directly behind it.
        if (cell.text == Cell::Text::Today) {
            m_todayColor.setFill();
            platform::BezierPath::fillRect(frame.insetBy(1, 1));
            fill = m_todayColor;
            color = platform::Color::whiteColor();
        }
        if (fill)
            color = systemColor::readableOn(color, *fill);
        QXGanttDrawLabel(cell.title, QXGanttLabelAttributes(cell.tag <= 6 ? 9 : 11, color), frame.insetBy(2, 2));
        if (cell.marker) {
            // A small triangle in the top right corner.
            platform::BezierPath corner;
            // The view is flipped, so minY is the top edge.
            corner.moveTo({frame.maxX() - 5, frame.minY()});
            corner.lineTo({frame.maxX(), frame.minY()});
            corner.lineTo({frame.maxX(), frame.minY() + 5});
            corner.closePath();
            cell.marker->setFill();
            corner.fill();
        }
    }
}

void QXCalendarPicker::notifiedOfCalendarNodeDidChangeProperty(QXCalendarNode*, const std::string&) {
    updateUI();
}

void QXCalendarPicker::notifiedOfProjectNodeDidChangeProperty(QXProjectNode*, const std::string& property) {
    if (property == "defaultDays")
        updateUI();
}
