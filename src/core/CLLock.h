#pragma once

#include "core/CLMutex.h"
#include "core/CLObject.h"

#include <atomic>
#include <pthread.h>

// A recursive lock that records its owner thread and depth.
class CLLock : public CLObject {
public:
    static CLLock* alloc();

    CLLock* init() override;
    void dealloc() override;

    void lock();
    void unlock();

private:
    CLLock() = default;

    CLMutexId _mutex = 0;
    int64_t _depth = 0;
    // Read by other threads only to compare with themselves.
    std::atomic<pthread_t> _owner = 0;
};
