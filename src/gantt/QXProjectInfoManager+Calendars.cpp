// The calendars section of the project information sheet: the edited calendar, the month picker's selection
// and the working time ranges of the selected weekdays and days.
#include "gantt/QXProjectInfoManager.h"

#include "model/QXDocumentNode.h"
#include "platform/ui/Application.h"
#include "project/QXProjectNode.h"
#include "project/QXWeekDayNode.h"
#include "project/QXWorkingTimeNode.h"

#include <algorithm>

namespace {

constexpr int64_t MinuteSeconds = 60;
constexpr size_t TimeFieldCount = 5;

std::shared_ptr<QXWorkingTimeNode> copyOf(const std::shared_ptr<QXWorkingTimeNode>& time) {
    return std::static_pointer_cast<QXWorkingTimeNode>(time->copy());
}

// Copies node by node, so that days given the same ranges don't share the nodes and a later change
// to one day leaves the others alone.
std::vector<std::shared_ptr<QXWorkingTimeNode>> copiesOf(const std::vector<std::shared_ptr<QXWorkingTimeNode>>& list) {
    std::vector<std::shared_ptr<QXWorkingTimeNode>> copies;
    for (const auto& time : list)
        copies.push_back(copyOf(time));
    return copies;
}

std::shared_ptr<QXWeekDayNode> copyOfDay(const std::shared_ptr<QXWeekDayNode>& day) {
    return day ? std::static_pointer_cast<QXWeekDayNode>(day->copy()) : nullptr;
}

} // namespace

// The order is the numbering used by selectedCalendar: index 0 is the project itself, then its
// calendars follow. The list is built once and kept in m_cals, so a renamed or added calendar
// shows up only after m_cals is cleared. Without a controller or project the result is empty and
// isn't kept.
std::vector<std::string> QXProjectInfoManager::calendarList() {
    auto project = documentNode() ? documentNode()->project() : nullptr;
    if (!controller() || !project)
        return {};
    if (!m_cals) {
        std::vector<std::string> names;
        auto nameOf = [](const QXCalendarNode& calendar) {
            const std::string name = calendar.name();
            return name.empty() ? std::string(" ") : name;
        };
        names.push_back(nameOf(*project));
        for (const auto& calendar : project->calendars())
            names.push_back(nameOf(*calendar));
        m_cals = names;
    }
    return *m_cals;
}

// The same index is ignored only while its calendar is resolved; otherwise the call goes on, so
// that the lookup is tried again. The old calendar has to be dropped before updateControls, or the
// controls would still be filled from it.
void QXProjectInfoManager::setCurrentCalendar(int64_t index) {
    if (index == m_currentCal && m_selectedCalendar)
        return;
    m_currentCal = index;
    m_selectedCalendar.reset();
    updateControls();
}

// Looks the calendar up on first use and keeps it. With two project calendars, index 2 gives
// calendars()[1], while index 3 or a negative one gives null; null isn't kept, so the next call
// looks again.
std::shared_ptr<QXCalendarNode> QXProjectInfoManager::selectedCalendar() {
    if (m_selectedCalendar)
        return m_selectedCalendar;
    auto project = documentNode() ? documentNode()->project() : nullptr;
    if (!project)
        return nullptr;
    if (m_currentCal == 0)
        m_selectedCalendar = project;
    else if (m_currentCal > 0 && int64_t(project->calendars().size()) >= m_currentCal)
        m_selectedCalendar = project->calendars()[size_t(m_currentCal - 1)];
    return m_selectedCalendar;
}

// Kept until saveAsDefault or resetDefaultCalendarFile clears it. This object is the source of
// every reset, so its days are copied before they go into an edited calendar.
std::shared_ptr<QXCalendarNode> QXProjectInfoManager::defaultCalendar() {
    if (!m_defaultCalendar)
        m_defaultCalendar = QXCalendarNode::defaultUserCalendar();
    return m_defaultCalendar;
}

void QXProjectInfoManager::setSelectionDates(const std::vector<QXCalendarPicker::Item>& selection) {
    m_selectionDates = selection;
    updateControls();
}

std::vector<HSDateTime> QXProjectInfoManager::selectedDates() const {
    return QXCalendarPicker::datesOf(m_selectionDates);
}

std::vector<int64_t> QXProjectInfoManager::selectedWeekdays() const {
    return QXCalendarPicker::weekdaysOf(m_selectionDates);
}

// Picks the one day whose ranges stand for the whole selection in the time fields. The first
// selected weekday goes before any date; with neither, or without a calendar, the result is null.
std::shared_ptr<QXWeekDayNode> QXProjectInfoManager::selectedWorkinDay() {
    auto calendar = selectedCalendar();
    if (!calendar)
        return nullptr;
    if (auto weekdays = selectedWeekdays(); !weekdays.empty())
        return calendar->defaultDay(int32_t(weekdays.front()));
    if (auto dates = selectedDates(); !dates.empty())
        return calendar->day(dates.front(), false);
    return nullptr;
}

void QXProjectInfoManager::calendarPickerSelectionWillChange(QXCalendarPicker&) {}

void QXProjectInfoManager::calendarPickerSelectionDidChange(QXCalendarPicker& picker) {
    setSelectionDates(picker.selection());
}

// The picker gets both calendars before it reloads, since it draws from them. The time fields are
// then emptied and filled again from the selected day, so no range of an earlier selection stays
// behind.
void QXProjectInfoManager::refreshCalendars() {
    m_picker->setDefaultCalendar(defaultCalendar());
    m_picker->setWorkCalendar(selectedCalendar());
    m_picker->reload();
    for (auto& field : m_timeFields)
        field = {};
    auto day = selectedWorkinDay();
    m_timeFields[0].enabled = day != nullptr;
    if (!day || !day->isWorkingDay())
        return;
    const auto& times = day->workingTimes();
    // A day with more ranges than there are fields shows none of them, which also keeps the loop
    // below within the five fields.
    if (times.size() > TimeFieldCount)
        return;
    for (size_t i = 0; i < times.size(); ++i)
        m_timeFields[i] = {times[i], true};
    // One blank field after the last range takes a new one: with two ranges, fields 0 and 1 are
    // filled and field 2 is opened. With five ranges there is no further field to open.
    if (times.size() < TimeFieldCount)
        m_timeFields[times.size()].enabled = true;
}

// Sorts the ranges by start and moves overlapping ones apart; it doesn't join them, so their
// number stays the same. Given 8:00-12:00 and 11:00-15:00, the second becomes 12:01-15:00. Had it
// ended at 11:30, it would become 12:01-12:02. A range that starts exactly at the previous end is
// moved too.
std::vector<std::shared_ptr<QXWorkingTimeNode>>
QXProjectInfoManager::mergedWorkingTimes(std::vector<std::shared_ptr<QXWorkingTimeNode>> times) {
    if (times.size() < 2)
        return times;
    std::stable_sort(times.begin(), times.end(),
                     [](const auto& a, const auto& b) { return a->startSeconds() < b->startSeconds(); });
    for (size_t i = 1; i < times.size(); ++i) {
        const auto& earlier = times[i - 1];
        auto& later = times[i];
        if (later->startSeconds() > earlier->endSeconds())
            continue;
        const int64_t start = earlier->endSeconds() + MinuteSeconds;
        int64_t end = later->endSeconds();
        if (start >= end)
            end = start + MinuteSeconds;
        // The moved range is a new node, so the one passed in keeps its times. The next round
        // compares against this new range, so a shift carries on down the list.
        later = QXWorkingTimeNode::workingTimeWithStartEndTime(timeOfDayWithSeconds(start), timeOfDayWithSeconds(end));
    }
    return times;
}

// Turns an edit of one time field into a new list for the whole selection. The tag is the range's
// index in the displayed day; a tag past the end appends. A null value removes the range, or does
// nothing for a field that had none. The work is done on copies, so the day changes only when the
// list is applied.
void QXProjectInfoManager::timeFieldAction(int64_t tag, const std::shared_ptr<QXWorkingTimeNode>& value) {
    auto day = selectedWorkinDay();
    if (!selectedCalendar() || tag < 0)
        return;
    std::vector<std::shared_ptr<QXWorkingTimeNode>> times = day ? copiesOf(day->workingTimes())
                                                                : std::vector<std::shared_ptr<QXWorkingTimeNode>>{};
    if (value) {
        if (tag < int64_t(times.size()))
            times[size_t(tag)] = copyOf(value);
        else
            times.push_back(copyOf(value));
    } else if (tag < int64_t(times.size())) {
        times.erase(times.begin() + tag);
    }
    // Removing the last range makes the selection non-working, and going through
    // clearSelectedWorkingDays keeps its rule that a weekday with working time must remain.
    if (times.empty())
        clearSelectedWorkingDays();
    else
        applyWorkingTimes(mergedWorkingTimes(times));
    updateControls();
}

void QXProjectInfoManager::applyWorkingTimes(const std::vector<std::shared_ptr<QXWorkingTimeNode>>& times) {
    auto calendar = selectedCalendar();
    if (!calendar)
        return;
    const auto weekdays = selectedWeekdays();
    for (int64_t weekday : weekdays) {
        auto own = calendar->defaultDay(int32_t(weekday));
        // Only a day that belongs to this calendar is changed in place. defaultDay can also return
        // one owned by another calendar, and writing to that would change the other calendar too,
        // so this one gets a day of its own below.
        if (own && own->parentNode() == calendar.get()) {
            own->setWorkingTimes(copiesOf(times));
            continue;
        }
        auto fromDefault = defaultCalendar() ? copyOfDay(defaultCalendar()->defaultDay(int32_t(weekday))) : nullptr;
        if (!fromDefault)
            fromDefault = std::make_shared<QXWeekDayNode>(int32_t(weekday));
        fromDefault->setWorkingTimes(copiesOf(times));
        calendar->setDefaultDay(fromDefault);
    }
    for (const auto& date : selectedDates()) {
        // A date whose weekday is selected as well is covered by the weekday's entry, so no
        // exception is made for it.
        if (std::find(weekdays.begin(), weekdays.end(), date.weekdayType()) != weekdays.end())
            continue;
        auto exception = calendar->day(date, true);
        if (!exception)
            exception = calendar->addDayForDate(date);
        if (exception)
            exception->setWorkingTimes(copiesOf(times));
    }
    updateControls();
}

// Makes the selected weekdays and dates non-working, and returns false with nothing changed if
// that would leave no working weekday. With Monday to Friday working, selecting all five counts 5
// + 2 = 7 and is refused; selecting four counts 6 and goes through.
bool QXProjectInfoManager::clearSelectedWorkingDays() {
    auto calendar = selectedCalendar();
    if (!calendar)
        return false;
    const auto weekdays = selectedWeekdays();
    int nonWorking = 0;
    for (int32_t weekday = 0; weekday < 7; ++weekday) {
        auto day = calendar->defaultDay(weekday);
        const bool selected = std::find(weekdays.begin(), weekdays.end(), weekday) != weekdays.end();
        if (selected || !day || !day->isWorkingDay())
            ++nonWorking;
    }
    if (nonWorking == 7) {
        platform::Application::shared().beep();
        m_picker->clean();
        return false;
    }
    for (int64_t weekday : weekdays)
        calendar->setDefaultDay(std::make_shared<QXWeekDayNode>(int32_t(weekday)));
    for (const auto& date : selectedDates()) {
        if (std::find(weekdays.begin(), weekdays.end(), date.weekdayType()) != weekdays.end())
            continue;
        auto exception = calendar->day(date, true);
        if (!exception)
            exception = calendar->addDayForDate(date);
        if (!exception)
            continue;
        exception->setDayType(-1);
        exception->setWorkingTimes({});
    }
    updateControls();
    return true;
}

void QXProjectInfoManager::resetToDefaultsSelectedWorkingDays() {
    auto calendar = selectedCalendar();
    auto defaults = defaultCalendar();
    if (!calendar || !defaults)
        return;
    // Only the edited calendar changes: a resource calendar's base is the project's own calendar.
    for (int64_t weekday : selectedWeekdays())
        if (auto day = copyOfDay(defaults->defaultDay(int32_t(weekday))))
            calendar->setDefaultDay(day);
    // The date's own exception is removed first, so the weekday rule applies again. The lookup in
    // the defaults may return a plain weekday entry, which has no date; only a dated entry is
    // copied over as an exception.
    for (const auto& date : selectedDates()) {
        auto entry = defaults->day(date, false);
        if (!entry)
            continue;
        calendar->removeDate(date);
        if (entry->date())
            calendar->addDay(copyOfDay(entry));
    }
    updateControls();
}

// Replaces all weekdays and exceptions, not just the selected ones. Both lists are built from
// copies, so later edits of this calendar don't reach the cached default calendar.
void QXProjectInfoManager::restoreToDefaults() {
    auto calendar = selectedCalendar();
    auto defaults = defaultCalendar();
    if (calendar && defaults) {
        std::vector<std::shared_ptr<QXWeekDayNode>> days;
        for (const auto& day : defaults->defaultDays())
            days.push_back(copyOfDay(day));
        QXCalendarNode::ExceptionDays exceptions;
        for (const auto& [key, day] : defaults->days())
            exceptions[key] = copyOfDay(day);
        calendar->setDefaultDays(days);
        calendar->setDays(exceptions);
    }
    updateControls();
}
