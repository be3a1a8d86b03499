/*
 * Gives the year component multiplied by a thousand as text; objects are obtained through alloc,
 * then init.
 */
#pragma once

#include "converter/QXCalendar.h"

// Thousands of years.
class QXGeologicalCalendar : public QXCalendar {
public:
    static QXGeologicalCalendar* alloc();
    QXGeologicalCalendar* init() override;
    CLString* descriptionFromDateComponents(CLDateComponents* components, CLDictionary* locale) override;

private:
    QXGeologicalCalendar() = default;
};
