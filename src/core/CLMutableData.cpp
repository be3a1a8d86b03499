#include "core/CLMutableData.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CLMutableData* CLMutableData::alloc() {
    return new CLMutableData();
}

CLMutableData* CLMutableData::dataWithCapacity(uint64_t capacity) {
    return CLMutableData::alloc()->initWithCapacity(capacity)->autorelease();
}

CLMutableData* CLMutableData::dataWithLength(uint64_t length) {
    return CLMutableData::alloc()->initWithLength(length)->autorelease();
}

CLMutableData* CLMutableData::dataWithData(CLData* data) {
    return CLMutableData::alloc()->initWithData(data)->autorelease();
}

CLMutableData* CLMutableData::dataWithBytesLength(const void* bytes, uint64_t length) {
    return CLMutableData::alloc()->initWithBytesLength(bytes, length)->autorelease();
}

CLMutableData* CLMutableData::dataWithContentsOfMappedFile(cl_string path) {
    return dataWithContentsOfFile(path);
}

CLMutableData* CLMutableData::init() {
    CLData::init();
    return this;
}

void CLMutableData::dealloc() {
    _capacity = 0;
    CLData::dealloc();
}

CLString* CLMutableData::description() {
    return CLString::stringWithCString("CLMutableData");
}

CLMutableData* CLMutableData::autorelease() {
    return static_cast<CLMutableData*>(CLObject::autorelease());
}

CLMutableData* CLMutableData::initWithBytesLength(const void* bytes, uint64_t length) {
    CLData::initWithBytesLength(bytes, length);
    _capacity = length;
    return this;
}

CLMutableData* CLMutableData::initWithData(CLData* data) {
    return initWithBytesLength(data->bytes(), data->length());
}

CLMutableData* CLMutableData::initWithCapacity(uint64_t capacity) {
    if (_bytes || _length) {
        CL_ASSERTION_FAILURE("Repeated initializing");
        return this;
    }
    init();
    _capacity = capacity;
    return this;
}

CLMutableData* CLMutableData::initWithLength(uint64_t length) {
    init();
    setLength(length);
    return this;
}

void* CLMutableData::mutableBytes() {
    if (_capacity > 0 && !_bytes)
        _bytes = static_cast<uint8_t*>(calloc(1, _capacity));
    return _bytes;
}

void CLMutableData::setLength(uint64_t length) {
    // Bytes adopted without ownership cannot be reallocated: take an owned copy first.
    if (_noFree && _bytes) {
        auto* owned = static_cast<uint8_t*>(malloc(_length > 0 ? _length : 1));
        CL_PARAMETER_ASSERT(owned, "newbytes");
        memcpy(owned, _bytes, _length);
        _bytes = owned;
        _capacity = _length;
        _noFree = false;
    }
    if (_capacity < length) {
        // Geometric growth: appending one record at a time (the autorelease pool does) stays linear.
        const uint64_t capacity = std::max(length, _capacity + _capacity / 2);
        auto* grown = static_cast<uint8_t*>(realloc(mutableBytes(), capacity));
        CL_PARAMETER_ASSERT(grown, "newbytes");
        _bytes = grown;
        _capacity = capacity;
    }
    uint64_t oldLength = _length;
    _length = length;
    if (oldLength < length)
        memset(_bytes + oldLength, 0, length - oldLength);
}

void CLMutableData::appendBytesLength(const void* bytes, uint64_t length) {
    uint64_t end = _length;
    increaseLengthBy(length);
    if (length > 0)
        memcpy(_bytes + end, bytes, length);
}

void CLMutableData::appendData(CLData* data) {
    appendBytesLength(data->bytes(), data->length());
}

void CLMutableData::increaseLengthBy(uint64_t extraLength) {
    setLength(_length + extraLength);
}

void CLMutableData::replaceBytesInRangeWithBytes(CLRange range, const void* bytes) {
    replaceBytesInRangeWithBytesLength(range, bytes, range.length);
}

void CLMutableData::resetBytesInRange(CLRange range) {
    replaceBytesInRangeWithBytes(range, nullptr);
}

void CLMutableData::setData(CLData* data) {
    setLength(data->length());
    replaceBytesInRangeWithBytes(CLRange{0, data->length()}, data->bytes());
}

void CLMutableData::replaceBytesInRangeWithBytesLength(CLRange range, const void* bytes, uint64_t length) {
    uint64_t oldLength = _length;
    if (range.location > oldLength)
        return;
    // A range running past the end replaces everything from its start.
    if (range.length > oldLength - range.location)
        range.length = oldLength - range.location;
    uint64_t tail = oldLength - range.location - range.length;
    uint64_t newLength = oldLength - range.length + length;
    if (newLength > oldLength)
        setLength(newLength);
    if (length != range.length && tail > 0)
        memmove(_bytes + range.location + length, _bytes + range.location + range.length, tail);
    if (newLength < oldLength)
        setLength(newLength);
    if (length == 0)
        return;
    if (bytes)
        memmove(_bytes + range.location, bytes, length);
    else
        memset(_bytes + range.location, 0, length);
}
