#include "core/CLLock.h"

#include "core/CLAssertionHandler.h"

CLLock* CLLock::alloc() {
    return new CLLock();
}

CLLock* CLLock::init() {
    CLObject::init();
    _mutex = CLMutexCreate();
    return this;
}

void CLLock::dealloc() {
    if (_depth != 0)
        CL_ASSERTION_FAILURE("CLLock deallocated while locked");
    CLMutexDestroy(_mutex);
    _mutex = 0;
    CLObject::dealloc();
}

void CLLock::lock() {
    pthread_t self = pthread_self();
    if (pthread_equal(_owner.load(std::memory_order_relaxed), self)) {
        ++_depth;
        return;
    }
    if (!CLMutexTryLock(_mutex, 0)) {
        CLMutexLock(_mutex);
        _owner.store(self, std::memory_order_relaxed);
        _depth = 1;
        return;
    }
    if (!pthread_equal(_owner.load(std::memory_order_relaxed), self)) {
        _owner.store(self, std::memory_order_relaxed);
        _depth = 0;
    }
    ++_depth;
}

void CLLock::unlock() {
    pthread_t owner = _owner.load(std::memory_order_relaxed);
    if (!owner) {
        CL_ASSERTION_FAILURE("Unlocking CLLock which is not locked");
        return;
    }
    if (!pthread_equal(owner, pthread_self())) {
        CL_ASSERTION_FAILURE("Unlocking CLLock which is locked by another thread");
        return;
    }
    if (--_depth == 0) {
        _owner.store(0, std::memory_order_relaxed);
        CLMutexUnlock(_mutex);
    }
}
