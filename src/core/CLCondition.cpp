#include "core/CLCondition.h"

#include "core/CLAssertionHandler.h"
#include "core/CLLock.h"
#include "core/CLThread.h"
#include "core/StLock.h"

CLCondition* CLCondition::alloc() {
    return new CLCondition();
}

CLCondition* CLCondition::init() {
    CLObject::init();
    _condition = CLConditionCreate();
    _mutex = CLMutexCreate();
    _counterLock = CLLock::alloc()->init();
    _waitLock = CLLock::alloc()->init();
    return this;
}

void CLCondition::dealloc() {
    if (_lockCounter > 0)
        CL_ASSERTION_FAILURE("Deallocating CLCondition with lockCounter > 0");
    if (_waitCounter > 0)
        CL_ASSERTION_FAILURE("Deallocating CLCondition with waitCounter > 0");
    CLConditionDestroy(_condition);
    CLMutexDestroy(_mutex);
    CLRelease(_counterLock);
    CLRelease(_waitLock);
    CLObject::dealloc();
}

void CLCondition::lock() {
    StLock guard(_counterLock);
    ++_lockCounter;
}

void CLCondition::unlock() {
    StLock guard(_counterLock);
    --_lockCounter;
}

void CLCondition::broadcast() {
    _counterLock->lock();
    while (_lockCounter != 0) {
        _counterLock->unlock();
        CLSleep(1);
        _counterLock->lock();
    }
    // Under the condition's mutex, so that no waiter is between counting itself and waiting.
    CLMutexLock(_mutex);
    CLConditionBroadcast(_condition);
    CLMutexUnlock(_mutex);
    for (;;) {
        _waitLock->lock();
        int32_t waiting = _waitCounter;
        _waitLock->unlock();
        if (waiting == 0)
            break;
        CLSleep(1);
    }
    _counterLock->unlock();
}

void CLCondition::wait(bool releaseLock) {
    _counterLock->lock();
    _waitLock->lock();
    ++_waitCounter;
    _waitLock->unlock();
    if (releaseLock)
        --_lockCounter;
    // Taken before the counter lock goes, so a broadcast cannot fall between counting and waiting.
    CLMutexLock(_mutex);
    _counterLock->unlock();
    CLConditionWait(_condition, _mutex);
    CLMutexUnlock(_mutex);
    _waitLock->lock();
    --_waitCounter;
    _waitLock->unlock();
}
