#pragma once

#include "core/CLObject.h"
#include "core/CLStringConst.h"
#include "core/cl_string.h"

#include <cstdint>

class CLData;
class CLMutableData;

extern const CLStringConst CLFileHandleOperationException;

// A byte stream. The public reads and writes are built on four primitives that each kind overrides;
// the base class itself behaves as the null device.
class CLFileHandle : public CLObject {
public:
    static CLFileHandle* alloc();
    static CLFileHandle* fileHandleWithStandardInput();
    static CLFileHandle* fileHandleWithStandardOutput();
    static CLFileHandle* fileHandleWithStandardError();
    static CLFileHandle* fileHandleWithNullDevice();
    static CLFileHandle* fileHandleForReadingAtPath(cl_string path);
    static CLFileHandle* fileHandleForWritingAtPath(cl_string path);
    static CLFileHandle* fileHandleForUpdatingAtPath(cl_string path);
    static CLFileHandle* fileHandleForReadingWithData(CLData* data);
    static CLFileHandle* fileHandleForWritingWithData(CLMutableData* data);

    CLFileHandle* init() override;
    void dealloc() override;
    CLFileHandle* retain() override;
    CLFileHandle* autorelease() override;

    virtual CLMutableData* availableData();
    virtual CLMutableData* readDataToEndOfFile();
    virtual CLMutableData* readDataOfLength(uint64_t length);
    virtual void writeData(CLData* data);
    virtual void readBytesLength(void* buffer, uint64_t length);
    virtual void writeBytesLength(const void* buffer, uint64_t length);
    virtual unsigned long long offsetInFile();
    virtual unsigned long long seekToEndOfFile();
    virtual void seekToFileOffset(unsigned long long offset);
    virtual void truncateFileAtOffset(unsigned long long length);
    virtual void synchronizeFile();
    virtual void closeFile();
    virtual void readInBackgroundAndNotifyForModes(CLObject* modes);
    virtual void readInBackgroundAndNotify();
    virtual void readToEndOfFileInBackgroundAndNotifyForModes(CLObject* modes);
    virtual void readToEndOfFileInBackgroundAndNotify();
    virtual void acceptConnectionInBackgroundAndNotifyForModes(CLObject* modes);
    virtual void acceptConnectionInBackgroundAndNotify();
    virtual void waitForDataInBackgroundAndNotifyForModes(CLObject* modes);
    virtual void waitForDataInBackgroundAndNotify();
    virtual uint64_t _readBytes(void* buffer, uint64_t length);
    virtual uint64_t _writeBytes(const void* buffer, uint64_t length);
    virtual int _lastError();
    virtual bool _endOfFile();

protected:
    CLFileHandle() = default;
};
