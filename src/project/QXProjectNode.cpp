#include "project/QXProjectNode.h"
#include "project/QXNodeLists.h"
#include "project/QXTaskResourceNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <algorithm>
#include <cmath>

namespace {

// Minutes from a user default in hours, rounded half away from zero; the fallback when unset or not positive.
int64_t minutesFromHoursDefault(const std::string& key, double fallback) {
    float hours = static_cast<float>(platform::UserDefaults::standardUserDefaults().doubleForKey(key));
    if (!(hours > 0))
        hours = static_cast<float>(fallback);
    return static_cast<int64_t>(std::round(hours * 60.0f));
}

HSDateTime onDayAt(const HSDateTime& day, const HSDateTime& time) {
    return HSDateTime::withYearsMonthDayHoursMinutesSeconds(day.year(), day.month(), day.day(), time.hour(),
                                                            time.minute(), time.second());
}

std::optional<HSDateTime> readDateTime(const platform::XMLElement& element, const std::string& name, bool time) {
    auto text = element.attributeValue(name);
    if (!text || text->empty())
        return std::nullopt;
    try {
        return time ? HSDateTime::dateWithXMLTimeString(*text) : HSDateTime::dateWithXMLDateTimeString(*text);
    } catch (const platform::Exception&) {
        return std::nullopt;
    }
}

} // namespace

QXProjectNode::QXProjectNode() {
    setDefaults();
}

std::shared_ptr<QXProjectNode> QXProjectNode::projectNode() {
    auto project = std::make_shared<QXProjectNode>();
    project->applyDefaultCalendar(true);
    return project;
}

QXProjectNode::QXProjectNode(const QXProjectNode& other)
    : QXCalendarNode(other), m_defStartTime(other.m_defStartTime), m_defFinishTime(other.m_defFinishTime),
      m_startDate(other.m_startDate), m_finishDate(other.m_finishDate), m_workingTimePerDay(other.m_workingTimePerDay),
      m_workingTimePerWeek(other.m_workingTimePerWeek), m_workingDaysPerMonth(other.m_workingDaysPerMonth),
      m_weekStartDay(other.m_weekStartDay), m_defaultDurationFormat(other.m_defaultDurationFormat),
      m_defaultSummaryDurationFormat(other.m_defaultSummaryDurationFormat),
      m_scheduleFromStart(other.m_scheduleFromStart), m_showCriticalPath(other.m_showCriticalPath) {
    for (const auto& calendar : other.m_calendars)
        m_calendars.push_back(std::static_pointer_cast<QXCalendarNode>(calendar->copy()));
}

std::shared_ptr<QXNode> QXProjectNode::copy() const {
    auto project = std::make_shared<QXProjectNode>(*this);
    project->adoptChildren();
    for (const auto& calendar : project->m_calendars) {
        calendar->setParentNode(project.get());
        calendar->setBaseCalendar(project);
    }
    return project;
}

void QXProjectNode::setDefaults() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    m_workingTimePerDay = minutesFromHoursDefault("QXProjectHoursPerDay", DefaultHoursPerDay);
    m_workingTimePerWeek = minutesFromHoursDefault("QXProjectHoursPerWeek", DefaultHoursPerWeek);
    m_workingDaysPerMonth = defaults.integerForKey("QXProjectDaysPerMonth");
    if (m_workingDaysPerMonth <= 0)
        m_workingDaysPerMonth = DefaultDaysPerMonth;
    m_scheduleFromStart = true;
    m_weekStartDay = 6;
    m_defaultDurationFormat = static_cast<int32_t>(defaults.integerForKey("QXDurationUnit"));
    if (m_defaultDurationFormat <= 0)
        m_defaultDurationFormat = DefaultDurationUnit;
    m_defaultSummaryDurationFormat = 21;
    m_showCriticalPath = false;
    m_defStartTime = timeOfDayWithSeconds(8 * 3600);
    m_defFinishTime = timeOfDayWithSeconds(17 * 3600);
    const HSDateTime now = HSDateTime::currentDate();
    const HSDateTime today = HSDateTime::withYearsMonthDay(now.year(), now.month(), now.day());
    m_startDate = onDayAt(today, m_defStartTime);
    m_finishDate = *today.timeByIncreasingOnSeconds(secondsOfDay(m_defFinishTime) + 7 * 86400);
}

void QXProjectNode::applyDefaultCalendar(bool exceptionsToo) {
    auto calendar = defaultUserCalendar();
    if (!calendar)
        return;
    std::vector<std::shared_ptr<QXWeekDayNode>> days;
    for (const auto& day : calendar->defaultDays())
        days.push_back(std::static_pointer_cast<QXWeekDayNode>(day->copy()));
    if (!days.empty())
        setDefaultDays(days);
    if (exceptionsToo && !calendar->days().empty()) {
        ExceptionDays exceptions;
        for (const auto& [key, day] : calendar->days())
            exceptions[key] = std::static_pointer_cast<QXWeekDayNode>(day->copy());
        setDays(exceptions);
    }
}

std::shared_ptr<QXProjectNode> QXProjectNode::withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                                   platform::Error* error) {
    auto project = std::make_shared<QXProjectNode>();
    if (!project->readFromXMLElement(parent, element, error))
        return nullptr;
    return project;
}

bool QXProjectNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    const bool daysRead = readCalendarElement(element, error);
    setDefaults();
    // Working times are divisors of every rate and duration: a value that is not positive keeps the default.
    auto positive = [&](const char* name, int64_t fallback) {
        const int64_t value = integerValueForAttributeValue(element, name, fallback);
        return value > 0 ? value : fallback;
    };
    m_workingTimePerDay = positive("WorkingTimePerDay", m_workingTimePerDay);
    m_workingTimePerWeek = positive("WorkingTimePerWeek", m_workingTimePerWeek);
    m_workingDaysPerMonth = positive("WorkingDaysPerMonth", m_workingDaysPerMonth);
    m_weekStartDay = intValueForAttributeValue(element, "WeekStartDay", m_weekStartDay);
    m_defaultDurationFormat = intValueForAttributeValue(element, "DefaultDurationFormat", m_defaultDurationFormat);
    m_defaultSummaryDurationFormat =
        intValueForAttributeValue(element, "DefaultSummaryDurationFormat", m_defaultSummaryDurationFormat);
    if (auto time = readDateTime(element, "defaultstarttime", true))
        m_defStartTime = timeOfDayWithSeconds(secondsOfDay(*time));
    if (auto time = readDateTime(element, "defaultfinishtime", true))
        m_defFinishTime = timeOfDayWithSeconds(secondsOfDay(*time));
    if (auto date = readDateTime(element, "startdate", false))
        m_startDate = *date;
    if (auto date = readDateTime(element, "finishdate", false); date && HSDateTime::isValidTaskDate(*date))
        m_finishDate = *date;
    m_showCriticalPath = boolValueForAttributeValue(element, "ShowCriticalPath", m_showCriticalPath);
    m_scheduleFromStart = boolValueForAttributeValue(element, "ScheduleFromStart", m_scheduleFromStart);
    if (defaultDays().size() != 7) {
        for (const auto& day : std::vector(defaultDays()))
            day->setParentNode(nullptr);
        applyDefaultCalendar(true);
    }
    if (!daysRead)
        return true;
    for (const auto& child : element.elementsForName("calendar")) {
        auto calendar = QXCalendarNode::withParentXMLElement(this, child, error);
        if (!calendar)
            break;
        m_calendars.push_back(calendar);
    }
    return true;
}

platform::XMLElement QXProjectNode::XMLElement() const {
    platform::XMLElement element = calendarElement(false);
    element.setName("projectmanagement");
    setIntValueForAttribute(element, m_weekStartDay, "WeekStartDay");
    setIntegerValueForAttribute(element, m_workingTimePerDay, "WorkingTimePerDay");
    setIntegerValueForAttribute(element, m_workingTimePerWeek, "WorkingTimePerWeek");
    setIntegerValueForAttribute(element, m_workingDaysPerMonth, "WorkingDaysPerMonth");
    setIntValueForAttribute(element, m_showCriticalPath ? 1 : 0, "ShowCriticalPath");
    setIntValueForAttribute(element, m_scheduleFromStart ? 1 : 0, "ScheduleFromStart");
    setIntValueForAttribute(element, m_defaultDurationFormat, "DefaultDurationFormat");
    setIntValueForAttribute(element, m_defaultSummaryDurationFormat, "DefaultSummaryDurationFormat");
    element.addAttribute("defaultstarttime", m_defStartTime.XMLTimeString());
    element.addAttribute("defaultfinishtime", m_defFinishTime.XMLTimeString());
    element.addAttribute("startdate", m_startDate.XMLDateTimeString());
    element.addAttribute("finishdate", m_finishDate.XMLDateTimeString());
    // Only the calendars that work resources use are written.
    QXDocumentNode* document = documentNode();
    for (const auto& calendar : m_calendars) {
        const bool used = document && std::any_of(document->taskResources().begin(), document->taskResources().end(),
                                                  [&calendar](const auto& resource) {
                                                      return resource->type() == QXTaskResourceNode::WorkType &&
                                                             resource->calendar() == calendar;
                                                  });
        if (used)
            element.addChild(calendar->XMLElement());
    }
    return element;
}

std::string QXProjectNode::name() const {
    return platform::localizedString("Project");
}

template <class Value, class Setter>
void QXProjectNode::change(Value& field, const Value& value, const char* undoName, const char* key, Setter setter) {
    registerUndo(undoName, this, [old = field, setter](QXProjectNode& node) { (node.*setter)(old); });
    field = value;
    notifyPropertyChange(key);
}

void QXProjectNode::setDefaultStartTime(const HSDateTime& time) {
    if (secondsOfDay(time) != secondsOfDay(m_defStartTime))
        change(m_defStartTime, timeOfDayWithSeconds(secondsOfDay(time)), "Default Start Time", "defaultStartTime",
               &QXProjectNode::setDefaultStartTime);
}

void QXProjectNode::setDefaultFinishTime(const HSDateTime& time) {
    if (secondsOfDay(time) != secondsOfDay(m_defFinishTime))
        change(m_defFinishTime, timeOfDayWithSeconds(secondsOfDay(time)), "Default Finish Time", "defaultFinishTime",
               &QXProjectNode::setDefaultFinishTime);
}

void QXProjectNode::setProjectStartDate(const HSDateTime& date) {
    const HSDateTime value = onDayAt(date, m_defStartTime);
    if (value.baseSeconds() != m_startDate.baseSeconds())
        change(m_startDate, value, "Project Start Date", "projectStartDate", &QXProjectNode::setProjectStartDate);
}

void QXProjectNode::setProjectFinishDate(const HSDateTime& date) {
    const HSDateTime value = onDayAt(date, m_defFinishTime);
    if (HSDateTime::isValidTaskDate(value) && value.baseSeconds() != m_finishDate.baseSeconds())
        change(m_finishDate, value, "Project Finish Date", "projectFinishDate", &QXProjectNode::setProjectFinishDate);
}

void QXProjectNode::setWorkingTimePerDay(int64_t minutes) {
    if (minutes > 0 && minutes != m_workingTimePerDay)
        change(m_workingTimePerDay, minutes, "Working Days Per Day", "workingTimePerDay",
               &QXProjectNode::setWorkingTimePerDay);
}

void QXProjectNode::setWorkingTimePerWeek(int64_t minutes) {
    if (minutes > 0 && minutes != m_workingTimePerWeek)
        change(m_workingTimePerWeek, minutes, "Working Days Per Week", "workingTimePerWeek",
               &QXProjectNode::setWorkingTimePerWeek);
}

void QXProjectNode::setWorkingDaysPerMonth(int64_t days) {
    if (days > 0 && days != m_workingDaysPerMonth)
        change(m_workingDaysPerMonth, days, "Working Days Per Month", "workingDaysPerMonth",
               &QXProjectNode::setWorkingDaysPerMonth);
}

void QXProjectNode::setWeekStartDay(int32_t day) {
    if (day != m_weekStartDay)
        change(m_weekStartDay, day, "Week Start Day", "weekStartDay", &QXProjectNode::setWeekStartDay);
}

void QXProjectNode::setDefaultDurationFormat(int32_t format) {
    if (format != m_defaultDurationFormat)
        change(m_defaultDurationFormat, format, "Default Duration Format", "defaultDurationFormat",
               &QXProjectNode::setDefaultDurationFormat);
}

void QXProjectNode::setDefaultSummaryDurationFormat(int32_t format) {
    if (format != m_defaultSummaryDurationFormat)
        change(m_defaultSummaryDurationFormat, format, "Default Summary Duration Format",
               "defaultSummaryDurationFormat", &QXProjectNode::setDefaultSummaryDurationFormat);
}

void QXProjectNode::setScheduleFromStart(bool flag) {
    if (flag != m_scheduleFromStart)
        change(m_scheduleFromStart, flag, "Schedule From Start", "scheduleFromStart",
               &QXProjectNode::setScheduleFromStart);
}

void QXProjectNode::setShowCriticalPath(bool flag) {
    if (flag != m_showCriticalPath)
        change(m_showCriticalPath, flag, "Show Critical Path", "showCriticalPath", &QXProjectNode::setShowCriticalPath);
}

void QXProjectNode::setCalendars(const std::vector<std::shared_ptr<QXCalendarNode>>& calendars) {
    if (calendars == m_calendars)
        return;
    registerUndo("_setCalendars", this, [old = m_calendars](QXProjectNode& node) { node.setCalendars(old); });
    auto old = replaceChildren(*this, m_calendars, calendars);
    auto has = [](const auto& list, const auto& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    // Resources follow their calendars: a calendar that leaves takes the resource's reference with it.
    QXDocumentNode* document = documentNode();
    for (const auto& calendar : old)
        if (!has(m_calendars, calendar) && document)
            if (auto resource = document->taskResourceForId(calendar->taskResourceId());
                resource && resource->calendarReference() &&
                resource->calendarReference()->targetRef().ends_with(calendar->uniqueId()))
                resource->setReferenceForCalendar(nullptr);
    for (const auto& calendar : m_calendars)
        if (!has(old, calendar) && document)
            if (auto resource = document->taskResourceForId(calendar->taskResourceId()))
                resource->setReferenceForCalendar(calendar);
    notifyPropertyChange("calendars");
}

std::shared_ptr<QXCalendarNode>
QXProjectNode::taskCalendarForResource(const std::shared_ptr<QXTaskResourceNode>& resource, bool createIfNeeded) {
    if (!resource || resource->type() != QXTaskResourceNode::WorkType)
        return nullptr;
    for (const auto& calendar : m_calendars)
        if (calendar->resource() == resource)
            return calendar;
    return createIfNeeded ? addCalendarForResource(resource) : nullptr;
}

std::shared_ptr<QXCalendarNode> QXProjectNode::taskCalendarForResourceId(const std::string& identifier,
                                                                         bool createIfNeeded) {
    QXDocumentNode* document = documentNode();
    return document ? taskCalendarForResource(document->taskResourceForId(identifier), createIfNeeded) : nullptr;
}

void QXProjectNode::evaluateCalendars() {
    QXDocumentNode* document = documentNode();
    if (!document || document->loading())
        return;
    // Undo and redo bring the calendars back with the changes they were made for.
    if (auto* undo = document->undoManager(); undo && (undo->isUndoing() || undo->isRedoing()))
        return;
    std::vector<std::shared_ptr<QXCalendarNode>> calendars;
    for (const auto& resource : document->taskResources())
        if (auto calendar = taskCalendarForResource(resource, true))
            calendars.push_back(calendar);
    setCalendars(calendars);
}

std::shared_ptr<QXCalendarNode> QXProjectNode::addCalendarForResource(const std::shared_ptr<QXNode>& resource) {
    auto calendar = std::make_shared<QXCalendarNode>();
    calendar->uniqueId();
    calendar->setBaseCalendar(std::static_pointer_cast<QXProjectNode>(shared_from_this()));
    calendar->setResource(resource);
    auto calendars = m_calendars;
    calendars.push_back(calendar);
    setCalendars(calendars);
    return calendar;
}

std::shared_ptr<QXCalendarNode> QXProjectNode::taskCalendarForId(const std::string& identifier) {
    if (identifier.empty())
        return nullptr;
    if (storedId() == identifier)
        return std::static_pointer_cast<QXProjectNode>(shared_from_this());
    for (const auto& calendar : m_calendars)
        if (calendar->storedId() == identifier)
            return calendar;
    return nullptr;
}

void QXProjectNode::recordChange(const QXNode& node, const std::string& property) {
    m_pendingChanges.emplace_back(node.storedId(), property);
}

void QXProjectNode::attachToDocumentNode(QXDocumentNode* document) {
    QXCalendarNode::attachToDocumentNode(document);
    for (const auto& calendar : m_calendars)
        calendar->attachToDocumentNode(document);
}

void QXProjectNode::detachFromDocumentNode() {
    for (const auto& calendar : m_calendars)
        calendar->detachFromDocumentNode();
    QXCalendarNode::detachFromDocumentNode();
}

void QXProjectNode::detachChildNode(QXNode* child) {
    std::erase_if(m_calendars, [child](const auto& calendar) { return calendar.get() == child; });
    QXCalendarNode::detachChildNode(child);
}

void QXProjectNode::invalidateWorkWeek() {
    QXCalendarNode::invalidateWorkWeek();
    for (const auto& calendar : m_calendars)
        calendar->invalidateWorkWeek();
}

void QXProjectNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfProjectNodeDidChangeProperty, this, key);
}
