#include "core/CLNotificationCenter.h"

#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNotification.h"
#include "core/CLString.h"
#include "core/CLThread.h"

#include <cstring>
#include <vector>

namespace {

struct ObserverRecord {
    CLObject* observer;
    CLSelector selector;
    CLObject* object;

    bool operator==(const ObserverRecord&) const = default;
};

size_t _recordCount(CLData* records) {
    return records->length() / sizeof(ObserverRecord);
}

ObserverRecord _record(CLData* records, size_t index) {
    ObserverRecord record;
    memcpy(&record, static_cast<const uint8_t*>(records->bytes()) + index * sizeof(ObserverRecord), sizeof(record));
    return record;
}

} // namespace

CLNotificationCenter* CLNotificationCenter::alloc() {
    return new CLNotificationCenter();
}

CLNotificationCenter* CLNotificationCenter::defaultCenter() {
    return CLThread::currentThread()->notificationCenter();
}

CLNotificationCenter* CLNotificationCenter::init() {
    CLObject::init();
    return this;
}

void CLNotificationCenter::dealloc() {
    CLRelease(_observers);
    CLObject::dealloc();
}

CLNotificationCenter* CLNotificationCenter::retain() {
    return static_cast<CLNotificationCenter*>(CLObject::retain());
}

CLNotificationCenter* CLNotificationCenter::autorelease() {
    return static_cast<CLNotificationCenter*>(CLObject::autorelease());
}

void CLNotificationCenter::addObserverSelectorNameObject(CLObject* observer, CLSelector selector, cl_string name,
                                                         CLObject* object) {
    CL_PARAMETER_ASSERT(observer, "observer");
    CL_PARAMETER_ASSERT(name.length() > 0, "name");
    if (!_observers)
        _observers = CLMutableDictionary::alloc()->init();
    auto* records = static_cast<CLMutableData*>(_observers->objectForKey(name.clString()));
    if (!records) {
        records = CLMutableData::alloc()->init();
        _observers->setObjectForKey(records, name.clString());
        records->release();
    }
    ObserverRecord added{observer, selector, object};
    for (size_t i = 0; i < _recordCount(records); ++i) {
        if (_record(records, i) == added)
            return;
    }
    records->appendBytesLength(&added, sizeof(added));
}

void CLNotificationCenter::postNotification(CLNotification* notification) {
    CL_PARAMETER_ASSERT(notification, "notification");
    if (!_observers)
        return;
    auto* records = static_cast<CLData*>(_observers->objectForKey(notification->name()));
    if (!records)
        return;
    // A snapshot, so that observers may register or remove themselves while they are called.
    std::vector<ObserverRecord> snapshot(_recordCount(records));
    if (!snapshot.empty())
        memcpy(snapshot.data(), records->bytes(), snapshot.size() * sizeof(ObserverRecord));
    CLObject* object = notification->object();
    for (const ObserverRecord& record : snapshot) {
        if (!record.object || record.object == object)
            record.observer->performSelectorWithObject(record.selector, notification);
    }
}

void CLNotificationCenter::postNotificationNameObject(cl_string name, CLObject* object) {
    postNotification(CLNotification::notificationWithNameObjectUserInfo(name, object, nullptr));
}

void CLNotificationCenter::postNotificationNameObjectUserInfo(cl_string name, CLObject* object,
                                                              CLDictionary* userInfo) {
    postNotification(CLNotification::notificationWithNameObjectUserInfo(name, object, userInfo));
}

void CLNotificationCenter::removeObserver(CLObject* observer) {
    removeObserverNameObject(observer, nullptr, nullptr);
}

void CLNotificationCenter::removeObserverNameObject(CLObject* observer, cl_string name, CLObject* object) {
    CL_PARAMETER_ASSERT(observer, "observer");
    if (!_observers)
        return;
    CLArray* buffers;
    if (name.length() > 0) {
        CLObject* records = _observers->objectForKey(name.clString());
        if (!records)
            return;
        buffers = CLArray::arrayWithObject(records);
    } else {
        buffers = _observers->allValues();
    }
    for (size_t b = 0; b < buffers->count(); ++b) {
        auto* records = static_cast<CLMutableData*>(buffers->objectAtIndex(b));
        size_t i = 0;
        while (i < _recordCount(records)) {
            ObserverRecord record = _record(records, i);
            if (record.observer == observer && (!object || record.object == object))
                records->replaceBytesInRangeWithBytesLength(CLRange{i * sizeof(ObserverRecord), sizeof(ObserverRecord)},
                                                            nullptr, 0);
            else
                ++i;
        }
    }
}
