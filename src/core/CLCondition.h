#pragma once

#include "core/CLMutex.h"
#include "core/CLObject.h"

class CLLock;

// A counting condition built from locks and a condition variable.
class CLCondition : public CLObject {
public:
    static CLCondition* alloc();

    CLCondition* init() override;
    void dealloc() override;

    void lock();
    void unlock();
    void broadcast();
    void wait(bool releaseLock);

private:
    CLCondition() = default;

    CLConditionId _condition = 0;
    CLMutexId _mutex = 0;
    CLLock* _counterLock = nullptr;
    CLLock* _waitLock = nullptr;
    int32_t _lockCounter = 0;
    int32_t _waitCounter = 0;
};
