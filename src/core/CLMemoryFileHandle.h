#pragma once

#include "core/CLFileHandle.h"

// A file handle that reads from, or reads and writes, a data buffer.
class CLMemoryFileHandle : public CLFileHandle {
public:
    static CLMemoryFileHandle* alloc();

    void dealloc() override;
    CLMemoryFileHandle* autorelease() override;
    unsigned long long offsetInFile() override;
    unsigned long long seekToEndOfFile() override;
    void seekToFileOffset(unsigned long long offset) override;
    void truncateFileAtOffset(unsigned long long length) override;
    void synchronizeFile() override {}
    void closeFile() override;
    uint64_t _readBytes(void* buffer, uint64_t length) override;
    uint64_t _writeBytes(const void* buffer, uint64_t length) override;
    int _lastError() override { return 0; }
    bool _endOfFile() override;

    // Writable over `data` in place when it is mutable and `readOnly` is false (over a new buffer for
    // none); read-only otherwise.
    virtual CLMemoryFileHandle* initWithDataReadOnly(CLData* data, bool readOnly);
    virtual CLData* data() { return _data; }

private:
    CLMemoryFileHandle() = default;

    CLData* _data = nullptr;
    CLMutableData* _mdata = nullptr;
    unsigned long long _position = 0;
};
