#include "core/CLCalendar.h"

#include "core/CLException.h"
#include "core/CLString.h"

void CLCalendar::dealloc() {
    CLRelease(_identifier);
    CLObject::dealloc();
}

CLCalendar* CLCalendar::retain() {
    return static_cast<CLCalendar*>(CLObject::retain());
}

CLCalendar* CLCalendar::autorelease() {
    return static_cast<CLCalendar*>(CLObject::autorelease());
}

CLCalendar* CLCalendar::initWithCalendarIdentifier(CLString* identifier) {
    CL_INIT_PARAMETER_ASSERT(identifier, "ident");
    init();
    CLRelease(_identifier);
    _identifier = identifier->copy();
    return this;
}
