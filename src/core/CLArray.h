#pragma once

#include "core/CLObject.h"
#include "core/CLRange.h"
#include "core/cl_string.h"

#include <cstddef>

class CLArrayEnumerator;
class CLDictionary;
class CLEnumerator;
class CLMutableArray;

using CLObjectComparatorFunction = CLComparisonResult (*)(CLObject*, CLObject*, void*);

// The read-only interface of the array cluster; every array is a CLSTLArray underneath.
class CLArray : public CLObject {
public:
    static CLArray* alloc();
    static CLMutableArray* arrayWithObject(CLObject* object);
    static CLMutableArray* arrayWithObjects(CLObject* firstObj, ...);
    static CLMutableArray* arrayWithArray(CLArray* array);
    static CLMutableArray* arrayWithObjectsCount(CLObject* const* objects, size_t count);
    static CLMutableArray* arrayWithContentsOfFile(cl_string path);

    CLArray* init() override;
    void dealloc() override;
    CLString* description() override;
    CLArray* copy() override;
    CLArray* retain() override;
    CLArray* autorelease() override;

    virtual size_t count();
    virtual CLObject* objectAtIndex(size_t index);
    virtual CLArray* arrayByAddingObject(CLObject* object);
    virtual CLArray* arrayByAddingObjectsFromArray(CLArray* array);
    virtual CLString* componentsJoinedByString(cl_string separator);
    virtual bool containsObject(CLObject* object);
    virtual CLString* descriptionWithLocale(CLDictionary* locale);
    virtual CLString* descriptionWithLocaleIndent(CLDictionary* locale, unsigned level);
    virtual CLObject* firstObjectCommonWithArray(CLArray* array);
    virtual void getObjects(CLObject** objects);
    virtual void getObjectsRange(CLObject** objects, CLRange range);
    virtual size_t indexOfObject(CLObject* object);
    virtual size_t indexOfObjectInRange(CLObject* object, CLRange range);
    virtual size_t indexOfObjectIdenticalTo(CLObject* object);
    virtual size_t indexOfObjectIdenticalToInRange(CLObject* object, CLRange range);
    virtual bool isEqualToArray(CLArray* array);
    virtual CLObject* lastObject();
    virtual CLEnumerator* objectEnumerator();
    virtual CLEnumerator* reverseObjectEnumerator();
    virtual CLArray* sortedArrayHint(CLObject* hint);
    virtual CLArray* sortedArrayUsingFunctionContext(CLObjectComparatorFunction comparator, void* context);
    virtual CLArray* sortedArrayUsingFunctionContextHint(CLObjectComparatorFunction comparator, void* context,
                                                         CLObject* hint);
    virtual CLArray* sortedArrayUsingSelector(CLSelector comparator);
    virtual CLArray* subarrayWithRange(CLRange range);
    virtual bool writeToFileAtomically(cl_string path, bool atomically);
    virtual void makeObjectsPerformSelector(CLSelector selector);
    virtual void makeObjectsPerformSelectorWithObject(CLSelector selector, CLObject* object);
    virtual CLArray* sortedArray();
    virtual CLArray* initWithArray(CLArray* array);
    virtual CLArray* initWithArrayCopyItems(CLArray* array, bool copyItems);
    virtual CLArray* initWithContentsOfFile(cl_string path);
    virtual CLArray* initWithObjectsCount(CLObject* const* objects, size_t count);
    virtual CLArray* initWithObjects(CLObject* firstObj, ...);

    CLArray* pathsMatchingExtensions(CLArray* extensions);

protected:
    CLArray() = default;
    // The range check of the range operations.
    void _checkRange(CLRange range);
};
