#include "core/CLDateComponents.h"

CLDateComponents* CLDateComponents::alloc() {
    return new CLDateComponents();
}

CLDateComponents* CLDateComponents::init() {
    CLObject::init();
    for (int32_t* component : {&_reserved0, &year, &month, &day, &hour, &minute, &second, &week, &weekday, &_reserved1})
        *component = CLUndefinedDateComponent;
    return this;
}

void CLDateComponents::dealloc() {
    CLObject::dealloc();
}

CLDateComponents* CLDateComponents::retain() {
    return static_cast<CLDateComponents*>(CLObject::retain());
}

CLDateComponents* CLDateComponents::autorelease() {
    return static_cast<CLDateComponents*>(CLObject::autorelease());
}
