#pragma once

#include "core/CLObject.h"
#include "core/cl_string.h"

class CLDictionary;
class CLMutableDictionary;
class CLNotification;

// Calls the observers of a name, synchronously on the posting thread. Observers and object filters
// are not retained: an observer removes itself before it goes.
class CLNotificationCenter : public CLObject {
public:
    static CLNotificationCenter* alloc();
    // The calling thread's centre.
    static CLNotificationCenter* defaultCenter();

    CLNotificationCenter* init() override;
    void dealloc() override;
    CLNotificationCenter* retain() override;
    CLNotificationCenter* autorelease() override;

    virtual void addObserverSelectorNameObject(CLObject* observer, CLSelector selector, cl_string name,
                                               CLObject* object);
    virtual void postNotification(CLNotification* notification);
    virtual void postNotificationNameObject(cl_string name, CLObject* object);
    virtual void postNotificationNameObjectUserInfo(cl_string name, CLObject* object, CLDictionary* userInfo);
    virtual void removeObserver(CLObject* observer);
    virtual void removeObserverNameObject(CLObject* observer, cl_string name, CLObject* object);

private:
    CLNotificationCenter() = default;

    CLMutableDictionary* _observers = nullptr;
};
