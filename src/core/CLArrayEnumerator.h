#pragma once

#include "core/CLEnumerator.h"

#include <cstddef>

class CLArray;

// Walks an array front to back; reads the count on every step, so appended elements are reached.
class CLArrayEnumerator : public CLEnumerator {
public:
    static CLArrayEnumerator* alloc();

    void dealloc() override;
    CLObject* nextObject() override;
    virtual CLArrayEnumerator* initWithArray(CLArray* array);

private:
    CLArrayEnumerator() = default;

    CLArray* _array = nullptr;
    size_t _index = 0;
};
