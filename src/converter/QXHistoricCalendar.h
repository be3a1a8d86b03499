#pragma once

#include "converter/QXCalendar.h"

// Years, months and days that may lie before year 1.
class QXHistoricCalendar : public QXCalendar {
public:
    static QXHistoricCalendar* alloc();
    QXHistoricCalendar* init() override;
    CLString* descriptionFromDateComponents(CLDateComponents* components, CLDictionary* locale) override;

private:
    QXHistoricCalendar() = default;
};
