#include "core/CLNotification.h"

#include "core/CLDictionary.h"
#include "core/CLException.h"
#include "core/CLString.h"

CLNotification* CLNotification::alloc() {
    return new CLNotification();
}

CLNotification* CLNotification::notificationWithNameObjectUserInfo(cl_string name, CLObject* object,
                                                                   CLDictionary* userInfo) {
    CL_PARAMETER_ASSERT(name.length() > 0, "name");
    CLNotification* notification = CLNotification::alloc()->init();
    notification->_name = name.clString()->copy();
    notification->_object = object ? object->retain() : nullptr;
    notification->_userInfo = userInfo ? userInfo->copy() : nullptr;
    return notification->autorelease();
}

CLNotification* CLNotification::init() {
    CLObject::init();
    return this;
}

void CLNotification::dealloc() {
    CLRelease(_name);
    CLRelease(_object);
    CLRelease(_userInfo);
    CLObject::dealloc();
}

CLNotification* CLNotification::retain() {
    return static_cast<CLNotification*>(CLObject::retain());
}

CLNotification* CLNotification::autorelease() {
    return static_cast<CLNotification*>(CLObject::autorelease());
}
