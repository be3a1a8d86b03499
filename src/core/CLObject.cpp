#include "core/CLObject.h"

#include "core/CLAssertionHandler.h"
#include "core/CLAutoreleasePool.h"
#include "core/CLString.h"

#include <cstdlib>
#include <new>
#include <typeinfo>

CLObject::CLObject() : _retainCount(1), _arcount(0) {}

CLObject::~CLObject() noexcept(false) {
    if (_retainCount.load(std::memory_order_relaxed) != 0)
        CL_ASSERTION_FAILURE("Deallocating retained CLObject");
    if (_arcount.load(std::memory_order_relaxed) != 0)
        CL_ASSERTION_FAILURE("Deallocating retained CLObject");
}

void* CLObject::operator new(size_t size) {
    void* memory = calloc(1, size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void CLObject::operator delete(void* memory) noexcept {
    free(memory);
}

CLObject* CLObject::alloc() {
    return new CLObject();
}

CLObject* CLObject::init() {
    return this;
}

void CLObject::dealloc() {
    delete this;
}

CLString* CLObject::description() {
    return CLString::stringWithFormat("%s (%p)", typeid(*this).name(), this);
}

bool CLObject::isEqual(CLObject* object) {
    return object == this;
}

CLComparisonResult CLObject::compare(CLObject*) {
    return CLOrderedSame;
}

CLObject* CLObject::copy() {
    return new CLObject();
}

int32_t CLObject::retainCount() const {
    return _retainCount.load(std::memory_order_relaxed);
}

CLObject* CLObject::retain() {
    _retainCount.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void CLObject::release() {
    if (_retainCount.load(std::memory_order_relaxed) <= _arcount.load(std::memory_order_relaxed)) {
        CL_ASSERTION_FAILURE("BAD OBJECT RELEASE");
        return;
    }
    if (_retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        dealloc();
}

CLObject* CLObject::autorelease() {
    CLAutoreleasePool::addObject(this);
    return this;
}

long CLObject::performSelector(CLSelector selector) {
    return (this->*selector)(nullptr);
}

long CLObject::performSelectorWithObject(CLSelector selector, CLObject* object) {
    return (this->*selector)(object);
}
