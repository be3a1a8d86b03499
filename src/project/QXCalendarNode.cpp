/*
 * Holds a working calendar made of week days and date-keyed exception days, reads and writes it as
 * XML, and answers which day applies to a date or moment. A lookup falls from the calendar's own
 * days to those of its base calendar, then to the document's project, and last to a built-in week.
 * The base calendar and the resource are kept as references and resolved on demand, so either may
 * be absent while its identifier is known. Edits of single days change a copy of the container and
 * pass it to setDefaultDays() or setDays(), which register undo, correct parents and notify.
 */
#include "project/QXCalendarNode.h"
#include "project/QXNodeLists.h"

#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/xml/XMLElement.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskResourceNode.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QuennixErrors.h"

#include <algorithm>
#include <filesystem>

namespace {

// The zero-padded text sorts like the dates themselves for four-digit years, so walking the map,
// as calendarElement() does, goes in date order.
std::string keyForDate(const HSDateTime& date) {
    return date.XMLDateString();
}

// Position counts: the same days in another order are a difference, and so are lists of unequal
// length. Two null entries are equal, a null and a day are not.
bool equalDays(const std::vector<std::shared_ptr<QXWeekDayNode>>& a,
               const std::vector<std::shared_ptr<QXWeekDayNode>>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x == y || (x && y && x->isEqual(*y)); });
}

// Days under the same key are compared by pointer first and then by value, so the maps must not
// hold null days.
bool equalMaps(const QXCalendarNode::ExceptionDays& a, const QXCalendarNode::ExceptionDays& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && (x.second == y.second || x.second->isEqual(*y.second));
    });
}

// The standard week, for calendars that miss a day.
const QXWeekDayNode& standardDay(int64_t dayType) {
    // Built once on first use and kept until the program ends, so references into it stay valid.
    static const std::vector<std::shared_ptr<QXWeekDayNode>> week = [] {
        std::vector<std::shared_ptr<QXWeekDayNode>> days;
        // Types are added in ascending order, which makes each day's index equal to its type; the
        // lookup below relies on that.
        for (int32_t type = 0; type < 7; ++type)
            days.push_back(QXCalendarNode::initializeWeekDay(std::make_shared<QXWeekDayNode>(type)));
        return days;
    }();
    // Clamping keeps at() from throwing: type 9 gives day 6 and type -1 gives day 0.
    return *week.at(static_cast<size_t>(std::clamp<int64_t>(dayType, 0, 6)));
}

} // namespace

// Children are copied deeply, so editing a day of the copy leaves the source as it was. The
// fallback warning flag is not taken over, so the copy can warn once itself.
QXCalendarNode::QXCalendarNode(const QXCalendarNode& other)
    : QXNode(other), m_workWeek(other.m_workWeek), m_name(other.m_name) {
    if (other.m_baseCalendarRef)
        m_baseCalendarRef = std::static_pointer_cast<QXReferenceNode>(other.m_baseCalendarRef->copy());
    if (other.m_resourceRef)
        m_resourceRef = std::static_pointer_cast<QXReferenceNode>(other.m_resourceRef->copy());
    // Days are dereferenced without a check here and in most loops below; neither container may
    // hold a null day.
    for (const auto& day : other.m_weekDays)
        m_weekDays.push_back(std::static_pointer_cast<QXWeekDayNode>(day->copy()));
    for (const auto& [key, day] : other.m_exceptionDays)
        m_exceptionDays[key] = std::static_pointer_cast<QXWeekDayNode>(day->copy());
    uniqueId();
}

std::shared_ptr<QXNode> QXCalendarNode::copy() const {
    auto calendar = std::make_shared<QXCalendarNode>(*this);
    // The copy constructor does not make the new calendar the parent of the copied children, so
    // this step has to follow it.
    calendar->adoptChildren();
    return calendar;
}

void QXCalendarNode::adoptChildren() {
    for (auto* reference : {m_baseCalendarRef.get(), m_resourceRef.get()})
        if (reference)
            reference->setParentNode(this);
    for (const auto& day : m_weekDays)
        day->setParentNode(this);
    for (const auto& [key, day] : m_exceptionDays)
        day->setParentNode(this);
}

// The target must already carry its "calendar:" or "resource:" prefix. The result is not stored
// here; the caller assigns it to the member it is meant for.
std::shared_ptr<QXReferenceNode> QXCalendarNode::makeReference(const std::string& target) {
    auto reference = std::make_shared<QXReferenceNode>();
    reference->setTargetRef(target);
    reference->setParentNode(this);
    return reference;
}

bool QXCalendarNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    readCalendarElement(element, error);
    return true;
}

bool QXCalendarNode::readCalendarElement(const platform::XMLElement& element, platform::Error* error) {
    // Both spellings are accepted: "c1" becomes "calendar:c1", while "calendar:c1" is taken as it
    // is. An empty attribute counts as none.
    if (auto base = element.attributeValue("basecalendar.ref"); base && !base->empty())
        m_baseCalendarRef = makeReference(base->starts_with("calendar:") ? *base : "calendar:" + *base);
    if (auto resource = element.attributeValue("resource.ref"); resource && !resource->empty())
        m_resourceRef = makeReference("resource:" + *resource);
    for (const auto& child : element.elementsForName("weekday")) {
        auto day = QXWeekDayNode::withParentXMLElement(this, child, error);
        if (!day)
            return false;
        // Days are appended without looking for duplicates. If two have the same type both are
        // kept and written back, but defaultDay() answers the first.
        m_weekDays.push_back(day);
    }
    for (const auto& child : element.elementsForName("exceptionday")) {
        auto day = QXWeekDayNode::withParentXMLElement(this, child, error);
        if (!day)
            return false;
        // Without a date there is no key to store the day under, so it is dropped, and its link to
        // this calendar is cleared first.
        if (!day->date()) {
            day->setParentNode(nullptr);
            continue;
        }
        // When two elements name the same date the later one wins and the earlier loses its
        // parent. The index operator may insert an empty entry here, which the assignment below
        // fills at once.
        if (auto old = m_exceptionDays[keyForDate(*day->date())]; old && old != day)
            old->setParentNode(nullptr);
        m_exceptionDays[keyForDate(*day->date())] = day;
    }
    return true;
}

platform::XMLElement QXCalendarNode::calendarElement(bool withReferences) const {
    uniqueId();
    platform::XMLElement element = QXNode::XMLElement();
    element.setName("calendar");
    if (withReferences) {
        if (m_baseCalendarRef) {
            // baseCalendar() is also null when the reference leads back to this calendar; the
            // stored identifier is written in that case too.
            auto base = baseCalendar();
            element.addAttribute("basecalendar.ref", base ? base->uniqueId() : m_baseCalendarRef->targetReferenceId());
        }
        // Until the resource is found, its identifier as read is kept rather than lost.
        if (m_resourceRef) {
            auto node = resource();
            element.addAttribute("resource.ref", node ? node->uniqueId() : m_resourceRef->targetReferenceId());
        }
    }
    for (const auto& day : m_weekDays)
        element.addChild(day->XMLElement());
    for (const auto& [key, day] : m_exceptionDays) {
        platform::XMLElement child = day->XMLElement();
        // The reader tells the two kinds of day apart by element name alone, so without the new
        // name an exception day would not come back as one.
        child.setName("exceptionday");
        element.addChild(child);
    }
    return element;
}

platform::XMLElement QXCalendarNode::XMLElement() const {
    return calendarElement(true);
}

platform::XMLDocument QXCalendarNode::standaloneCalendarXML() const {
    return platform::XMLDocument(calendarElement(false));
}

platform::Data QXCalendarNode::standaloneCalendarData() const {
    // The attribute is inserted just before the end of the declaration, so version="1.0" is then
    // followed by standalone="yes". Text without a declaration is left unchanged.
    std::string text = standaloneCalendarXML().XMLData().string();
    // A standalone calendar says so in its declaration.
    if (text.starts_with("<?xml") && text.find("standalone=") == std::string::npos)
        if (const size_t end = text.find("?>"); end != std::string::npos)
            text.insert(end, " standalone=\"yes\"");
    return platform::Data(std::string_view(text));
}

bool QXCalendarNode::isValidStandaloneXML(const platform::XMLDocument& document) {
    // The order of the tests matters: the name is asked for only once the document and its root
    // are known to exist.
    return document && document.rootElement() && document.rootElement().name() == "calendar";
}

std::shared_ptr<QXCalendarNode> QXCalendarNode::withStandaloneCalendarData(const platform::Data& data,
                                                                           platform::Error* error) {
    // A local error is needed because the caller may pass none, and because tidying can yield a
    // document and still report a problem.
    platform::Error parseError;
    auto document = platform::XMLDocument::withData(data, platform::XMLDocumentTidyXML, &parseError);
    // A document that had to be repaired is refused: a damaged calendar never reads as if whole.
    if (!document || !parseError.domain.empty()) {
        // The parser's own error is passed on if there is one; a missing document without an error
        // gets the general message.
        platform::setError(error, parseError.domain.empty()
                                      ? errorWithFailureReason(platform::localizedString("Invalid calendar document."))
                                      : parseError);
        return nullptr;
    }
    return withStandaloneCalendarXML(document, error);
}

std::shared_ptr<QXCalendarNode> QXCalendarNode::withStandaloneCalendarXML(const platform::XMLDocument& document,
                                                                          platform::Error* error) {
    if (!isValidStandaloneXML(document)) {
        platform::setError(error, errorWithFailureReason(platform::localizedString("Invalid calendar document.")));
        return nullptr;
    }
    // The calendar is read without a parent, so it belongs to no document until the caller places
    // it in one.
    return withParentXMLElement(nullptr, document.rootElement(), error);
}

// Empty when there is no application-support folder; defaultUserCalendar() takes that as having no
// user file.
std::string QXCalendarNode::userCalendarPath() {
    const std::string folder = platform::FileManager::applicationSupportPath();
    return folder.empty() ? std::string() : (std::filesystem::path(folder) / "userCalendar.xml").string();
}

std::string QXCalendarNode::defaultCalendarPath() {
    return platform::Bundle::main().pathForResource("defaultCalendar", "xml");
}

// Which file is used depends on existence alone. If the chosen file cannot be read or parsed, the
// result is the built-in calendar below, without a try at another file.
std::shared_ptr<QXCalendarNode> QXCalendarNode::defaultUserCalendar() {
    std::string path = userCalendarPath();
    // With an error code exists() does not throw, and a check that fails counts as a missing file.
    std::error_code ignored;
    if (path.empty() || !std::filesystem::exists(path, ignored))
        path = defaultCalendarPath();
    if (!path.empty())
        if (platform::Data data; platform::Data::readFile(path, data)) {
            platform::Error error;
            if (auto calendar = withStandaloneCalendarData(data, &error))
                return calendar;
            platform::log("Calendar file '" + path + "' cannot be read: " + error.localizedDescription());
        }
    auto calendar = std::make_shared<QXCalendarNode>();
    // The days do not pass through initializeWeekDay(), so they get no working hours.
    for (int32_t type = 0; type < 7; ++type)
        calendar->setDefaultDay(std::make_shared<QXWeekDayNode>(type));
    calendar->m_name = platform::localizedString("Default calendar");
    return calendar;
}

// Two spans of 4 hours give 8 hours a day and 40 for the week. Types 5 and 6 come back without
// added hours, and null comes back as null.
std::shared_ptr<QXWeekDayNode> QXCalendarNode::initializeWeekDay(const std::shared_ptr<QXWeekDayNode>& day) {
    if (day && day->dayType() >= 0 && day->dayType() <= 4) {
        day->addWorkingTime(8, 0, 12, 0);
        day->addWorkingTime(13, 0, 17, 0);
    }
    return day;
}

std::string QXCalendarNode::name() const {
    // The reference can lead to a node of another kind, hence the checked cast. A name set on the
    // resource hides the calendar's stored name.
    if (auto owner = std::dynamic_pointer_cast<QXTaskResourceNode>(resource()); owner && owner->name())
        return *owner->name();
    return m_name.empty() ? platform::localizedString("Calendar") : m_name;
}

std::shared_ptr<QXNode> QXCalendarNode::resource() const {
    if (!m_resourceRef)
        return nullptr;
    auto value = m_resourceRef->targetValue();
    // The target value can hold other types than a node; those give null, as an unresolved
    // reference does.
    auto* node = std::get_if<std::shared_ptr<QXNode>>(&value);
    return node ? *node : nullptr;
}

// Works on the stored reference alone, so the identifier is available even while resource() finds
// no node.
std::string QXCalendarNode::taskResourceId() const {
    return m_resourceRef ? m_resourceRef->targetReferenceId() : std::string();
}

void QXCalendarNode::setResource(const std::shared_ptr<QXNode>& node) {
    const std::string identifier = node ? node->uniqueId() : std::string();
    // Comparing identifiers also covers clearing a calendar that has no resource: both are empty,
    // and neither undo nor notification follows.
    if (identifier == taskResourceId())
        return;
    // The old resource has to be captured before the reference is dropped, since resource()
    // answers null afterwards. Undo runs this same method, which registers the opposite step for
    // redo.
    registerUndo("_Task Resource", this, [old = resource()](QXCalendarNode& calendar) { calendar.setResource(old); });
    if (auto old = std::exchange(m_resourceRef, nullptr))
        old->setParentNode(nullptr);
    if (!identifier.empty())
        m_resourceRef = makeReference("resource:" + identifier);
    notifyPropertyChange("taskResourceRef");
}

std::shared_ptr<QXCalendarNode> QXCalendarNode::baseCalendar() const {
    if (!m_baseCalendarRef)
        return nullptr;
    auto value = m_baseCalendarRef->targetValue();
    auto* node = std::get_if<std::shared_ptr<QXNode>>(&value);
    auto calendar = node ? std::dynamic_pointer_cast<QXCalendarNode>(*node) : nullptr;
    // A calendar is never its own base; otherwise defaultDay() and day() would call themselves
    // without end.
    return calendar.get() == this ? nullptr : calendar;
}

void QXCalendarNode::setBaseCalendar(const std::shared_ptr<QXCalendarNode>& calendar) {
    if (auto old = std::exchange(m_baseCalendarRef, nullptr))
        old->setParentNode(nullptr);
    if (calendar)
        m_baseCalendarRef = makeReference("calendar:" + calendar->uniqueId());
}

// The search climbs the whole chain of base calendars: if type 5 is missing here and in the base,
// the base's own base is asked. Null means that no calendar in the chain has the type.
std::shared_ptr<QXWeekDayNode> QXCalendarNode::defaultDay(int32_t dayType) const {
    if (dayType < 0 || dayType > 6)
        platform::assertionFailure("day is invalid");
    for (const auto& day : m_weekDays)
        if (day->dayType() == dayType)
            return day;
    if (auto base = baseCalendar())
        return base->defaultDay(dayType);
    return nullptr;
}

void QXCalendarNode::setDefaultDays(const std::vector<std::shared_ptr<QXWeekDayNode>>& days) {
    if (days == m_weekDays || equalDays(days, m_weekDays))
        return;
    // The undo step keeps the old list, which shares the day nodes instead of copying them, so it
    // brings back the same objects.
    registerUndo("_Default days", this, [old = m_weekDays](QXCalendarNode& node) { node.setDefaultDays(old); });
    replaceChildren(*this, m_weekDays, days);
    // The cached total is dropped before observers are told, so none of them reads the sum of the
    // old week.
    invalidateWorkWeek();
    notifyPropertyChange("defaultDays");
}

bool QXCalendarNode::setDefaultDay(const std::shared_ptr<QXWeekDayNode>& day) {
    if (!day || day->dayType() < 0 || day->dayType() > 6)
        return false;
    // The comparison includes days inherited from the base calendar. A derived calendar therefore
    // does not store a day equal to the one it would inherit, and the answer is false.
    auto current = defaultDay(day->dayType());
    if (current && current->isEqual(*day))
        return false;
    // The change is made on a copy because setDefaultDays() compares the new list with m_weekDays;
    // editing the member directly would look like no change and skip undo and notification.
    auto days = m_weekDays;
    auto it = std::find_if(days.begin(), days.end(), [&](const auto& d) { return d->dayType() == day->dayType(); });
    if (it != days.end())
        *it = day;
    else
        days.push_back(day);
    setDefaultDays(days);
    return true;
}

// The cached work week stays valid here, because updateWorkWeek() adds up default days and ignores
// exceptions.
void QXCalendarNode::setDays(const ExceptionDays& days) {
    if (equalMaps(days, m_exceptionDays))
        return;
    registerUndo("_Exception days", this, [old = m_exceptionDays](QXCalendarNode& node) { node.setDays(old); });
    auto old = std::exchange(m_exceptionDays, days);
    for (const auto& entry : old) {
        const auto& day = entry.second;
        // A day may move to another key and still belong to the calendar, so it is looked for by
        // pointer among all new entries and loses its parent only if it is gone.
        if (std::none_of(m_exceptionDays.begin(), m_exceptionDays.end(),
                         [&](const auto& e) { return e.second == day; }))
            day->setParentNode(nullptr);
    }
    for (const auto& [key, day] : m_exceptionDays)
        if (day->parentNode() != this)
            day->setParentNode(this);
    notifyPropertyChange("exceptionDays");
}

// Replaces an exception day already stored for the date. True means that the day was accepted,
// even if an equal one was there and nothing changed.
bool QXCalendarNode::addDay(const std::shared_ptr<QXWeekDayNode>& day) {
    if (!day || !day->date())
        return false;
    auto days = m_exceptionDays;
    days[keyForDate(*day->date())] = day;
    setDays(days);
    return true;
}

std::shared_ptr<QXWeekDayNode> QXCalendarNode::addDayForDate(const std::optional<HSDateTime>& date) {
    if (!date)
        return nullptr;
    // Type 0 is used whatever weekday the date falls on, because initializeWeekDay() gives hours
    // to types 0 to 4 only. An exception added on a Sunday thus starts with 8 working hours.
    auto day = std::make_shared<QXWeekDayNode>(0);
    day->setDate(HSDateTime::withYearsMonthDay(date->year(), date->month(), date->day()));
    initializeWeekDay(day);
    return addDay(day) ? day : nullptr;
}

bool QXCalendarNode::removeDate(const std::optional<HSDateTime>& date) {
    if (!date || !m_exceptionDays.contains(keyForDate(*date)))
        return false;
    auto days = m_exceptionDays;
    days.erase(keyForDate(*date));
    setDays(days);
    return true;
}

// Only the date of the given day counts: the exception stored for that date is removed, even if it
// is a different object.
bool QXCalendarNode::removeDay(const std::shared_ptr<QXWeekDayNode>& day) {
    return day && day->date() && removeDate(day->date());
}

// One call of setDays() makes the whole removal a single undo step and a single notification.
// Dates without an exception are passed over.
void QXCalendarNode::removeDates(const std::vector<HSDateTime>& dates) {
    if (dates.empty())
        return;
    auto days = m_exceptionDays;
    for (const auto& date : dates)
        days.erase(keyForDate(date));
    setDays(days);
}

std::shared_ptr<QXWeekDayNode> QXCalendarNode::exceptionDay(const std::string& key) const {
    auto it = m_exceptionDays.find(key);
    return it == m_exceptionDays.end() ? nullptr : it->second;
}

std::shared_ptr<QXWeekDayNode> QXCalendarNode::day(const HSDateTime& date, bool exceptionsOnly) const {
    if (!m_exceptionDays.empty())
        if (auto own = exceptionDay(keyForDate(date)))
            return own;
    if (exceptionsOnly)
        return nullptr;
    // The base is asked for exceptions only, so its holiday beats a week day of this calendar but
    // its ordinary week day does not. This reaches one level up, unlike the search in
    // defaultDay().
    if (auto base = baseCalendar())
        if (auto exception = base->day(date, true))
            return exception;
    return defaultDay(static_cast<int32_t>(date.weekdayType()));
}

// The reference points into a calendar's own days or the standard week, so it must not be kept
// across a change of the days.
const QXWeekDayNode& QXCalendarNode::dayForMoment(int64_t moment) const {
    // The lower limit of 1 places zero and negative moments on the first day: 1 / 86400 is 0,
    // which gives type 0.
    const int64_t dayStart = std::max<int64_t>(startOfDay(moment), 1);
    // Without exception days here or in the base calendar only the week day counts; base seconds start on the
    // first day of year 1, a Monday (week-day type 0).
    if (m_exceptionDays.empty()) {
        auto base = m_baseCalendarRef ? baseCalendar() : nullptr;
        // This path saves building a date and its text key. Moment 500000 lies in the day starting
        // at 432000, and 432000 / 86400 % 7 is 5, a Saturday. If no such week day is found, the
        // full search below runs.
        if (!base || base->m_exceptionDays.empty())
            if (auto found = defaultDay(static_cast<int32_t>(dayStart / 86400 % 7)))
                return *found;
    }
    auto date = HSDateTime::dateTimeWithBaseSeconds(dayStart);
    // A moment that gives no date is treated as a standard Monday with working hours.
    if (!date)
        return standardDay(0);
    if (auto found = day(*date, false))
        return *found;
    warnOfFallback(static_cast<int32_t>(date->weekdayType()));
    // The project is asked for its full answer, so its exception days count here as well as its
    // week days.
    if (auto project = documentProject())
        if (auto found = project->day(*date, false))
            return *found;
    return standardDay(date->weekdayType());
}

// Follows the same fallbacks as dayForMoment() but leaves out exception days, since a type belongs
// to no particular date.
const QXWeekDayNode& QXCalendarNode::weekDayForType(int32_t dayType) const {
    if (auto found = defaultDay(dayType))
        return *found;
    warnOfFallback(dayType);
    if (auto project = documentProject())
        if (auto found = project->defaultDay(dayType))
            return *found;
    return standardDay(dayType);
}

std::shared_ptr<QXProjectNode> QXCalendarNode::documentProject() const {
    auto project = documentNode() ? std::static_pointer_cast<QXProjectNode>(documentNode()->project()) : nullptr;
    // For the project itself the answer is null, so a fallback does not repeat the search that has
    // just failed.
    return project.get() == this ? nullptr : project;
}

void QXCalendarNode::warnOfFallback(int32_t dayType) const {
    // Lookups run very often, so each calendar object logs once, with the first type it missed.
    // The flag is mutable because the lookups are const.
    if (std::exchange(m_warnedFallback, true))
        return;
    platform::logf("Getting defaultDay failed (dt %i, days %zu, obj %s); the project's standard calendar is used",
                   dayType, m_weekDays.size(), storedId().c_str());
}

bool QXCalendarNode::isWorkingDay(const HSDateTime& date) const {
    return dayForMoment(date.baseSeconds()).isWorkingDay();
}

// With the standard week the sum is 5 times 28800, or 144000 seconds. Missing days count with
// their fallback hours.
void QXCalendarNode::updateWorkWeek() {
    m_workWeek = 0;
    for (int32_t type = 0; type < 7; ++type)
        m_workWeek += weekDayForType(type).duration();
}

int64_t QXCalendarNode::workingMinutesPerDay() const {
    if (!documentNode())
        return 0;
    // Asks the document directly instead of documentProject(), which would give null when this
    // calendar is the project.
    auto project = documentNode()->project();
    return project ? project->workingTimePerDay() : 0;
}

void QXCalendarNode::attachToDocumentNode(QXDocumentNode* document) {
    QXNode::attachToDocumentNode(document);
    for (auto* reference : {m_baseCalendarRef.get(), m_resourceRef.get()})
        if (reference)
            reference->attachToDocumentNode(document);
    for (const auto& day : m_weekDays)
        day->attachToDocumentNode(document);
    for (const auto& [key, day] : m_exceptionDays)
        day->attachToDocumentNode(document);
}

// Runs in the opposite order to attaching: the children go first and the calendar's own detachment
// comes last.
void QXCalendarNode::detachFromDocumentNode() {
    for (auto* reference : {m_baseCalendarRef.get(), m_resourceRef.get()})
        if (reference)
            reference->detachFromDocumentNode();
    for (const auto& day : m_weekDays)
        day->detachFromDocumentNode();
    for (const auto& [key, day] : m_exceptionDays)
        day->detachFromDocumentNode();
    QXNode::detachFromDocumentNode();
}

// Only drops the calendar's hold on the child, with no undo step or notification. Releasing it may
// destroy the child, so the pointer is compared but never dereferenced.
void QXCalendarNode::detachChildNode(QXNode* child) {
    if (m_baseCalendarRef.get() == child)
        m_baseCalendarRef.reset();
    else if (m_resourceRef.get() == child)
        m_resourceRef.reset();
    std::erase_if(m_weekDays, [child](const auto& day) { return day.get() == child; });
    std::erase_if(m_exceptionDays, [child](const auto& entry) { return entry.second.get() == child; });
}

// Without a broadcaster nothing is sent. Observers receive the key as plain text, so the strings
// passed by the setters above must match what they compare against.
void QXCalendarNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfCalendarNodeDidChangeProperty, this, key);
}
