#include "core/CLEnumerator.h"

#include "core/CLAssertionHandler.h"
#include "core/CLMutableArray.h"

CLObject* CLEnumerator::nextObject() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLMutableArray* CLEnumerator::allObjects() {
    CLMutableArray* objects = CLMutableArray::alloc()->init();
    while (CLObject* object = nextObject())
        objects->addObject(object);
    return objects;
}
