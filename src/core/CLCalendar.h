#pragma once

#include "core/CLObject.h"

// Base of the converter's calendars: holds only the calendar identifier.
class CLCalendar : public CLObject {
public:
    void dealloc() override;
    CLCalendar* retain() override;
    CLCalendar* autorelease() override;

    virtual CLCalendar* initWithCalendarIdentifier(CLString* identifier);
    virtual CLString* calendarIdentifier() { return _identifier; }

protected:
    CLCalendar() = default;

private:
    CLString* _identifier = nullptr;
};
