#pragma once

#include "core/CLObject.h"

#include <exception>

class CLMutableData;

// Collects pending releases on the calling thread; releasing the pool releases them, newest first.
// Pools nest strictly per thread: init pushes, release pops.
class CLAutoreleasePool : public CLObject {
public:
    static CLAutoreleasePool* alloc();
    // Puts an object into the calling thread's current pool.
    static void addObject(CLObject* object);

    CLAutoreleasePool* init() override;
    void dealloc() override;
    void release() override;
    CLAutoreleasePool* autorelease() override;

    virtual void _addObject(CLObject* object);

private:
    CLAutoreleasePool() = default;
    std::exception_ptr _drain();

    CLMutableData* _pending = nullptr;
};
