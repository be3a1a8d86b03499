#pragma once

#include "model/QXNode.h"
#include "utilities/HSDateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Times of day are dates on 0001-01-01 whose base seconds are the seconds since midnight; moments in the
// working-time arithmetic are base seconds.
HSDateTime timeOfDayWithSeconds(int64_t seconds);
// The seconds since midnight of any date's time of day.
int64_t secondsOfDay(const HSDateTime& date);
inline int64_t secondsOfDay(int64_t moment) {
    return moment - (moment / 86400) * 86400;
}
inline int64_t startOfDay(int64_t moment) {
    return (moment / 86400) * 86400;
}

// One working interval of a day, from a start to an end time of day ("workingtime").
class QXWorkingTimeNode : public QXNode {
public:
    QXWorkingTimeNode() = default;
    QXWorkingTimeNode(const HSDateTime& start, const HSDateTime& end) : m_startTime(start), m_endTime(end) {}
    QXWorkingTimeNode(const QXWorkingTimeNode& other)
        : QXNode(other), m_startTime(other.m_startTime), m_endTime(other.m_endTime) {}
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<QXWorkingTimeNode>(*this); }
    static std::shared_ptr<QXWorkingTimeNode> workingTimeWithStartEndTime(const HSDateTime& start,
                                                                          const HSDateTime& end) {
        return std::make_shared<QXWorkingTimeNode>(start, end);
    }

    static std::shared_ptr<QXWorkingTimeNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                                   platform::Error* error = nullptr) {
        return readNode<QXWorkingTimeNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override;

    const std::optional<HSDateTime>& startTime() const { return m_startTime; }
    const std::optional<HSDateTime>& endTime() const { return m_endTime; }
    // Clearing the start clears the end first; an end before the new start follows it.
    void setStartTime(const std::optional<HSDateTime>& time);
    // A start missing or after the new end follows it.
    void setEndTime(const std::optional<HSDateTime>& time);
    int64_t startSeconds() const { return m_startTime ? secondsOfDay(*m_startTime) : 0; }
    int64_t endSeconds() const { return m_endTime ? secondsOfDay(*m_endTime) : 0; }
    // End minus start in seconds.
    double duration() const { return static_cast<double>(endSeconds() - startSeconds()); }
    bool isEqual(const QXWorkingTimeNode& other) const;

    // Arithmetic within the interval. The moment is read and moved; spans are seconds.
    // The working time of the interval inside the window that starts at the moment; none when they do not meet.
    std::optional<double> workingTime(int64_t& moment, double window) const;
    // Places as much of the span as fits from the moment on; answers the rest.
    double addDuration(int64_t& moment, double span) const;
    // Places as much of the span as fits before the moment; answers the rest.
    double subtractDuration(int64_t& moment, double span) const;

    void notifyPropertyChange(const std::string& key);

private:
    std::optional<HSDateTime> m_startTime;
    std::optional<HSDateTime> m_endTime;
};
