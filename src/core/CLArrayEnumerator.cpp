#include "core/CLArrayEnumerator.h"

#include "core/CLArray.h"

CLArrayEnumerator* CLArrayEnumerator::alloc() {
    return new CLArrayEnumerator();
}

void CLArrayEnumerator::dealloc() {
    CLRelease(_array);
    CLEnumerator::dealloc();
}

CLArrayEnumerator* CLArrayEnumerator::initWithArray(CLArray* array) {
    init();
    _array = array->retain();
    _index = 0;
    return this;
}

CLObject* CLArrayEnumerator::nextObject() {
    if (_index >= _array->count())
        return nullptr;
    return _array->objectAtIndex(_index++);
}
