#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class CLObject;
class CLString;

// A member function of a CLObject subclass taking one object, called through performSelector.
using CLSelector = long (CLObject::*)(CLObject*);
#define CL_SELECTOR(member) static_cast<CLSelector>(&member)

using CLComparisonResult = int64_t;
constexpr CLComparisonResult CLOrderedAscending = -1;
constexpr CLComparisonResult CLOrderedSame = 0;
constexpr CLComparisonResult CLOrderedDescending = 1;

// Root of the reference-counted object library: explicit retain/release, deferred release through the
// calling thread's autorelease pools, two-phase construction (alloc, then one init).
class CLObject {
public:
    static CLObject* alloc();

    virtual CLObject* init();
    virtual void dealloc();
    virtual CLString* description();
    virtual bool isEqual(CLObject* object);
    virtual CLComparisonResult compare(CLObject* object);
    virtual CLObject* copy();
    virtual int32_t retainCount() const;
    virtual CLObject* retain();
    virtual void release();
    virtual CLObject* autorelease();
    virtual long performSelector(CLSelector selector);
    virtual long performSelectorWithObject(CLSelector selector, CLObject* object);
    virtual ~CLObject() noexcept(false);

    int32_t pendingAutoreleaseCount() const { return _arcount.load(std::memory_order_relaxed); }

    // Objects come zero-filled from calloc and go back with free.
    static void* operator new(size_t size);
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void* memory) noexcept;
    static void operator delete(void*, void*) noexcept {}

protected:
    CLObject();
    CLObject(const CLObject&) = delete;
    CLObject& operator=(const CLObject&) = delete;

private:
    friend class CLAutoreleasePool;
    // Atomic so that objects shared by threads (interned literals above all) never lose a count.
    std::atomic<int32_t> _retainCount;
    std::atomic<int32_t> _arcount;
};

// Retains `value` into `slot`, releasing what was there.
template <typename T> void CLAssign(T*& slot, T* value) {
    if (slot == value)
        return;
    if (value)
        value->retain();
    if (slot)
        slot->release();
    slot = value;
}

template <typename T> void CLRelease(T*& slot) {
    if (slot)
        slot->release();
    slot = nullptr;
}
