#pragma once

#include "core/CLDictionary.h"

#include <cstdarg>

class CLMutableDictionary : public CLDictionary {
public:
    static CLMutableDictionary* alloc();
    static CLMutableDictionary* dictionaryWithCapacity(size_t capacity);

    CLMutableDictionary* init() override;
    void dealloc() override;
    CLMutableDictionary* copy() override;
    CLMutableDictionary* retain() override;
    CLMutableDictionary* autorelease() override;
    CLMutableDictionary* initWithContentsOfFile(cl_string path) override;
    CLMutableDictionary* initWithObjectsForKeys(CLArray* objects, CLArray* keys) override;
    CLMutableDictionary* initWithObjectsForKeysCount(CLObject* const* objects, CLObject* const* keys,
                                                     size_t count) override;
    CLMutableDictionary* initWithObjectsAndKeys(CLObject* firstObject, ...) override;
    CLMutableDictionary* initWithDictionary(CLDictionary* dictionary) override;
    CLMutableDictionary* initWithDictionaryCopyItems(CLDictionary* dictionary, bool copyItems) override;

    virtual void removeObjectForKey(CLObject* key);
    virtual void setObjectForKey(CLObject* object, CLObject* key);
    virtual void addEntriesFromDictionary(CLDictionary* dictionary);
    virtual void removeAllObjects();
    virtual void removeObjectsForKeys(CLArray* keys);
    virtual void setDictionary(CLDictionary* dictionary);
    virtual CLMutableDictionary* initWithCapacity(size_t capacity);

    // Stores alternating objects and keys up to the first null object.
    void _setObjectsAndKeys(CLObject* firstObject, va_list arguments);

protected:
    CLMutableDictionary() = default;
};
