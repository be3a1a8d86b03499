#pragma once

#include "converter/QXStandardCalendar.h"

// Calendar dates of task lists, shown as ordinary dates.
class QXTaskCalendar : public QXStandardCalendar {
public:
    static QXTaskCalendar* alloc();
    QXTaskCalendar* init() override;

private:
    QXTaskCalendar() = default;
};
