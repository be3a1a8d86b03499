#include "core/CLFileHandle.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLFileManager.h"
#include "core/CLMemoryFileHandle.h"
#include "core/CLMutableData.h"
#include "core/CLStdFileHandle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

const CLStringConst CLFileHandleOperationException{"CLFileHandleOperationException"};

namespace {

constexpr unsigned long long kLargestReadInMemory = 0x7ffffffe;

CLFileHandle* _openPath(cl_string path, const char* mode) {
    CL_PARAMETER_ASSERT(!path.isNull(), "path");
    const char* cpath = CLFileManager::defaultManager()->fileSystemRepresentationWithPath(path);
    FILE* file = fopen(cpath, mode);
    if (!file)
        CLException::raiseFormat(CLFileHandleOperationException, "could not open file %s: %s", cpath, strerror(errno));
    return CLStdFileHandle::alloc()->initWithNativeHandleCloseOnDealloc(file, true)->autorelease();
}

CLFileHandle* _standardStream(FILE* stream) {
    return CLStdFileHandle::alloc()->initWithNativeHandle(stream)->autorelease();
}

} // namespace

CLFileHandle* CLFileHandle::alloc() {
    return new CLFileHandle();
}

CLFileHandle* CLFileHandle::fileHandleWithStandardInput() {
    return _standardStream(stdin);
}

CLFileHandle* CLFileHandle::fileHandleWithStandardOutput() {
    return _standardStream(stdout);
}

CLFileHandle* CLFileHandle::fileHandleWithStandardError() {
    return _standardStream(stderr);
}

CLFileHandle* CLFileHandle::fileHandleWithNullDevice() {
    return CLFileHandle::alloc()->init()->autorelease();
}

CLFileHandle* CLFileHandle::fileHandleForReadingAtPath(cl_string path) {
    return _openPath(path, "rb");
}

CLFileHandle* CLFileHandle::fileHandleForWritingAtPath(cl_string path) {
    return _openPath(path, "wb");
}

CLFileHandle* CLFileHandle::fileHandleForUpdatingAtPath(cl_string path) {
    CLFileHandle* handle = _openPath(path, "a+b");
    handle->seekToFileOffset(0);
    return handle;
}

CLFileHandle* CLFileHandle::fileHandleForReadingWithData(CLData* data) {
    return CLMemoryFileHandle::alloc()->initWithDataReadOnly(data, true)->autorelease();
}

CLFileHandle* CLFileHandle::fileHandleForWritingWithData(CLMutableData* data) {
    return CLMemoryFileHandle::alloc()->initWithDataReadOnly(data, false)->autorelease();
}

CLFileHandle* CLFileHandle::init() {
    CLObject::init();
    return this;
}

void CLFileHandle::dealloc() {
    CLObject::dealloc();
}

CLFileHandle* CLFileHandle::retain() {
    return static_cast<CLFileHandle*>(CLObject::retain());
}

CLFileHandle* CLFileHandle::autorelease() {
    return static_cast<CLFileHandle*>(CLObject::autorelease());
}

CLMutableData* CLFileHandle::availableData() {
    return readDataToEndOfFile();
}

CLMutableData* CLFileHandle::readDataToEndOfFile() {
    unsigned long long size = seekToEndOfFile();
    if (size >= kLargestReadInMemory) {
        CL_ASSERTION_FAILURE("File too big to read in memory");
        return nullptr;
    }
    seekToFileOffset(0);
    return readDataOfLength(size);
}

CLMutableData* CLFileHandle::readDataOfLength(uint64_t length) {
    CLMutableData* data = CLMutableData::dataWithLength(length);
    if (data->length() == 0)
        return data;
    uint64_t count = _readBytes(data->mutableBytes(), length);
    if (_lastError() != 0)
        CLException::raiseFormat(CLFileHandleOperationException, "read file failed");
    data->setLength(count);
    return data;
}

void CLFileHandle::writeData(CLData* data) {
    CL_PARAMETER_ASSERT(data, "data");
    if (data->length() > 0)
        writeBytesLength(data->bytes(), data->length());
}

void CLFileHandle::readBytesLength(void* buffer, uint64_t length) {
    if (_readBytes(buffer, length) != length || _lastError() != 0)
        CLException::raiseFormat(CLFileHandleOperationException, "read file failed");
}

void CLFileHandle::writeBytesLength(const void* buffer, uint64_t length) {
    CL_PARAMETER_ASSERT(buffer && length > 0, "buffer && len > 0");
    errno = 0;
    if (_writeBytes(buffer, length) != length || _lastError() != 0)
        CLException::raiseFormat(CLFileHandleOperationException, "write file failed: %s", strerror(errno ? errno : EIO));
}

unsigned long long CLFileHandle::offsetInFile() {
    return 0;
}

unsigned long long CLFileHandle::seekToEndOfFile() {
    return 0;
}

void CLFileHandle::seekToFileOffset(unsigned long long) {}

void CLFileHandle::truncateFileAtOffset(unsigned long long) {}

void CLFileHandle::synchronizeFile() {}

void CLFileHandle::closeFile() {}

void CLFileHandle::readInBackgroundAndNotifyForModes(CLObject*) {
    CL_NOT_IMPLEMENTED();
}

void CLFileHandle::readInBackgroundAndNotify() {
    CL_NOT_IMPLEMENTED();
}

void CLFileHandle::readToEndOfFileInBackgroundAndNotifyForModes(CLObject*) {
    CL_NOT_IMPLEMENTED();
}

void CLFileHandle::readToEndOfFileInBackgroundAndNotify() {
    CL_NOT_IMPLEMENTED();
}

void CLFileHandle::acceptConnectionInBackgroundAndNotifyForModes(CLObject*) {
    CL_NOT_IMPLEMENTED();
}

void CLFileHandle::acceptConnectionInBackgroundAndNotify() {
    CL_NOT_IMPLEMENTED();
}

void CLFileHandle::waitForDataInBackgroundAndNotifyForModes(CLObject*) {
    CL_NOT_IMPLEMENTED();
}

void CLFileHandle::waitForDataInBackgroundAndNotify() {
    CL_NOT_IMPLEMENTED();
}

uint64_t CLFileHandle::_readBytes(void*, uint64_t length) {
    return length;
}

uint64_t CLFileHandle::_writeBytes(const void*, uint64_t length) {
    return length;
}

int CLFileHandle::_lastError() {
    return 0;
}

bool CLFileHandle::_endOfFile() {
    return true;
}
