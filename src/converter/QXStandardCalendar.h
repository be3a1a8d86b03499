#pragma once

#include "converter/QXCalendar.h"

// Ordinary calendar dates, shown by year by default.
class QXStandardCalendar : public QXCalendar {
public:
    static QXStandardCalendar* alloc();
    QXStandardCalendar* init() override;
    CLString* descriptionFromDateComponents(CLDateComponents* components, CLDictionary* locale) override;

protected:
    QXStandardCalendar() = default;
};
