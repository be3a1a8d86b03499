#pragma once

#include "project/engine/CCalendar.h"

#include <cstdint>
#include <memory>

class QXProjectNode;

// The engine's view of the project node: dates, direction and the project calendar.
class CProjectBase : public CCalendar {
public:
    CProjectBase(std::shared_ptr<QXProjectNode> project, CQxBaseDocument& document);

    QXProjectNode& project() const;
    bool ScheduleFromStart() const;
    double GetProjectStartDate() const;
    double GetProjectFinishDate() const;
    void SetProjectStartDate(double date);
    // Forwards the finish only when the project's stored finish differs; marks the project for planning then.
    void SetProjectFinishDate(double date);
    // The default summary duration format, or the default duration format when that is 21.
    int32_t GetDefaultSummaryDurationFormat() const;
};
