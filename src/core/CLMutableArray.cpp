#include "core/CLMutableArray.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLPropertyListFile.h"
#include "core/CLSTLArray.h"
#include "core/CLString.h"

CLMutableArray* CLMutableArray::alloc() {
    return new CLSTLArray();
}

CLMutableArray* CLMutableArray::arrayWithCapacity(size_t capacity) {
    return CLMutableArray::alloc()->initWithCapacity(capacity)->autorelease();
}

CLMutableArray* CLMutableArray::init() {
    CLArray::init();
    return this;
}

void CLMutableArray::dealloc() {
    removeAllObjects();
    CLArray::dealloc();
}

CLMutableArray* CLMutableArray::copy() {
    return CLMutableArray::alloc()->initWithArray(this);
}

CLMutableArray* CLMutableArray::retain() {
    return static_cast<CLMutableArray*>(CLObject::retain());
}

CLMutableArray* CLMutableArray::autorelease() {
    return static_cast<CLMutableArray*>(CLObject::autorelease());
}

CLMutableArray* CLMutableArray::arrayByAddingObject(CLObject* object) {
    CLMutableArray* array = CLMutableArray::arrayWithArray(this);
    array->addObject(object);
    return array;
}

CLMutableArray* CLMutableArray::arrayByAddingObjectsFromArray(CLArray* other) {
    CLMutableArray* array = CLMutableArray::arrayWithArray(this);
    array->addObjectsFromArray(other);
    return array;
}

CLMutableArray* CLMutableArray::initWithArray(CLArray* array) {
    return initWithArrayCopyItems(array, false);
}

CLMutableArray* CLMutableArray::initWithArrayCopyItems(CLArray* array, bool copyItems) {
    CL_INIT_PARAMETER_ASSERT(array != nullptr, "array!=NULL");
    init();
    if (!copyItems) {
        setArray(array);
        return this;
    }
    for (size_t i = 0; i < array->count(); ++i) {
        CLObject* item = array->objectAtIndex(i)->copy();
        addObject(item);
        item->release();
    }
    return this;
}

CLMutableArray* CLMutableArray::initWithContentsOfFile(cl_string path) {
    autorelease();
    CLArray* array = CLPropertyListOfClassFromFile<CLArray>(path, "array");
    return array ? CLMutableArray::alloc()->initWithArray(array) : nullptr;
}

CLMutableArray* CLMutableArray::initWithObjectsCount(CLObject* const* objects, size_t count) {
    init();
    for (size_t i = 0; i < count; ++i)
        addObject(objects[i]);
    return this;
}

void CLMutableArray::_addObjectsFromArgumentList(CLObject* firstObj, va_list arguments) {
    addObject(firstObj);
    while (CLObject* object = va_arg(arguments, CLObject*))
        addObject(object);
}

CLMutableArray* CLMutableArray::initWithObjects(CLObject* firstObj, ...) {
    CL_INIT_PARAMETER_ASSERT(firstObj != nullptr, "firstObj!=NULL");
    init();
    va_list arguments;
    va_start(arguments, firstObj);
    _addObjectsFromArgumentList(firstObj, arguments);
    va_end(arguments);
    return this;
}

CLMutableArray* CLMutableArray::initWithCapacity(size_t capacity) {
    init();
    if (auto* array = dynamic_cast<CLSTLArray*>(this))
        array->setCapacity(capacity);
    return this;
}

void CLMutableArray::insertObjectAtIndex(CLObject*, size_t) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableArray::removeObjectAtIndex(size_t) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableArray::addObject(CLObject* object) {
    insertObjectAtIndex(object, count());
}

void CLMutableArray::removeLastObject() {
    if (count() > 0)
        removeObjectAtIndex(count() - 1);
}

void CLMutableArray::replaceObjectAtIndexWithObject(size_t, CLObject*) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableArray::addObjectsFromArray(CLArray* array) {
    for (size_t i = 0; i < array->count(); ++i)
        addObject(array->objectAtIndex(i));
}

void CLMutableArray::exchangeObjectAtIndexWithObjectAtIndex(size_t, size_t) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableArray::removeAllObjects() {
    while (count() > 0)
        removeLastObject();
}

void CLMutableArray::removeObjectInRange(CLObject* object, CLRange range) {
    size_t index = indexOfObjectInRange(object, range);
    if (index != CLNotFound)
        removeObjectAtIndex(index);
}

void CLMutableArray::removeObject(CLObject* object) {
    size_t index = indexOfObject(object);
    if (index != CLNotFound)
        removeObjectAtIndex(index);
}

void CLMutableArray::removeObjectIdenticalToInRange(CLObject* object, CLRange range) {
    size_t index = indexOfObjectIdenticalToInRange(object, range);
    if (index != CLNotFound)
        removeObjectAtIndex(index);
}

void CLMutableArray::removeObjectIdenticalTo(CLObject* object) {
    size_t index = indexOfObjectIdenticalTo(object);
    if (index != CLNotFound)
        removeObjectAtIndex(index);
}

void CLMutableArray::removeObjectsFromIndicesNumIndices(size_t*, size_t) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableArray::removeObjectsInArray(CLArray* array) {
    for (size_t i = 0; i < array->count(); ++i) {
        if (count() == 0)
            return;
        size_t index;
        while ((index = indexOfObject(array->objectAtIndex(i))) != CLNotFound)
            removeObjectAtIndex(index);
    }
}

void CLMutableArray::removeObjectsInRange(CLRange) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableArray::replaceObjectsInRangeWithObjectsFromArrayRange(CLRange, CLArray*, CLRange) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableArray::replaceObjectsInRangeWithObjectsFromArray(CLRange, CLArray*) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableArray::setArray(CLArray* array) {
    removeAllObjects();
    if (array)
        addObjectsFromArray(array);
}

void CLMutableArray::sortUsingFunctionContext(CLObjectComparatorFunction, void*) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableArray::sortUsingSelector(CLSelector) {
    CL_NOT_IMPLEMENTED();
}
