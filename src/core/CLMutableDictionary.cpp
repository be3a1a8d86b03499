#include "core/CLMutableDictionary.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLPropertyListFile.h"
#include "core/CLSTLDictionary.h"
#include "core/CLString.h"

CLMutableDictionary* CLMutableDictionary::alloc() {
    return new CLSTLDictionary();
}

CLMutableDictionary* CLMutableDictionary::dictionaryWithCapacity(size_t capacity) {
    return CLMutableDictionary::alloc()->initWithCapacity(capacity)->autorelease();
}

CLMutableDictionary* CLMutableDictionary::init() {
    CLDictionary::init();
    return this;
}

void CLMutableDictionary::dealloc() {
    CLDictionary::dealloc();
}

CLMutableDictionary* CLMutableDictionary::copy() {
    return CLMutableDictionary::alloc()->initWithDictionary(this);
}

CLMutableDictionary* CLMutableDictionary::retain() {
    return static_cast<CLMutableDictionary*>(CLObject::retain());
}

CLMutableDictionary* CLMutableDictionary::autorelease() {
    return static_cast<CLMutableDictionary*>(CLObject::autorelease());
}

CLMutableDictionary* CLMutableDictionary::initWithContentsOfFile(cl_string path) {
    autorelease();
    CLDictionary* dictionary = CLPropertyListOfClassFromFile<CLDictionary>(path, "dictionary");
    return dictionary ? CLMutableDictionary::alloc()->initWithDictionary(dictionary) : nullptr;
}

CLMutableDictionary* CLMutableDictionary::initWithObjectsForKeys(CLArray* objects, CLArray* keys) {
    CL_INIT_PARAMETER_ASSERT(objects != nullptr && keys != nullptr && objects->count() == keys->count(),
                             "objects!=NULL && keys!=NULL && objects->count()==keys->count()");
    init();
    for (size_t i = 0; i < objects->count(); ++i)
        setObjectForKey(objects->objectAtIndex(i), keys->objectAtIndex(i));
    return this;
}

CLMutableDictionary* CLMutableDictionary::initWithObjectsForKeysCount(CLObject* const* objects, CLObject* const* keys,
                                                                      size_t count) {
    init();
    for (size_t i = 0; i < count; ++i)
        setObjectForKey(objects[i], keys[i]);
    return this;
}

void CLMutableDictionary::_setObjectsAndKeys(CLObject* firstObject, va_list arguments) {
    CL_PARAMETER_ASSERT(firstObject != nullptr, "firstObject!=NULL");
    CLObject* object = firstObject;
    CLObject* key = va_arg(arguments, CLObject*);
    if (!key)
        return;
    for (;;) {
        setObjectForKey(object, key);
        object = va_arg(arguments, CLObject*);
        if (!object)
            return;
        key = va_arg(arguments, CLObject*);
        if (!key) {
            CL_ASSERTION_FAILURE("Dictionary Key can not be nil");
            return;
        }
    }
}

CLMutableDictionary* CLMutableDictionary::initWithObjectsAndKeys(CLObject* firstObject, ...) {
    CL_INIT_PARAMETER_ASSERT(firstObject != nullptr, "firstObject!=NULL");
    init();
    va_list arguments;
    va_start(arguments, firstObject);
    try {
        _setObjectsAndKeys(firstObject, arguments);
    } catch (...) {
        va_end(arguments);
        throw;
    }
    va_end(arguments);
    return this;
}

CLMutableDictionary* CLMutableDictionary::initWithDictionary(CLDictionary* dictionary) {
    init();
    setDictionary(dictionary);
    return this;
}

CLMutableDictionary* CLMutableDictionary::initWithDictionaryCopyItems(CLDictionary* dictionary, bool copyItems) {
    if (!copyItems)
        return initWithDictionary(dictionary);
    init();
    if (!dictionary)
        return this;
    CLArray* keys = dictionary->allKeys();
    for (size_t i = 0; i < keys->count(); ++i) {
        CLObject* key = keys->objectAtIndex(i)->copy();
        CLObject* object = dictionary->objectForKey(keys->objectAtIndex(i))->copy();
        setObjectForKey(object, key);
        object->release();
        key->release();
    }
    return this;
}

CLMutableDictionary* CLMutableDictionary::initWithCapacity(size_t) {
    return init();
}

void CLMutableDictionary::removeObjectForKey(CLObject*) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableDictionary::setObjectForKey(CLObject*, CLObject*) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableDictionary::addEntriesFromDictionary(CLDictionary* dictionary) {
    if (!dictionary)
        return;
    CLArray* keys = dictionary->allKeys();
    for (size_t i = 0; i < keys->count(); ++i)
        setObjectForKey(dictionary->objectForKey(keys->objectAtIndex(i)), keys->objectAtIndex(i));
}

void CLMutableDictionary::removeAllObjects() {
    CL_NOT_IMPLEMENTED();
}

void CLMutableDictionary::removeObjectsForKeys(CLArray* keys) {
    for (size_t i = 0; i < keys->count(); ++i) {
        if (count() == 0)
            return;
        removeObjectForKey(keys->objectAtIndex(i));
    }
}

void CLMutableDictionary::setDictionary(CLDictionary* dictionary) {
    removeAllObjects();
    addEntriesFromDictionary(dictionary);
}
