#pragma once

#include "model/QXNode.h"
#include "project/QXWorkingTimeNode.h"
#include "utilities/HSDateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A day of a working calendar: a default week day (day type 0 Monday to 6 Sunday) or, with a date, an
// exception day. Its working intervals lie in ascending order without overlaps; none makes it a day off.
// Read and written as "weekday" or "exceptionday".
class QXWeekDayNode : public QXNode {
public:
    // At most this many intervals are added through addWorkingTime.
    static constexpr size_t MaxWorkingTimes = 5;

    QXWeekDayNode() = default;
    explicit QXWeekDayNode(int32_t dayType) : m_dayType(dayType) {}
    // Copies the day type, the date and the intervals.
    QXWeekDayNode(const QXWeekDayNode& other);
    std::shared_ptr<QXNode> copy() const override;

    static std::shared_ptr<QXWeekDayNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                               platform::Error* error = nullptr) {
        return readNode<QXWeekDayNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    // "weekday"; the calendar renames exception days.
    platform::XMLElement XMLElement() const override;

    int32_t dayType() const { return m_dayType; }
    // -1 to 6; other values are a programming error ("Invalid DayType").
    void setDayType(int32_t dayType);
    const std::optional<HSDateTime>& date() const { return m_date; }
    void setDate(const std::optional<HSDateTime>& date) { m_date = date; }
    const std::vector<std::shared_ptr<QXWorkingTimeNode>>& workingTimes() const { return m_workingTimes; }
    void setWorkingTimes(const std::vector<std::shared_ptr<QXWorkingTimeNode>>& workingTimes);

    // Appends an interval after the last one; false for an empty, reversed or day-long interval, one that
    // overlaps, touches or encloses an interval of the day, or when the day is full.
    bool addWorkingTime(const HSDateTime& start, const HSDateTime& end);
    // The same from hours and minutes; false for a negative value.
    bool addWorkingTime(int64_t startHour, int64_t startMinute, int64_t endHour, int64_t endMinute);
    // These three change the list without undo or notification; the calendar's cached work week follows.
    void deleteAllWorkingTime();
    // Removes every interval equal to `time`; false when there is none.
    bool removeWorkingTime(const QXWorkingTimeNode& time);
    // False for an index past the last interval.
    bool removeWorkingTimeAtIndex(size_t index);

    bool isWorkingDay() const { return !m_workingTimes.empty(); }
    std::optional<HSDateTime> startWorkingTime() const;
    std::optional<HSDateTime> endWorkingTime() const;
    int64_t startWorkingSeconds() const { return m_workingTimes.empty() ? 0 : m_workingTimes.front()->startSeconds(); }
    int64_t endWorkingSeconds() const { return m_workingTimes.empty() ? 0 : m_workingTimes.back()->endSeconds(); }
    // The total working time in seconds.
    double duration() const;
    bool isEqual(const QXWeekDayNode& other) const;
    std::string description() const;

    // Arithmetic within the day: the working time inside [moment, moment + window]; the moment is not moved.
    double workingTime(int64_t moment, double window) const;
    // Place the span forward (backward) from the moment, which moves; answer what is left.
    double addDuration(int64_t& moment, double span) const;
    double subtractDuration(int64_t& moment, double span) const;

    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void detachChildNode(QXNode* child) override;
    void notifyPropertyChange(const std::string& key);
    // The owning calendar's cached work week follows its days and their intervals.
    void invalidateCalendarWorkWeek();

private:
    bool validateWorkHours(int64_t start, int64_t end) const;
    // Intervals read from a file in ascending order; overlapping ones become one, so no hour counts twice.
    void mergeOverlappingWorkingTimes();

    std::optional<HSDateTime> m_date;
    int32_t m_dayType = 0;
    std::vector<std::shared_ptr<QXWorkingTimeNode>> m_workingTimes;
};
