#include "core/CLStdFileHandle.h"

#include "core/CLException.h"

#include <unistd.h>

CLStdFileHandle* CLStdFileHandle::alloc() {
    return new CLStdFileHandle();
}

void CLStdFileHandle::dealloc() {
    if (_closeOnDealloc)
        closeFile();
    CLFileHandle::dealloc();
}

CLStdFileHandle* CLStdFileHandle::autorelease() {
    return static_cast<CLStdFileHandle*>(CLObject::autorelease());
}

unsigned long long CLStdFileHandle::offsetInFile() {
    CL_PARAMETER_ASSERT(_handle, "_handle");
    off_t offset = ftello(_handle);
    return offset < 0 ? 0 : static_cast<unsigned long long>(offset);
}

unsigned long long CLStdFileHandle::seekToEndOfFile() {
    CL_PARAMETER_ASSERT(_handle, "_handle");
    if (fseeko(_handle, 0, SEEK_END) != 0)
        CLException::raiseFormat(CLFileHandleOperationException, "seeking of end of file was failed");
    return offsetInFile();
}

void CLStdFileHandle::seekToFileOffset(unsigned long long offset) {
    CL_PARAMETER_ASSERT(_handle, "_handle");
    fseeko(_handle, static_cast<off_t>(offset), SEEK_SET);
}

void CLStdFileHandle::truncateFileAtOffset(unsigned long long length) {
    CL_PARAMETER_ASSERT(_handle, "_handle");
    (void)!ftruncate(fileno(_handle), static_cast<off_t>(length));
}

void CLStdFileHandle::synchronizeFile() {
    CL_PARAMETER_ASSERT(_handle, "_handle");
    fflush(_handle);
}

void CLStdFileHandle::closeFile() {
    if (_handle)
        fclose(_handle);
    _handle = nullptr;
}

uint64_t CLStdFileHandle::_readBytes(void* buffer, uint64_t length) {
    CL_PARAMETER_ASSERT(_handle, "_handle");
    CL_PARAMETER_ASSERT(buffer, "buffer");
    return fread(buffer, 1, length, _handle);
}

uint64_t CLStdFileHandle::_writeBytes(const void* buffer, uint64_t length) {
    CL_PARAMETER_ASSERT(_handle, "_handle");
    CL_PARAMETER_ASSERT(buffer, "buffer");
    return fwrite(buffer, 1, length, _handle);
}

int CLStdFileHandle::_lastError() {
    return _handle ? ferror(_handle) : -1;
}

bool CLStdFileHandle::_endOfFile() {
    return !_handle || feof(_handle);
}

CLStdFileHandle* CLStdFileHandle::initWithNativeHandleCloseOnDealloc(FILE* handle, bool closeOnDealloc) {
    init();
    _handle = handle;
    _closeOnDealloc = closeOnDealloc;
    return this;
}

CLStdFileHandle* CLStdFileHandle::initWithNativeHandle(FILE* handle) {
    return initWithNativeHandleCloseOnDealloc(handle, false);
}

CLStdFileHandle* CLStdFileHandle::initWithFileDescriptorCloseOnDealloc(int descriptor, bool closeOnDealloc) {
    return initWithNativeHandleCloseOnDealloc(fdopen(descriptor, "a+b"), closeOnDealloc);
}

CLStdFileHandle* CLStdFileHandle::initWithFileDescriptor(int descriptor) {
    return initWithFileDescriptorCloseOnDealloc(descriptor, false);
}

FILE* CLStdFileHandle::nativeHandle() {
    CL_PARAMETER_ASSERT(_handle, "_handle");
    return _handle;
}

int CLStdFileHandle::fileDescriptor() {
    return _handle ? fileno(_handle) : -1;
}
