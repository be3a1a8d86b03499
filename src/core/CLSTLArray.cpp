#include "core/CLSTLArray.h"

#include "core/CLException.h"

#include <algorithm>

namespace {

void _raiseIndex(size_t index, size_t bound) {
    CLException::raiseFormat(CLRangeException, "Index %d is out of range (%d, %d)", static_cast<int>(index), 0,
                             static_cast<int>(bound));
}

bool CLObjectCompare(CLObject* a, CLObject* b) {
    return a->compare(b) == CLOrderedAscending;
}

} // namespace

CLObject* CLSTLArray::objectAtIndex(size_t index) {
    return _items.at(index);
}

void CLSTLArray::insertObjectAtIndex(CLObject* object, size_t index) {
    CL_PARAMETER_ASSERT(object != nullptr, "anObject!=NULL");
    if (index > _items.size())
        return _raiseIndex(index, _items.size() + 1);
    _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), object);
    object->retain();
}

void CLSTLArray::removeObjectAtIndex(size_t index) {
    if (index >= _items.size())
        return _raiseIndex(index, _items.size());
    CLObject* object = _items[index];
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
    object->release();
}

void CLSTLArray::addObject(CLObject* object) {
    CL_PARAMETER_ASSERT(object != nullptr, "anObject!=NULL");
    _items.push_back(object->retain());
}

void CLSTLArray::removeLastObject() {
    if (_items.empty())
        return;
    // Released while still in place: a pool stays the top of its stack while it drains.
    _items.back()->release();
    _items.pop_back();
}

void CLSTLArray::replaceObjectAtIndexWithObject(size_t index, CLObject* object) {
    CL_PARAMETER_ASSERT(object != nullptr, "anObject!=NULL");
    if (index >= _items.size())
        return _raiseIndex(index, _items.size());
    object->retain();
    CLObject* old = _items[index];
    _items[index] = object;
    old->release();
}

void CLSTLArray::removeAllObjects() {
    std::vector<CLObject*> items;
    items.swap(_items);
    for (CLObject* object : items)
        object->release();
}

void CLSTLArray::setArray(CLArray* array) {
    removeAllObjects();
    if (!array || array->count() == 0)
        return;
    if (auto* other = dynamic_cast<CLSTLArray*>(array))
        _items = other->_items;
    else
        for (size_t i = 0; i < array->count(); ++i)
            _items.push_back(array->objectAtIndex(i));
    for (CLObject* object : _items)
        object->retain();
}

CLArray* CLSTLArray::sortedArray() {
    auto* sorted = static_cast<CLSTLArray*>(CLMutableArray::alloc()->initWithArray(this)->autorelease());
    std::sort(sorted->_items.begin(), sorted->_items.end(), CLObjectCompare);
    return sorted;
}
