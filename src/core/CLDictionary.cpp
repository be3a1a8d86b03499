#include "core/CLDictionary.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLNumber.h"
#include "core/CLSTLDictionary.h"

const CLStringConst CLFileSize{"CLFileSize"};
const CLStringConst CLFileType{"CLFileType"};
const CLStringConst CLFilePosixPermissions{"CLFilePosixPermissions"};
const CLStringConst CLFileOwnerAccountName{"CLFileOwnerAccountName"};
const CLStringConst CLFileGroupOwnerAccountName{"CLFileGroupOwnerAccountName"};
const CLStringConst CLFileExtensionHidden{"CLFileExtensionHidden"};
const CLStringConst CLFileImmutable{"CLFileImmutable"};
const CLStringConst CLFileAppendOnly{"CLFileAppendOnly"};
const CLStringConst CLFileOwnerAccountID{"CLFileOwnerAccountID"};
const CLStringConst CLFileGroupOwnerAccountID{"CLFileGroupOwnerAccountID"};

namespace {

template <typename T> T* _attribute(CLDictionary* attributes, const CLStringConst& key) {
    return dynamic_cast<T*>(attributes->objectForKey(key.clString()));
}

bool _flag(CLDictionary* attributes, const CLStringConst& key) {
    CLNumber* number = _attribute<CLNumber>(attributes, key);
    return number && number->boolValue();
}

} // namespace

CLDictionary* CLDictionary::alloc() {
    return new CLSTLDictionary();
}

CLMutableDictionary* CLDictionary::dictionaryWithContentsOfFile(cl_string path) {
    CLMutableDictionary* dictionary = CLMutableDictionary::alloc()->initWithContentsOfFile(path);
    return dictionary ? dictionary->autorelease() : nullptr;
}

CLMutableDictionary* CLDictionary::dictionaryWithObjectsForKeys(CLArray* objects, CLArray* keys) {
    return CLMutableDictionary::alloc()->initWithObjectsForKeys(objects, keys)->autorelease();
}

CLMutableDictionary* CLDictionary::dictionaryWithObjectsForKeysCount(CLObject* const* objects, CLObject* const* keys,
                                                                     size_t count) {
    return CLMutableDictionary::alloc()->initWithObjectsForKeysCount(objects, keys, count)->autorelease();
}

CLMutableDictionary* CLDictionary::dictionaryWithObjectsAndKeys(CLObject* firstObject, ...) {
    CL_PARAMETER_ASSERT(firstObject != nullptr, "firstObject!=NULL");
    auto* dictionary = static_cast<CLMutableDictionary*>(CLMutableDictionary::alloc()->init()->autorelease());
    va_list arguments;
    va_start(arguments, firstObject);
    try {
        dictionary->_setObjectsAndKeys(firstObject, arguments);
    } catch (...) {
        va_end(arguments);
        throw;
    }
    va_end(arguments);
    return dictionary;
}

CLMutableDictionary* CLDictionary::dictionaryWithDictionary(CLDictionary* dictionary) {
    return CLMutableDictionary::alloc()->initWithDictionary(dictionary)->autorelease();
}

CLMutableDictionary* CLDictionary::dictionaryWithObjectForKey(CLObject* object, CLObject* key) {
    CLMutableDictionary* dictionary = CLMutableDictionary::alloc()->init()->autorelease();
    dictionary->setObjectForKey(object, key);
    return dictionary;
}

CLDictionary* CLDictionary::init() {
    CLObject::init();
    return this;
}

void CLDictionary::dealloc() {
    CLObject::dealloc();
}

CLString* CLDictionary::description() {
    CLMutableString* text = CLMutableString::stringWithCString("{");
    CLArray* keys = allKeys();
    for (size_t i = 0; i < keys->count(); ++i) {
        CLObject* key = keys->objectAtIndex(i);
        if (i > 0)
            text->appendString("; ");
        text->appendString(key->description());
        text->appendString(" = \"");
        CLString* value = objectForKey(key)->description();
        text->appendString(value ? cl_string(value) : cl_string("<null>"));
        text->appendString("\"");
    }
    text->appendString("}");
    return text;
}

CLDictionary* CLDictionary::copy() {
    return CLMutableDictionary::alloc()->initWithDictionary(this);
}

CLDictionary* CLDictionary::autorelease() {
    return static_cast<CLDictionary*>(CLObject::autorelease());
}

CLMutableDictionary* CLDictionary::mutableCopy() {
    return CLMutableDictionary::alloc()->initWithDictionary(this);
}

uint32_t CLDictionary::count() {
    CL_NOT_IMPLEMENTED();
    return 0;
}

CLEnumerator* CLDictionary::keyEnumerator() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLObject* CLDictionary::objectForKey(CLObject*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLMutableArray* CLDictionary::allKeys() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLMutableArray* CLDictionary::allKeysForObject(CLObject* object) {
    CLMutableArray* keys = CLMutableArray::arrayWithCapacity(count());
    CLArray* all = allKeys();
    for (size_t i = 0; i < all->count(); ++i) {
        if (objectForKey(all->objectAtIndex(i)) == object)
            keys->addObject(all->objectAtIndex(i));
    }
    return keys;
}

CLMutableArray* CLDictionary::allValues() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* CLDictionary::descriptionInStringsFileFormat() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* CLDictionary::descriptionWithLocale(CLDictionary*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* CLDictionary::descriptionWithLocaleIndent(CLDictionary*, unsigned) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

bool CLDictionary::isEqualToDictionary(CLDictionary* other) {
    if (isEqual(other))
        return true;
    if (!other || count() != other->count())
        return false;
    return allKeys()->isEqualToArray(other->allKeys()) && allValues()->isEqualToArray(other->allValues());
}

CLEnumerator* CLDictionary::objectEnumerator() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLDictionary::objectsForKeysNotFoundMarker(CLArray*, CLObject*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

bool CLDictionary::writeToFileAtomically(cl_string, bool) {
    CL_NOT_IMPLEMENTED();
    return false;
}

CLDictionary* CLDictionary::initWithContentsOfFile(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLDictionary* CLDictionary::initWithObjectsForKeys(CLArray*, CLArray*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLDictionary* CLDictionary::initWithObjectsForKeysCount(CLObject* const*, CLObject* const*, size_t) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLDictionary* CLDictionary::initWithObjectsAndKeys(CLObject*, ...) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLDictionary* CLDictionary::initWithDictionary(CLDictionary*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLDictionary* CLDictionary::initWithDictionaryCopyItems(CLDictionary*, bool) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

unsigned long long CLDictionary::fileSize() {
    CLNumber* size = _attribute<CLNumber>(this, CLFileSize);
    return size ? static_cast<unsigned long long>(size->longLongValue()) : ~0ULL;
}

CLString* CLDictionary::fileType() {
    return _attribute<CLString>(this, CLFileType);
}

unsigned long CLDictionary::filePosixPermissions() {
    CL_NOT_IMPLEMENTED();
    return 0;
}

CLString* CLDictionary::fileOwnerAccountName() {
    return _attribute<CLString>(this, CLFileOwnerAccountName);
}

CLString* CLDictionary::fileGroupOwnerAccountName() {
    return _attribute<CLString>(this, CLFileGroupOwnerAccountName);
}

bool CLDictionary::fileExtensionHidden() {
    return _flag(this, CLFileExtensionHidden);
}

bool CLDictionary::fileIsImmutable() {
    return _flag(this, CLFileImmutable);
}

bool CLDictionary::fileIsAppendOnly() {
    return _flag(this, CLFileAppendOnly);
}

CLNumber* CLDictionary::fileOwnerAccountID() {
    return _attribute<CLNumber>(this, CLFileOwnerAccountID);
}

CLNumber* CLDictionary::fileGroupOwnerAccountID() {
    return _attribute<CLNumber>(this, CLFileGroupOwnerAccountID);
}
