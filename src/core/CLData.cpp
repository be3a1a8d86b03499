#include "core/CLData.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLFileHandle.h"
#include "core/CLFileManager.h"
#include "core/CLMutableData.h"
#include "core/CLString.h"

#include <cstdlib>
#include <cstring>

CLData* CLData::alloc() {
    return new CLData();
}

CLData* CLData::dataWithBytesLength(const void* bytes, uint64_t length) {
    return CLData::alloc()->initWithBytesLength(bytes, length)->autorelease();
}

CLData* CLData::dataWithBytesNoCopyLength(void* bytes, uint64_t length) {
    return CLData::alloc()->initWithBytesNoCopyLength(bytes, length)->autorelease();
}

CLData* CLData::dataWithBytesNoCopyLengthFreeWhenDone(void* bytes, uint64_t length, bool freeWhenDone) {
    return CLData::alloc()->initWithBytesNoCopyLengthFreeWhenDone(bytes, length, freeWhenDone)->autorelease();
}

CLMutableData* CLData::dataWithContentsOfFile(cl_string path) {
    CLFileHandle* handle = CLFileHandle::fileHandleForReadingAtPath(path);
    CLMutableData* data = handle->readDataToEndOfFile();
    handle->closeFile();
    return data;
}

CLData* CLData::dataWithData(CLData* data) {
    return CLData::alloc()->initWithData(data)->autorelease();
}

CLData* CLData::init() {
    CLObject::init();
    return this;
}

void CLData::dealloc() {
    if (!_noFree)
        free(_bytes);
    _bytes = nullptr;
    _length = 0;
    CLObject::dealloc();
}

CLString* CLData::description() {
    return CLString::stringWithCString("CLData");
}

bool CLData::isEqual(CLObject* object) {
    auto* data = dynamic_cast<CLData*>(object);
    return data && isEqualToData(data);
}

CLData* CLData::copy() {
    return CLData::alloc()->initWithBytesLength(bytes(), length());
}

CLData* CLData::retain() {
    return static_cast<CLData*>(CLObject::retain());
}

CLData* CLData::autorelease() {
    return static_cast<CLData*>(CLObject::autorelease());
}

CLMutableData* CLData::mutableCopy() {
    return CLMutableData::alloc()->initWithBytesLength(bytes(), length());
}

void CLData::getBytes(void* buffer) {
    getBytesRange(buffer, CLRange{0, length()});
}

void CLData::getBytesLength(void* buffer, uint64_t length) {
    getBytesRange(buffer, CLRange{0, length});
}

void CLData::getBytesRange(void* buffer, CLRange range) {
    if (range.location > length() || range.length > length() - range.location || range.length == 0)
        return;
    memcpy(buffer, static_cast<const uint8_t*>(bytes()) + range.location, range.length);
}

bool CLData::isEqualToData(CLData* other) {
    if (!other || other->length() != length())
        return false;
    return length() == 0 || memcmp(bytes(), other->bytes(), length()) == 0;
}

CLData* CLData::subdataWithRange(CLRange range) {
    if (range.end() > length() || range.end() < range.location)
        return nullptr;
    return CLData::dataWithBytesLength(static_cast<const uint8_t*>(bytes()) + range.location, range.length);
}

// Always through a temporary file renamed over the target, so a failed write never leaves a broken file.
bool CLData::writeToFileAtomically(cl_string path, bool) {
    CL_PARAMETER_ASSERT(!path.isNull(), "path");
    CLFileManager::defaultManager()->_writeFileAtomically(path,
                                                          [this](CLFileHandle* handle) { handle->writeData(this); });
    return true;
}

CLData* CLData::initWithBytesLength(const void* bytes, uint64_t length) {
    init();
    if (length == 0)
        return this;
    _bytes = static_cast<uint8_t*>(malloc(length));
    if (!_bytes) {
        CL_ASSERTION_FAILURE("Out of Memory!");
        return this;
    }
    memcpy(_bytes, bytes, length);
    _length = length;
    return this;
}

CLData* CLData::initWithBytesNoCopyLength(void* bytes, uint64_t length) {
    return initWithBytesNoCopyLengthFreeWhenDone(bytes, length, true);
}

CLData* CLData::initWithBytesNoCopyLengthFreeWhenDone(void* bytes, uint64_t length, bool freeWhenDone) {
    CL_PARAMETER_ASSERT(_bytes == nullptr && _length == 0, "_bytes == NULL && _length == 0");
    init();
    _bytes = static_cast<uint8_t*>(bytes);
    _length = length;
    _noFree = !freeWhenDone;
    return this;
}

CLData* CLData::initWithContentsOfFile(cl_string path) {
    release();
    return dataWithContentsOfFile(path)->retain();
}

CLData* CLData::initWithContentsOfMappedFile(cl_string path) {
    return initWithContentsOfFile(path);
}

CLData* CLData::initWithData(CLData* data) {
    return initWithBytesLength(data->bytes(), data->length());
}
