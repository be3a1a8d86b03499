/*
 * Holds the working intervals of one calendar day and calculates with them. The arithmetic walks
 * the list from front to back or back to front, so it depends on ascending order: reading a file
 * sorts and merges, and addWorkingTime sorts before it stores. Changes through setWorkingTimes
 * register undo, swap the children and notify; removals edit the list directly and only invalidate
 * the owning calendar's cached work week.
 */
#include "project/QXWeekDayNode.h"

#include "project/QXCalendarNode.h"
#include "project/QXNodeLists.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <algorithm>
#include <cmath>

// The intervals are duplicated, not shared, so changing one day cannot alter the other. Their
// parent is set in copy(), not here.
QXWeekDayNode::QXWeekDayNode(const QXWeekDayNode& other)
    : QXNode(other), m_date(other.m_date), m_dayType(other.m_dayType) {
    for (const auto& time : other.m_workingTimes)
        m_workingTimes.push_back(std::make_shared<QXWorkingTimeNode>(*time));
}

std::shared_ptr<QXNode> QXWeekDayNode::copy() const {
    auto day = std::make_shared<QXWeekDayNode>(*this);
    for (const auto& time : day->m_workingTimes)
        time->setParentNode(day.get());
    return day;
}

bool QXWeekDayNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    m_dayType = intValueForAttributeValue(element, "daytype", 0);
    if (auto text = element.attributeValue("date"); text && !text->empty()) {
        // A date that cannot be parsed is dropped and the day still loads, as one without a date.
        try {
            m_date = HSDateTime::dateWithXMLDateString(*text);
        } catch (const platform::Exception&) {
            m_date.reset();
        }
    }
    // An interval that cannot be read ends the loop; those before it are kept and the day still
    // counts as read.
    for (const auto& child : element.elementsForName("workingtime")) {
        auto time = QXWorkingTimeNode::withParentXMLElement(this, child, error);
        if (!time)
            break;
        m_workingTimes.push_back(time);
    }
    mergeOverlappingWorkingTimes();
    return true;
}

// Since the starts ascend, comparing with the last merged interval is enough. 08:00-12:00 and
// 10:00-14:00 become 08:00-14:00, an interval enclosed by the previous one disappears, and one
// that starts exactly at the previous end stays separate.
void QXWeekDayNode::mergeOverlappingWorkingTimes() {
    auto sorted = m_workingTimes;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->startSeconds() < b->startSeconds(); });
    std::vector<std::shared_ptr<QXWorkingTimeNode>> merged;
    for (const auto& time : sorted) {
        if (merged.empty() || time->startSeconds() >= merged.back()->endSeconds()) {
            merged.push_back(time);
            continue;
        }
        platform::log("Overlapping working times of a day are merged: " + description());
        if (time->endSeconds() > merged.back()->endSeconds())
            merged.back() =
                QXWorkingTimeNode::workingTimeWithStartEndTime(*merged.back()->startTime(), *time->endTime());
    }
    // This does not go through setWorkingTimes, so loading a day registers no undo step and sends
    // no notification from here.
    replaceChildren(*this, m_workingTimes, merged);
}

platform::XMLElement QXWeekDayNode::XMLElement() const {
    platform::XMLElement element = QXNode::XMLElement();
    element.setName("weekday");
    if (m_date)
        element.addAttribute("date", m_date->XMLDateString());
    setIntValueForAttribute(element, m_dayType, "daytype");
    for (const auto& time : m_workingTimes)
        element.addChild(time->XMLElement());
    return element;
}

void QXWeekDayNode::setDayType(int32_t dayType) {
    if (dayType < -1 || dayType > 6)
        platform::assertionFailure("Invalid DayType");
    if (dayType == m_dayType)
        return;
    // The old value has to be captured before the assignment. Undo calls the same setter, which in
    // turn registers the opposite step.
    registerUndo("_Day Type", this, [old = m_dayType](QXWeekDayNode& node) { node.setDayType(old); });
    m_dayType = dayType;
    notifyPropertyChange("dayType");
}

// Takes the list as given: it neither sorts, nor checks for overlaps, nor applies MaxWorkingTimes,
// so callers must pass ascending, separate intervals. A list with equal contents changes nothing
// and leaves no undo step.
void QXWeekDayNode::setWorkingTimes(const std::vector<std::shared_ptr<QXWorkingTimeNode>>& workingTimes) {
    if (workingTimes == m_workingTimes ||
        std::equal(workingTimes.begin(), workingTimes.end(), m_workingTimes.begin(), m_workingTimes.end(),
                   [](const auto& a, const auto& b) { return a && b && a->isEqual(*b); }))
        return;
    registerUndo("_setWorkingTimes", this, [old = m_workingTimes](QXWeekDayNode& node) { node.setWorkingTimes(old); });
    replaceChildren(*this, m_workingTimes, workingTimes);
    notifyPropertyChange("workingTimes");
}

// Both comparisons include the bounds, so with 08:00-12:00 present, 12:00-14:00 is refused and
// 12:01-14:00 is accepted. An empty interval is not refused here; addWorkingTime checks for that
// itself.
bool QXWeekDayNode::validateWorkHours(int64_t start, int64_t end) const {
    if (m_workingTimes.size() >= MaxWorkingTimes || start > end)
        return false;
    // Intervals may neither meet nor enclose one another: a day never counts the same hour twice.
    return std::none_of(m_workingTimes.begin(), m_workingTimes.end(),
                        [&](const auto& time) { return start <= time->endSeconds() && end >= time->startSeconds(); });
}

bool QXWeekDayNode::addWorkingTime(const HSDateTime& start, const HSDateTime& end) {
    const int64_t from = secondsOfDay(start), to = secondsOfDay(end);
    if (from == to || !validateWorkHours(from, to) || to - from >= 86400)
        return false;
    // Works on a copy, because setWorkingTimes needs the old list intact to detect the change and
    // to save it for undo.
    auto times = m_workingTimes;
    times.push_back(
        QXWorkingTimeNode::workingTimeWithStartEndTime(timeOfDayWithSeconds(from), timeOfDayWithSeconds(to)));
    // Kept in ascending order, which the arithmetic relies on.
    std::stable_sort(times.begin(), times.end(),
                     [](const auto& a, const auto& b) { return a->startSeconds() < b->startSeconds(); });
    setWorkingTimes(times);
    return true;
}

bool QXWeekDayNode::addWorkingTime(int64_t startHour, int64_t startMinute, int64_t endHour, int64_t endMinute) {
    if (startHour < 0 || startMinute < 0 || endHour < 0 || endMinute < 0)
        return false;
    // Minutes above 59 carry over into the hour: 8 and 90 give 34200 seconds, which is 09:30. An
    // end of 24:00 is 86400 and is refused.
    const int64_t from = startHour * 3600 + startMinute * 60, to = endHour * 3600 + endMinute * 60;
    if (from >= 86400 || to >= 86400)
        return false;
    return addWorkingTime(timeOfDayWithSeconds(from), timeOfDayWithSeconds(to));
}

// The first interval is the earliest only because the list is kept ascending; endWorkingTime
// relies on the same order.
std::optional<HSDateTime> QXWeekDayNode::startWorkingTime() const {
    return m_workingTimes.empty() ? std::nullopt : m_workingTimes.front()->startTime();
}

std::optional<HSDateTime> QXWeekDayNode::endWorkingTime() const {
    return m_workingTimes.empty() ? std::nullopt : m_workingTimes.back()->endTime();
}

double QXWeekDayNode::duration() const {
    double total = 0;
    for (const auto& time : m_workingTimes)
        total += time->duration();
    return total;
}

// The intervals are compared pairwise in list order, so the same intervals in another order make
// the days unequal.
bool QXWeekDayNode::isEqual(const QXWeekDayNode& other) const {
    if (m_dayType != other.m_dayType || m_date.has_value() != other.m_date.has_value() ||
        (m_date && m_date->baseSeconds() != other.m_date->baseSeconds()))
        return false;
    return std::equal(m_workingTimes.begin(), m_workingTimes.end(), other.m_workingTimes.begin(),
                      other.m_workingTimes.end(), [](const auto& a, const auto& b) { return a->isEqual(*b); });
}

// The temporary strings behind c_str() live until the end of the full expression, so the pointers
// stay valid during the format call.
std::string QXWeekDayNode::description() const {
    std::string times;
    for (const auto& time : m_workingTimes)
        times += platform::format("%s - %s; ", time->startTime() ? time->startTime()->XMLTimeString().c_str() : "",
                                  time->endTime() ? time->endTime()->XMLTimeString().c_str() : "");
    return platform::format("Date: %s Wt: %s dt: %d", m_date ? m_date->XMLDateString().c_str() : "(null)",
                            times.c_str(), m_dayType);
}

// Moves a local copy of the moment from interval to interval, so the caller's moment stays put.
double QXWeekDayNode::workingTime(int64_t moment, double window) const {
    int64_t d = moment;
    double rest = window, total = 0;
    for (const auto& time : m_workingTimes) {
        const int64_t before = d;
        auto used = time->workingTime(d, rest);
        if (used && *used != 0) {
            total += *used;
            // The window shrinks by the distance moved, not by the working time found: if d goes
            // from 07:00 to 12:00 and 4 hours are counted, 5 hours leave the window.
            rest -= static_cast<double>(std::llabs(d - before));
        }
    }
    return total;
}

// Each interval takes what it can of the span and passes on the rest. The loop ends once the rest
// is negative or below 1e-6, so a rounding remainder is not carried into a later interval.
double QXWeekDayNode::addDuration(int64_t& moment, double span) const {
    for (const auto& time : m_workingTimes) {
        span = time->addDuration(moment, span);
        if (span < 0 || std::fabs(span) < 1e-6)
            break;
    }
    return span;
}

// The mirror of addDuration: going backward in time, the latest interval has to be used first.
double QXWeekDayNode::subtractDuration(int64_t& moment, double span) const {
    for (auto it = m_workingTimes.rbegin(); it != m_workingTimes.rend(); ++it) {
        span = (*it)->subtractDuration(moment, span);
        if (span < 0 || std::fabs(span) < 1e-6)
            break;
    }
    return span;
}

void QXWeekDayNode::attachToDocumentNode(QXDocumentNode* document) {
    QXNode::attachToDocumentNode(document);
    for (const auto& time : m_workingTimes)
        time->attachToDocumentNode(document);
}

// The reverse order of attaching: the intervals leave while the day itself is still attached.
void QXWeekDayNode::detachFromDocumentNode() {
    for (const auto& time : m_workingTimes)
        time->detachFromDocumentNode();
    QXNode::detachFromDocumentNode();
}

void QXWeekDayNode::detachChildNode(QXNode* child) {
    std::erase_if(m_workingTimes, [child](const auto& time) { return time.get() == child; });
}

// Removes from the end, so no element has to shift. The last invalidation also covers a day that
// was already empty, where the loop never runs.
void QXWeekDayNode::deleteAllWorkingTime() {
    while (!m_workingTimes.empty())
        removeWorkingTimeAtIndex(m_workingTimes.size() - 1);
    invalidateCalendarWorkWeek();
}

bool QXWeekDayNode::removeWorkingTime(const QXWorkingTimeNode& time) {
    bool removed = false;
    // Counting down keeps the indices still to be visited valid after an erase.
    for (size_t i = m_workingTimes.size(); i-- > 0;) {
        // The removal stands left of the || so that it runs even when an earlier match has already
        // set the flag.
        if (m_workingTimes[i]->isEqual(time))
            removed = removeWorkingTimeAtIndex(i) || removed;
    }
    return removed;
}

bool QXWeekDayNode::removeWorkingTimeAtIndex(size_t index) {
    if (index >= m_workingTimes.size())
        return false;
    // Held here until it has left the day and its document.
    const auto removed = m_workingTimes[index];
    m_workingTimes.erase(m_workingTimes.begin() + static_cast<std::ptrdiff_t>(index));
    removed->setParentNode(nullptr);
    invalidateCalendarWorkWeek();
    return true;
}

// Does nothing for a day whose parent is missing or is not a calendar.
void QXWeekDayNode::invalidateCalendarWorkWeek() {
    if (auto* calendar = dynamic_cast<QXCalendarNode*>(parentNode()))
        calendar->invalidateWorkWeek();
}

void QXWeekDayNode::notifyPropertyChange(const std::string& key) {
    // The cache is invalidated before the observers are told, so one that asks the calendar in
    // response does not get the old work week.
    invalidateCalendarWorkWeek();
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfWeekDayNodeDidChangeProperty, this, key);
}
