#include "core/CLArray.h"

#include "core/CLArrayEnumerator.h"
#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLLog.h"
#include "core/CLMutableString.h"
#include "core/CLSTLArray.h"

CLArray* CLArray::alloc() {
    return new CLSTLArray();
}

CLMutableArray* CLArray::arrayWithObject(CLObject* object) {
    return arrayWithObjects(object, nullptr);
}

CLMutableArray* CLArray::arrayWithObjects(CLObject* firstObj, ...) {
    CL_PARAMETER_ASSERT(firstObj != nullptr, "firstObj!=NULL");
    CLMutableArray* array = CLMutableArray::alloc()->init()->autorelease();
    va_list arguments;
    va_start(arguments, firstObj);
    array->addObject(firstObj);
    while (CLObject* object = va_arg(arguments, CLObject*))
        array->addObject(object);
    va_end(arguments);
    return array;
}

CLMutableArray* CLArray::arrayWithArray(CLArray* array) {
    return CLMutableArray::alloc()->initWithArray(array)->autorelease();
}

CLMutableArray* CLArray::arrayWithObjectsCount(CLObject* const* objects, size_t count) {
    return CLMutableArray::alloc()->initWithObjectsCount(objects, count)->autorelease();
}

CLMutableArray* CLArray::arrayWithContentsOfFile(cl_string path) {
    CLMutableArray* array = CLMutableArray::alloc()->initWithContentsOfFile(path);
    return array ? array->autorelease() : nullptr;
}

CLArray* CLArray::init() {
    CLObject::init();
    return this;
}

void CLArray::dealloc() {
    CLObject::dealloc();
}

CLString* CLArray::description() {
    CLMutableString* text = CLMutableString::stringWithCString("(");
    for (size_t i = 0; i < count(); ++i) {
        if (i > 0)
            text->appendString(", ");
        CLString* element = objectAtIndex(i)->description();
        text->appendString("\"");
        text->appendString(element ? cl_string(element) : cl_string("<null>"));
        text->appendString("\"");
    }
    text->appendString(")");
    return text;
}

CLArray* CLArray::copy() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::retain() {
    return static_cast<CLArray*>(CLObject::retain());
}

CLArray* CLArray::autorelease() {
    return static_cast<CLArray*>(CLObject::autorelease());
}

size_t CLArray::count() {
    CL_NOT_IMPLEMENTED();
    return 0;
}

CLObject* CLArray::objectAtIndex(size_t) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::arrayByAddingObject(CLObject*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::arrayByAddingObjectsFromArray(CLArray*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* CLArray::componentsJoinedByString(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

bool CLArray::containsObject(CLObject*) {
    CL_NOT_IMPLEMENTED();
    return false;
}

CLString* CLArray::descriptionWithLocale(CLDictionary*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* CLArray::descriptionWithLocaleIndent(CLDictionary*, unsigned) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLObject* CLArray::firstObjectCommonWithArray(CLArray*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void CLArray::_checkRange(CLRange range) {
    size_t cnt = range.location + range.length;
    CL_PARAMETER_ASSERT(count() > range.location && cnt <= count() && cnt >= range.location,
                        "(count()>range.location && cnt<=count())");
}

void CLArray::getObjects(CLObject** objects) {
    getObjectsRange(objects, CLRange{0, count()});
}

void CLArray::getObjectsRange(CLObject** objects, CLRange range) {
    _checkRange(range);
    for (size_t i = 0; i < range.length; ++i)
        objects[i] = objectAtIndex(range.location + i);
}

size_t CLArray::indexOfObject(CLObject* object) {
    if (count() == 0)
        return CLNotFound;
    return indexOfObjectInRange(object, CLRange{0, count()});
}

size_t CLArray::indexOfObjectInRange(CLObject* object, CLRange range) {
    _checkRange(range);
    for (size_t i = range.location; i < range.end(); ++i) {
        if (objectAtIndex(i)->isEqual(object))
            return i;
    }
    return CLNotFound;
}

size_t CLArray::indexOfObjectIdenticalTo(CLObject* object) {
    return indexOfObjectIdenticalToInRange(object, CLRange{0, count()});
}

size_t CLArray::indexOfObjectIdenticalToInRange(CLObject* object, CLRange range) {
    if (count() == 0)
        return CLNotFound;
    _checkRange(range);
    for (size_t i = range.location; i < range.end(); ++i) {
        if (objectAtIndex(i) == object)
            return i;
    }
    return CLNotFound;
}

bool CLArray::isEqualToArray(CLArray* array) {
    if (isEqual(array))
        return true;
    if (!array || array->count() != count())
        return false;
    for (size_t i = 0; i < count(); ++i) {
        if (objectAtIndex(i) != array->objectAtIndex(i))
            return false;
    }
    return true;
}

CLObject* CLArray::lastObject() {
    return count() == 0 ? nullptr : objectAtIndex(count() - 1);
}

CLEnumerator* CLArray::objectEnumerator() {
    return static_cast<CLEnumerator*>(CLArrayEnumerator::alloc()->initWithArray(this)->autorelease());
}

CLEnumerator* CLArray::reverseObjectEnumerator() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::sortedArrayHint(CLObject*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::sortedArrayUsingFunctionContext(CLObjectComparatorFunction, void*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::sortedArrayUsingFunctionContextHint(CLObjectComparatorFunction, void*, CLObject*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::sortedArrayUsingSelector(CLSelector) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::subarrayWithRange(CLRange range) {
    _checkRange(range);
    CLMutableArray* array = CLMutableArray::arrayWithCapacity(range.length);
    for (size_t i = range.location; i < range.end(); ++i)
        array->addObject(objectAtIndex(i));
    return array;
}

bool CLArray::writeToFileAtomically(cl_string, bool) {
    CL_NOT_IMPLEMENTED();
    return false;
}

void CLArray::makeObjectsPerformSelector(CLSelector selector) {
    for (size_t i = 0; i < count(); ++i)
        objectAtIndex(i)->performSelector(selector);
}

void CLArray::makeObjectsPerformSelectorWithObject(CLSelector selector, CLObject* object) {
    for (size_t i = 0; i < count(); ++i)
        objectAtIndex(i)->performSelectorWithObject(selector, object);
}

CLArray* CLArray::sortedArray() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::initWithArray(CLArray*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::initWithArrayCopyItems(CLArray*, bool) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::initWithContentsOfFile(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::initWithObjectsCount(CLObject* const*, size_t) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::initWithObjects(CLObject*, ...) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLArray::pathsMatchingExtensions(CLArray*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}
