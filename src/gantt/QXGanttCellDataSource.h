#pragma once

#include "project/HSTimeSpanTask.h"
#include "utilities/HSDateTime.h"

#include <optional>
#include <string>

class QXDocumentNode;
class QXGanttTimeHolder;

// The chart's one time axis: x = (time - start time) in seconds x points per second. Every Gantt cell converts
// between times and x only through it.
class QXGanttCellDataSource {
public:
    virtual ~QXGanttCellDataSource() = default;
    // The span text of one bottom-tier cell ("1D").
    virtual std::string timeSpan() const = 0;
    virtual QXDocumentNode* documentNode() const = 0;
    virtual QXGanttTimeHolder* timeHolder() = 0;
    // Whether the project calendar has working time in [time, time + span].
    virtual bool hasWorkingTimeSpan(const HSDateTime& time, const HSTimeSpanTask& span) = 0;
    virtual double positionForTime(const HSDateTime& time) const = 0;
    virtual double positionForTimeReferenceTime(const HSDateTime& time,
                                                const std::optional<HSDateTime>& reference) const = 0;
    virtual std::optional<HSDateTime> timeForX(double x) const = 0;
};
