#pragma once

#include "core/CLArray.h"

#include <cstdarg>

class CLMutableArray : public CLArray {
public:
    static CLMutableArray* alloc();
    static CLMutableArray* arrayWithCapacity(size_t capacity);

    CLMutableArray* init() override;
    void dealloc() override;
    CLMutableArray* copy() override;
    CLMutableArray* retain() override;
    CLMutableArray* autorelease() override;
    CLMutableArray* arrayByAddingObject(CLObject* object) override;
    CLMutableArray* arrayByAddingObjectsFromArray(CLArray* array) override;
    CLMutableArray* initWithArray(CLArray* array) override;
    CLMutableArray* initWithArrayCopyItems(CLArray* array, bool copyItems) override;
    CLMutableArray* initWithContentsOfFile(cl_string path) override;
    CLMutableArray* initWithObjectsCount(CLObject* const* objects, size_t count) override;
    CLMutableArray* initWithObjects(CLObject* firstObj, ...) override;

    virtual void insertObjectAtIndex(CLObject* object, size_t index);
    virtual void removeObjectAtIndex(size_t index);
    virtual void addObject(CLObject* object);
    virtual void removeLastObject();
    virtual void replaceObjectAtIndexWithObject(size_t index, CLObject* object);
    virtual void addObjectsFromArray(CLArray* array);
    virtual void exchangeObjectAtIndexWithObjectAtIndex(size_t index1, size_t index2);
    virtual void removeAllObjects();
    virtual void removeObjectInRange(CLObject* object, CLRange range);
    virtual void removeObject(CLObject* object);
    virtual void removeObjectIdenticalToInRange(CLObject* object, CLRange range);
    virtual void removeObjectIdenticalTo(CLObject* object);
    virtual void removeObjectsFromIndicesNumIndices(size_t* indices, size_t count);
    virtual void removeObjectsInArray(CLArray* array);
    virtual void removeObjectsInRange(CLRange range);
    virtual void replaceObjectsInRangeWithObjectsFromArrayRange(CLRange range, CLArray* array, CLRange otherRange);
    virtual void replaceObjectsInRangeWithObjectsFromArray(CLRange range, CLArray* array);
    virtual void setArray(CLArray* array);
    virtual void sortUsingFunctionContext(CLObjectComparatorFunction comparator, void* context);
    virtual void sortUsingSelector(CLSelector comparator);
    virtual CLMutableArray* initWithCapacity(size_t capacity);

protected:
    CLMutableArray() = default;
    void _addObjectsFromArgumentList(CLObject* firstObj, va_list arguments);
};
