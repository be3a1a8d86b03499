#pragma once

#include "model/QXNode.h"
#include "platform/foundation/Data.h"
#include "platform/xml/XMLDocument.h"
#include "project/HSTimeSpanTask.h"
#include "project/QXWeekDayNode.h"
#include "utilities/HSDateTime.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXProjectNode;
class QXReferenceNode;

// A working calendar: default week days and exception days keyed by their date text ("%04lld-%02d-%02d").
// The project node is the document's base calendar; a work resource's calendar names the project as its base
// and holds only what it overrides. Read and written as "calendar", or alone as a standalone document.
class QXCalendarNode : public QXNode {
public:
    using ExceptionDays = std::map<std::string, std::shared_ptr<QXWeekDayNode>>;

    QXCalendarNode() = default;
    // A copy with a fresh identifier, its references, week days and exception days copied.
    QXCalendarNode(const QXCalendarNode& other);
    std::shared_ptr<QXNode> copy() const override;

    static std::shared_ptr<QXCalendarNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                                platform::Error* error = nullptr) {
        return readNode<QXCalendarNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override;

    // Standalone documents (root element "calendar").
    platform::XMLDocument standaloneCalendarXML() const;
    platform::Data standaloneCalendarData() const;
    static bool isValidStandaloneXML(const platform::XMLDocument& document);
    // Null with the error for bytes that are not a whole XML document or whose root is not "calendar". Parsing
    // reads neither the network nor a DTD nor external entities.
    static std::shared_ptr<QXCalendarNode> withStandaloneCalendarData(const platform::Data& data,
                                                                      platform::Error* error = nullptr);
    static std::shared_ptr<QXCalendarNode> withStandaloneCalendarXML(const platform::XMLDocument& document,
                                                                     platform::Error* error = nullptr);
    // "userCalendar.xml" in the application-support folder; the bundle's "defaultCalendar.xml".
    static std::string userCalendarPath();
    static std::string defaultCalendarPath();
    // The user's calendar, else the bundle's, else 7 days off named "Default calendar".
    static std::shared_ptr<QXCalendarNode> defaultUserCalendar();
    // Days 0 to 4 get 08:00-12:00 and 13:00-17:00.
    static std::shared_ptr<QXWeekDayNode> initializeWeekDay(const std::shared_ptr<QXWeekDayNode>& day);

    // The resource's name, else the stored name, else "Calendar".
    virtual std::string name() const;
    void setName(const std::string& name) { m_name = name; }
    std::shared_ptr<QXNode> resource() const;
    std::string taskResourceId() const;
    const std::shared_ptr<QXReferenceNode>& resourceReference() const { return m_resourceRef; }
    void setResource(const std::shared_ptr<QXNode>& resource);
    std::shared_ptr<QXCalendarNode> baseCalendar() const;
    // No undo, no notification.
    void setBaseCalendar(const std::shared_ptr<QXCalendarNode>& calendar);
    bool isBaseCalendar() const { return !baseCalendar(); }

    // Default week days. A base calendar answers the first of its days of the type; a derived calendar its
    // own, else its base calendar's. A type outside 0..6 is a programming error ("day is invalid").
    std::shared_ptr<QXWeekDayNode> defaultDay(int32_t dayType) const;
    const std::vector<std::shared_ptr<QXWeekDayNode>>& defaultDays() const { return m_weekDays; }
    void setDefaultDays(const std::vector<std::shared_ptr<QXWeekDayNode>>& days);
    bool setDefaultDay(const std::shared_ptr<QXWeekDayNode>& day);

    // Exception days.
    const ExceptionDays& days() const { return m_exceptionDays; }
    void setDays(const ExceptionDays& days);
    bool addDay(const std::shared_ptr<QXWeekDayNode>& day);
    // An exception day of type 0 with the standard hours.
    std::shared_ptr<QXWeekDayNode> addDayForDate(const std::optional<HSDateTime>& date);
    bool removeDate(const std::optional<HSDateTime>& date);
    bool removeDay(const std::shared_ptr<QXWeekDayNode>& day);
    void removeDates(const std::vector<HSDateTime>& dates);

    // The day that applies to a date: own exception day, base calendar's exception day, own week day, base
    // calendar's week day. exceptionsOnly stops after the own exception days.
    std::shared_ptr<QXWeekDayNode> day(const HSDateTime& date, bool exceptionsOnly) const;
    bool isWorkingDay(const HSDateTime& date) const;

    double workWeekInSeconds() const { return m_workWeek; }
    // Drops the cached work week after a change of the week (a project's resource calendars drop theirs too).
    virtual void invalidateWorkWeek() { m_workWeek = 0; }
    void setWorkWeekInSeconds(double seconds) { m_workWeek = seconds; }
    void updateWorkWeek();

    // Working-time arithmetic across days (QXCalendarNode+Arithmetic.cpp). initType 0 keeps the time of day,
    // 1 moves to the day's end of work, 2 to its start.
    HSDateTime nextWorkingDay(const HSDateTime& date, bool backwards, int initType);
    HSDateTime findNearestWorkingDay(const HSDateTime& date, bool backwards, int initType);
    std::optional<HSTimeSpanTask> workingTime(const HSDateTime& date, const HSTimeSpanTask& span);
    bool hasWorkingTime(const HSDateTime& date, const HSTimeSpanTask& span);
    // Skips whole weeks of the day count from the moment; answers the working seconds skipped.
    double duration(HSDateTime& date, double& numDays, bool backwards);
    HSDateTime finishDate(const HSDateTime& date, const HSTimeSpanTask& span, bool elapsed);
    HSDateTime startDate(const HSDateTime& date, const HSTimeSpanTask& span, bool elapsed);
    HSTimeSpanTask timeSpanStartDate(const HSDateTime& start, const HSDateTime& end, bool elapsed);

    // The same on base seconds.
    int64_t nextWorkingMoment(int64_t moment, bool backwards, int initType);
    int64_t nearestWorkingMoment(int64_t moment, bool backwards, int initType);
    std::optional<double> workingSeconds(int64_t moment, double span);
    double skipWeeks(int64_t& moment, double& numDays, bool backwards);
    int64_t finishMoment(int64_t moment, double span, bool elapsed);
    int64_t startMoment(int64_t moment, double span, bool elapsed);

    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void detachChildNode(QXNode* child) override;
    virtual void notifyPropertyChange(const std::string& key);

protected:
    // Gives copied references and days this calendar as their parent.
    void adoptChildren();
    // The project's working minutes per day, which the arithmetic's day step uses; 0 outside a document.
    virtual int64_t workingMinutesPerDay() const;
    // The calendar element without renaming: identifier, references, week days, exception days by date.
    platform::XMLElement calendarElement(bool withReferences) const;
    // Reads references and days; false at the first day that reports an error.
    bool readCalendarElement(const platform::XMLElement& element, platform::Error* error);

private:
    // The day for a moment, never null: a calendar missing the day falls back to the project's day, then to
    // the standard week (Monday to Friday, 08:00-12:00 and 13:00-17:00).
    const QXWeekDayNode& dayForMoment(int64_t moment) const;
    const QXWeekDayNode& weekDayForType(int32_t dayType) const;
    std::shared_ptr<QXProjectNode> documentProject() const;
    void warnOfFallback(int32_t dayType) const;
    std::shared_ptr<QXWeekDayNode> exceptionDay(const std::string& key) const;
    // Guard of every walk: false when the week has no working time.
    bool hasWorkWeek();
    int64_t walk(int64_t moment, double span, bool backwards, bool limitToTaskDates);
    std::shared_ptr<QXReferenceNode> makeReference(const std::string& target);

    std::shared_ptr<QXReferenceNode> m_baseCalendarRef;
    std::shared_ptr<QXReferenceNode> m_resourceRef;
    std::vector<std::shared_ptr<QXWeekDayNode>> m_weekDays;
    ExceptionDays m_exceptionDays;
    double m_workWeek = 0;
    std::string m_name;
    mutable bool m_warnedFallback = false;
};
