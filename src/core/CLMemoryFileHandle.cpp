#include "core/CLMemoryFileHandle.h"

#include "core/CLException.h"
#include "core/CLMutableData.h"

#include <algorithm>
#include <cstring>

CLMemoryFileHandle* CLMemoryFileHandle::alloc() {
    return new CLMemoryFileHandle();
}

void CLMemoryFileHandle::dealloc() {
    closeFile();
    CLFileHandle::dealloc();
}

CLMemoryFileHandle* CLMemoryFileHandle::autorelease() {
    return static_cast<CLMemoryFileHandle*>(CLObject::autorelease());
}

CLMemoryFileHandle* CLMemoryFileHandle::initWithDataReadOnly(CLData* data, bool readOnly) {
    init();
    if (!readOnly && (!data || data->isMutable())) {
        _mdata = data ? static_cast<CLMutableData*>(data) : CLMutableData::alloc()->init();
        if (data)
            _mdata->retain();
        _data = _mdata;
        _data->retain();
        return this;
    }
    CL_INIT_PARAMETER_ASSERT(data, "data");
    _data = data->retain();
    return this;
}

unsigned long long CLMemoryFileHandle::offsetInFile() {
    return _position;
}

unsigned long long CLMemoryFileHandle::seekToEndOfFile() {
    CL_PARAMETER_ASSERT(_data, "_data");
    _position = _data->length();
    return _position;
}

void CLMemoryFileHandle::seekToFileOffset(unsigned long long offset) {
    _position = offset;
}

void CLMemoryFileHandle::truncateFileAtOffset(unsigned long long length) {
    CL_PARAMETER_ASSERT(_mdata, "_mdata");
    _mdata->setLength(length);
}

void CLMemoryFileHandle::closeFile() {
    CLRelease(_data);
    CLRelease(_mdata);
}

uint64_t CLMemoryFileHandle::_readBytes(void* buffer, uint64_t length) {
    CL_PARAMETER_ASSERT(_data, "_data");
    if (_position >= _data->length())
        return 0;
    uint64_t count = std::min<uint64_t>(length, _data->length() - _position);
    memcpy(buffer, static_cast<const uint8_t*>(_data->bytes()) + _position, count);
    _position += count;
    return count;
}

uint64_t CLMemoryFileHandle::_writeBytes(const void* buffer, uint64_t length) {
    CL_PARAMETER_ASSERT(_mdata, "_mdata");
    if (_position + length > _mdata->length())
        _mdata->setLength(_position + length);
    memcpy(static_cast<uint8_t*>(_mdata->mutableBytes()) + _position, buffer, length);
    _position += length;
    return length;
}

bool CLMemoryFileHandle::_endOfFile() {
    return !_data || _position >= _data->length();
}
