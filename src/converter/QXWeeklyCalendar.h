#pragma once

#include "converter/QXCalendar.h"

// A count of weeks with a weekday and a time of day.
class QXWeeklyCalendar : public QXCalendar {
public:
    static QXWeeklyCalendar* alloc();
    QXWeeklyCalendar* init() override;
    CLString* descriptionFromDateComponents(CLDateComponents* components, CLDictionary* locale) override;

private:
    QXWeeklyCalendar() = default;
};
