#pragma once

#include "converter/QXStandardCalendar.h"

// Calendar dates of project plans, shown as day, month and year.
class QXProjectCalendar : public QXStandardCalendar {
public:
    static QXProjectCalendar* alloc();
    QXProjectCalendar* init() override;
    CLString* descriptionFromDateComponents(CLDateComponents* components, CLDictionary* locale) override;

private:
    QXProjectCalendar() = default;
};
