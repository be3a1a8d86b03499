#pragma once

#include "core/CLMutex.h"

class CLLock;

// Holds a CLLock for the life of a scope.
class StLock {
public:
    explicit StLock(CLLock* lock);
    ~StLock();
    StLock(const StLock&) = delete;
    StLock& operator=(const StLock&) = delete;

private:
    CLLock* _lock;
    CLMutexId _mutex = 0;
};
