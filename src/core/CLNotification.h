#pragma once

#include "core/CLObject.h"
#include "core/cl_string.h"

class CLDictionary;

// A named event with an optional object and user information.
class CLNotification : public CLObject {
public:
    static CLNotification* alloc();
    static CLNotification* notificationWithNameObjectUserInfo(cl_string name, CLObject* object, CLDictionary* userInfo);

    CLNotification* init() override;
    void dealloc() override;
    CLNotification* retain() override;
    CLNotification* autorelease() override;

    virtual CLString* name() { return _name; }
    virtual CLObject* object() { return _object; }
    virtual CLDictionary* userInfo() { return _userInfo; }

private:
    CLNotification() = default;

    CLString* _name = nullptr;
    CLObject* _object = nullptr;
    CLDictionary* _userInfo = nullptr;
};
