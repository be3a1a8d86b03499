#pragma once

#include "core/CLObject.h"
#include "core/CLStringConst.h"
#include "core/cl_string.h"

#include <cstddef>
#include <cstdint>

class CLArray;
class CLEnumerator;
class CLMutableArray;
class CLMutableDictionary;
class CLNumber;

extern const CLStringConst CLFileSize;
extern const CLStringConst CLFileType;
extern const CLStringConst CLFilePosixPermissions;
extern const CLStringConst CLFileOwnerAccountName;
extern const CLStringConst CLFileGroupOwnerAccountName;
extern const CLStringConst CLFileExtensionHidden;
extern const CLStringConst CLFileImmutable;
extern const CLStringConst CLFileAppendOnly;
extern const CLStringConst CLFileOwnerAccountID;
extern const CLStringConst CLFileGroupOwnerAccountID;

// The read-only interface of the dictionary cluster: keys kept in ascending order of their compare.
class CLDictionary : public CLObject {
public:
    static CLDictionary* alloc();
    static CLMutableDictionary* dictionaryWithContentsOfFile(cl_string path);
    static CLMutableDictionary* dictionaryWithObjectsForKeys(CLArray* objects, CLArray* keys);
    static CLMutableDictionary* dictionaryWithObjectsForKeysCount(CLObject* const* objects, CLObject* const* keys,
                                                                  size_t count);
    static CLMutableDictionary* dictionaryWithObjectsAndKeys(CLObject* firstObject, ...);
    static CLMutableDictionary* dictionaryWithDictionary(CLDictionary* dictionary);
    static CLMutableDictionary* dictionaryWithObjectForKey(CLObject* object, CLObject* key);

    CLDictionary* init() override;
    void dealloc() override;
    CLString* description() override;
    CLDictionary* copy() override;
    CLDictionary* autorelease() override;

    virtual CLMutableDictionary* mutableCopy();
    virtual uint32_t count();
    virtual CLEnumerator* keyEnumerator();
    virtual CLObject* objectForKey(CLObject* key);
    virtual CLMutableArray* allKeys();
    virtual CLMutableArray* allKeysForObject(CLObject* object);
    virtual CLMutableArray* allValues();
    virtual CLString* descriptionInStringsFileFormat();
    virtual CLString* descriptionWithLocale(CLDictionary* locale);
    virtual CLString* descriptionWithLocaleIndent(CLDictionary* locale, unsigned level);
    virtual bool isEqualToDictionary(CLDictionary* other);
    virtual CLEnumerator* objectEnumerator();
    virtual CLArray* objectsForKeysNotFoundMarker(CLArray* keys, CLObject* marker);
    virtual bool writeToFileAtomically(cl_string path, bool atomically);
    virtual CLDictionary* initWithContentsOfFile(cl_string path);
    virtual CLDictionary* initWithObjectsForKeys(CLArray* objects, CLArray* keys);
    virtual CLDictionary* initWithObjectsForKeysCount(CLObject* const* objects, CLObject* const* keys, size_t count);
    virtual CLDictionary* initWithObjectsAndKeys(CLObject* firstObject, ...);
    virtual CLDictionary* initWithDictionary(CLDictionary* dictionary);
    virtual CLDictionary* initWithDictionaryCopyItems(CLDictionary* dictionary, bool copyItems);

    // Attributes of a file-attribute dictionary.
    unsigned long long fileSize();
    CLString* fileType();
    unsigned long filePosixPermissions();
    CLString* fileOwnerAccountName();
    CLString* fileGroupOwnerAccountName();
    bool fileExtensionHidden();
    bool fileIsImmutable();
    bool fileIsAppendOnly();
    CLNumber* fileOwnerAccountID();
    CLNumber* fileGroupOwnerAccountID();

protected:
    CLDictionary() = default;
};
