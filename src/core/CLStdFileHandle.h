#pragma once

#include "core/CLFileHandle.h"

#include <cstdio>

// A file handle over a stdio stream: files on disk and the standard streams.
class CLStdFileHandle : public CLFileHandle {
public:
    static CLStdFileHandle* alloc();

    void dealloc() override;
    CLStdFileHandle* autorelease() override;
    unsigned long long offsetInFile() override;
    unsigned long long seekToEndOfFile() override;
    void seekToFileOffset(unsigned long long offset) override;
    void truncateFileAtOffset(unsigned long long length) override;
    void synchronizeFile() override;
    void closeFile() override;
    uint64_t _readBytes(void* buffer, uint64_t length) override;
    uint64_t _writeBytes(const void* buffer, uint64_t length) override;
    int _lastError() override;
    bool _endOfFile() override;

    virtual CLStdFileHandle* initWithNativeHandleCloseOnDealloc(FILE* handle, bool closeOnDealloc);
    virtual CLStdFileHandle* initWithNativeHandle(FILE* handle);
    virtual CLStdFileHandle* initWithFileDescriptorCloseOnDealloc(int descriptor, bool closeOnDealloc);
    virtual CLStdFileHandle* initWithFileDescriptor(int descriptor);
    virtual FILE* nativeHandle();
    virtual int fileDescriptor();

private:
    CLStdFileHandle() = default;

    FILE* _handle = nullptr;
    bool _closeOnDealloc = false;
};
