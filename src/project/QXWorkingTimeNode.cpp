/*
 * Keeps one working interval of a day and lets a moment be walked through it. Each setter records
 * an undo step, stores the time, notifies and then pulls the opposite time along when the two
 * would be out of order. The arithmetic works in seconds since midnight, where a missing time
 * counts as midnight. Adding or subtracting a span hands back what did not fit, so a caller can
 * carry the rest into another interval.
 */
#include "project/QXWorkingTimeNode.h"

#include "platform/foundation/Exception.h"
#include "project/QXWeekDayNode.h"
#include "utilities/HSBroadcaster.h"

#include <algorithm>
#include <cmath>

namespace {

// Two missing times are equal, a missing and a set one are not. The date part is ignored. The
// setters rely on this to end their calls to each other.
bool sameTime(const std::optional<HSDateTime>& a, const std::optional<HSDateTime>& b) {
    return a.has_value() == b.has_value() && (!a || secondsOfDay(*a) == secondsOfDay(*b));
}

// A time of day read from "%02d:%02d:%02d" text; none when missing or unreadable.
std::optional<HSDateTime> readTime(const platform::XMLElement& element, const std::string& name) {
    auto text = element.attributeValue(name);
    if (!text || text->empty())
        return std::nullopt;
    // Text that throws counts as a missing time, so one damaged attribute does not fail the
    // reading of the node. Rebuilding from the seconds puts the time on 0001-01-01.
    try {
        if (auto time = HSDateTime::dateWithXMLTimeString(*text))
            return timeOfDayWithSeconds(secondsOfDay(*time));
    } catch (const platform::Exception&) {
    }
    return std::nullopt;
}

} // namespace

// Seconds outside the day are clamped: 86400 becomes 23:59:59. Inside it, 45296 splits into
// 12:34:56.
HSDateTime timeOfDayWithSeconds(int64_t seconds) {
    seconds = std::clamp<int64_t>(seconds, 0, 86399);
    return HSDateTime::withYearsMonthDayHoursMinutesSeconds(
        1, 1, 1, seconds / 3600, static_cast<int8_t>(seconds / 60 % 60), static_cast<int8_t>(seconds % 60));
}

int64_t secondsOfDay(const HSDateTime& date) {
    return date.hour() * 3600 + date.minute() * 60 + date.second();
}

bool QXWorkingTimeNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element,
                                           platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    // The fields are set directly, so reading records no undo step and notifies nobody.
    m_startTime = readTime(element, "starttime");
    m_endTime = readTime(element, "endtime");
    return true;
}

platform::XMLElement QXWorkingTimeNode::XMLElement() const {
    platform::XMLElement element = QXNode::XMLElement();
    element.setName("workingtime");
    if (m_startTime)
        element.addAttribute("starttime", m_startTime->XMLTimeString());
    if (m_endTime)
        element.addAttribute("endtime", m_endTime->XMLTimeString());
    return element;
}

void QXWorkingTimeNode::setStartTime(const std::optional<HSDateTime>& time) {
    if (sameTime(time, m_startTime))
        return;
    if (!time && m_endTime)
        setEndTime(std::nullopt);
    registerUndo("_Working Time", this, [old = m_startTime](QXWorkingTimeNode& node) { node.setStartTime(old); });
    m_startTime = time;
    notifyPropertyChange("startTime");
    // On 08:00 - 12:00 a new start of 13:00 gives 13:00 - 13:00. Both are equal then, so
    // setEndTime does not call back.
    if (m_endTime && m_startTime && secondsOfDay(*m_endTime) < secondsOfDay(*m_startTime))
        setEndTime(m_startTime);
}

void QXWorkingTimeNode::setEndTime(const std::optional<HSDateTime>& time) {
    if (sameTime(time, m_endTime))
        return;
    registerUndo("_Working Time", this, [old = m_endTime](QXWorkingTimeNode& node) { node.setEndTime(old); });
    m_endTime = time;
    notifyPropertyChange("endTime");
    if (m_endTime && (!m_startTime || secondsOfDay(*m_endTime) < secondsOfDay(*m_startTime)))
        setStartTime(m_endTime);
}

bool QXWorkingTimeNode::isEqual(const QXWorkingTimeNode& other) const {
    return sameTime(m_startTime, other.m_startTime) && sameTime(m_endTime, other.m_endTime);
}

// For 08:00 - 12:00, a moment at 07:00 with a window of 7200 meets the interval from 08:00 to
// 09:00: the answer is 3600, and the moment moves to 09:00, across the idle hour too. Without a
// meeting the moment stays.
std::optional<double> QXWorkingTimeNode::workingTime(int64_t& moment, double window) const {
    const double t = static_cast<double>(secondsOfDay(moment));
    const double e = t + window;
    const double start = static_cast<double>(startSeconds()), end = static_cast<double>(endSeconds());
    if (t >= end || (t < start && e <= start))
        return std::nullopt;
    const double from = std::max(t, start), to = std::min(e, end);
    moment += static_cast<int64_t>(std::trunc(to - t));
    return std::floor(to - from);
}

// On 08:00 - 12:00, 7200 seconds from 11:00 move the moment to 12:00 and leave 3600. From the end
// on, the moment stays and the whole span comes back.
double QXWorkingTimeNode::addDuration(int64_t& moment, double span) const {
    int64_t t = secondsOfDay(moment);
    if (t >= endSeconds())
        return span;
    if (t < startSeconds()) {
        moment = startOfDay(moment) + startSeconds();
        t = startSeconds();
    }
    const double to = std::min(static_cast<double>(t) + span, static_cast<double>(endSeconds()));
    const double used = to - static_cast<double>(t);
    // The moment holds whole seconds: a fraction counts as used but does not move it.
    moment += static_cast<int64_t>(std::trunc(used));
    return span - used;
}

// On 08:00 - 12:00, five hours back from 13:00 first jump to 12:00, then reach 08:00 and leave
// 3600.
double QXWorkingTimeNode::subtractDuration(int64_t& moment, double span) const {
    int64_t t = secondsOfDay(moment);
    if (t <= startSeconds())
        return span;
    if (t > endSeconds()) {
        moment = startOfDay(moment) + endSeconds();
        t = endSeconds();
    }
    const double start = static_cast<double>(startSeconds());
    const double x = static_cast<double>(t) - span;
    // A result within a microsecond of the start snaps to it, which absorbs rounding in fractional
    // spans.
    const double from = x >= start && std::fabs(x - start) >= 1e-6 ? x : start;
    const double used = static_cast<double>(t) - from;
    moment -= static_cast<int64_t>(std::trunc(used));
    return span - used;
}

// The day drops its cached work week before the observers hear of the change.
void QXWorkingTimeNode::notifyPropertyChange(const std::string& key) {
    if (auto* day = dynamic_cast<QXWeekDayNode*>(parentNode()))
        day->invalidateCalendarWorkWeek();
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfWorkingTimeNodeDidChangeProperty, this, key);
}
