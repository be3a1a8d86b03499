#pragma once

#include "project/QXCalendarNode.h"
#include "project/QXProjectWorkingTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The settings of a project document and its base working calendar: project start and finish, the default
// start and finish times of a working day, working time per day and week (minutes) and working days per
// month, the default duration formats, the scheduling direction and the critical-path switch. It owns one
// derived calendar per work resource. Read and written as "projectmanagement".
class QXTaskResourceNode;

class QXProjectNode : public QXCalendarNode {
public:
    // What a missing or unusable user default falls back to: 8 hours a day, 40 a week, 20 days a month, days.
    static constexpr double DefaultHoursPerDay = 8;
    static constexpr double DefaultHoursPerWeek = 40;
    static constexpr int64_t DefaultDaysPerMonth = 20;
    static constexpr int32_t DefaultDurationUnit = 7;

    // The settings defaults, without week days.
    QXProjectNode();
    QXProjectNode(const QXProjectNode& other);
    std::shared_ptr<QXNode> copy() const override;
    // A new project: the settings defaults and the user's default calendar.
    static std::shared_ptr<QXProjectNode> projectNode();

    static std::shared_ptr<QXProjectNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                               platform::Error* error = nullptr);
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override;

    std::string name() const override;

    const HSDateTime& defaultStartTime() const { return m_defStartTime; }
    const HSDateTime& defaultFinishTime() const { return m_defFinishTime; }
    const HSDateTime& projectStartDate() const { return m_startDate; }
    const HSDateTime& projectFinishDate() const { return m_finishDate; }
    int64_t workingTimePerDay() const { return m_workingTimePerDay; }
    int64_t workingTimePerWeek() const { return m_workingTimePerWeek; }
    int64_t workingDaysPerMonth() const { return m_workingDaysPerMonth; }
    int32_t weekStartDay() const { return m_weekStartDay; }
    int32_t defaultDurationFormat() const { return m_defaultDurationFormat; }
    int32_t defaultSummaryDurationFormat() const { return m_defaultSummaryDurationFormat; }
    bool scheduleFromStart() const { return m_scheduleFromStart; }
    bool showCriticalPath() const { return m_showCriticalPath; }
    // Seconds of one working day.
    double defaultDuration() const { return static_cast<double>(m_workingTimePerDay * 60); }
    QXProjectWorkingTime workingTime() const {
        return {m_workingTimePerDay, m_workingTimePerWeek, m_workingDaysPerMonth};
    }

    void setDefaultStartTime(const HSDateTime& time);
    void setDefaultFinishTime(const HSDateTime& time);
    // Stores the date's day at the default start time.
    void setProjectStartDate(const HSDateTime& date);
    // Stores the date's day at the default finish time; ignored outside the task-date range.
    void setProjectFinishDate(const HSDateTime& date);
    // Values that are not positive are refused.
    void setWorkingTimePerDay(int64_t minutes);
    void setWorkingTimePerWeek(int64_t minutes);
    void setWorkingDaysPerMonth(int64_t days);
    void setWeekStartDay(int32_t day);
    void setDefaultDurationFormat(int32_t format);
    void setDefaultSummaryDurationFormat(int32_t format);
    void setScheduleFromStart(bool flag);
    void setShowCriticalPath(bool flag);

    // Resource calendars.
    const std::vector<std::shared_ptr<QXCalendarNode>>& calendars() const { return m_calendars; }
    void setCalendars(const std::vector<std::shared_ptr<QXCalendarNode>>& calendars);
    // A new calendar derived from this one for the resource, added to the list.
    std::shared_ptr<QXCalendarNode> addCalendarForResource(const std::shared_ptr<QXNode>& resource);
    // The calendar of a work resource, made when asked; null for a material.
    std::shared_ptr<QXCalendarNode> taskCalendarForResource(const std::shared_ptr<QXTaskResourceNode>& resource,
                                                            bool createIfNeeded);
    std::shared_ptr<QXCalendarNode> taskCalendarForResourceId(const std::string& identifier, bool createIfNeeded);
    // One calendar per work resource of the document, in the order of the resources; others are dropped.
    void evaluateCalendars();
    // This node for its own identifier, else the resource calendar with it.
    std::shared_ptr<QXCalendarNode> taskCalendarForId(const std::string& identifier);

    // Changes the scheduling engine has yet to plan: (node identifier, property), oldest first.
    const std::vector<std::pair<std::string, std::string>>& pendingChanges() const { return m_pendingChanges; }
    void recordChange(const QXNode& node, const std::string& property);
    void clearPendingChanges() { m_pendingChanges.clear(); }

    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void detachChildNode(QXNode* child) override;
    void notifyPropertyChange(const std::string& key) override;
    void invalidateWorkWeek() override;

protected:
    int64_t workingMinutesPerDay() const override { return m_workingTimePerDay; }

private:
    void setDefaults();
    void applyDefaultCalendar(bool exceptionsToo);
    template <class Value, class Setter>
    void change(Value& field, const Value& value, const char* undoName, const char* key, Setter setter);

    std::vector<std::shared_ptr<QXCalendarNode>> m_calendars;
    HSDateTime m_defStartTime;
    HSDateTime m_defFinishTime;
    HSDateTime m_startDate;
    HSDateTime m_finishDate;
    int64_t m_workingTimePerDay = 0;
    int64_t m_workingTimePerWeek = 0;
    int64_t m_workingDaysPerMonth = 0;
    int32_t m_weekStartDay = 6;
    int32_t m_defaultDurationFormat = DefaultDurationUnit;
    int32_t m_defaultSummaryDurationFormat = 21;
    bool m_scheduleFromStart = true;
    bool m_showCriticalPath = false;
    std::vector<std::pair<std::string, std::string>> m_pendingChanges;
};
