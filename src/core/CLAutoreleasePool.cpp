#include "core/CLAutoreleasePool.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLLog.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLThread.h"

#include <cstring>
#include <exception>

namespace {

// The calling thread's pool stack, or null when the thread is not running.
CLMutableArray* _poolsStack() {
    CLThread* thread = CLThread::currentThread();
    if (!thread || !thread->isRunning())
        return nullptr;
    return thread->autoreleasePools();
}

// The diagnostics print addresses with "%x".
unsigned _shortAddress(const void* pointer) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer));
}

} // namespace

CLAutoreleasePool* CLAutoreleasePool::alloc() {
    return new CLAutoreleasePool();
}

CLAutoreleasePool* CLAutoreleasePool::init() {
    CLObject::init();
    CLMutableArray* pools = _poolsStack();
    CL_PARAMETER_ASSERT(pools, "pools");
    pools->addObject(this);
    return this;
}

void CLAutoreleasePool::addObject(CLObject* object) {
    CLMutableArray* pools = _poolsStack();
    CL_PARAMETER_ASSERT(pools, "pools");
    auto* pool = static_cast<CLAutoreleasePool*>(pools->lastObject());
    if (!pool) {
        CLLog("No AutoreleasePool; object will not be released");
        return;
    }
    pool->_addObject(object);
}

void CLAutoreleasePool::_addObject(CLObject* object) {
    if (!_pending)
        _pending = CLMutableData::alloc()->init();
    object->_arcount.fetch_add(1, std::memory_order_relaxed);
    _pending->appendBytesLength(&object, sizeof(object));
}

void CLAutoreleasePool::release() {
    int32_t countBefore = retainCount();
    CLObject::release();
    if (countBefore != 2)
        return;
    CLMutableArray* pools = _poolsStack();
    CL_PARAMETER_ASSERT(pools, "pools");
    if (pools->lastObject() != this) {
        CLLog("!!! MainThread %x CurrentThread %x \n", _shortAddress(CLThread::mainThread()),
              _shortAddress(CLThread::currentThread()));
        for (size_t index = 0; index < pools->count(); ++index)
            CLLog("!!! pool %x index %i \n", _shortAddress(pools->objectAtIndex(index)), static_cast<int>(index));
        CL_ASSERTION_FAILURE("Deallocating middle AutoreleasePool");
        return;
    }
    // Drained while still on top, so what the drain autoreleases is drained too; the stack's release then
    // destroys the empty pool. A release that raised is raised again once the pool is off the stack.
    std::exception_ptr failure = _drain();
    pools->removeLastObject();
    if (failure)
        std::rethrow_exception(failure);
}

CLAutoreleasePool* CLAutoreleasePool::autorelease() {
    CL_ASSERTION_FAILURE("Could not autorelease CLAuroreleasePool");
    return this;
}

void CLAutoreleasePool::dealloc() {
    std::exception_ptr failure = _drain();
    CLRelease(_pending);
    CLObject::dealloc();
    if (failure)
        std::rethrow_exception(failure);
}

std::exception_ptr CLAutoreleasePool::_drain() {
    // Newest first; entries added by a dealloc during the drain are drained too. A release that raises
    // does not stop the drain: the first failure is given back once every entry is released.
    std::exception_ptr failure;
    while (_pending && _pending->length() >= sizeof(CLObject*)) {
        uint64_t last = _pending->length() - sizeof(CLObject*);
        CLObject* object;
        memcpy(&object, static_cast<const uint8_t*>(_pending->bytes()) + last, sizeof(object));
        _pending->setLength(last);
        try {
            CL_PARAMETER_ASSERT(object->_arcount.load(std::memory_order_relaxed) > 0, "object->_arcount > 0");
            object->_arcount.fetch_sub(1, std::memory_order_relaxed);
            object->release();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    return failure;
}
