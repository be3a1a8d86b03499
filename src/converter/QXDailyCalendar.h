#pragma once

#include "converter/QXCalendar.h"

// A count of days with a time of day.
class QXDailyCalendar : public QXCalendar {
public:
    static QXDailyCalendar* alloc();
    QXDailyCalendar* init() override;
    CLString* descriptionFromDateComponents(CLDateComponents* components, CLDictionary* locale) override;

private:
    QXDailyCalendar() = default;
};
