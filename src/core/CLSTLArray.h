#pragma once

#include "core/CLMutableArray.h"

#include <vector>

// The one concrete array: a contiguous sequence of retained object pointers.
class CLSTLArray : public CLMutableArray {
public:
    CLSTLArray() = default;
    ~CLSTLArray() override = default;

    size_t count() override { return _items.size(); }
    CLObject* objectAtIndex(size_t index) override;
    void insertObjectAtIndex(CLObject* object, size_t index) override;
    void removeObjectAtIndex(size_t index) override;
    void addObject(CLObject* object) override;
    void removeLastObject() override;
    void replaceObjectAtIndexWithObject(size_t index, CLObject* object) override;
    void removeAllObjects() override;
    void setArray(CLArray* array) override;
    CLArray* sortedArray() override;

    virtual std::vector<CLObject*>& _getVector() { return _items; }
    void setCapacity(size_t capacity) { _items.reserve(capacity); }

private:
    std::vector<CLObject*> _items;
};
