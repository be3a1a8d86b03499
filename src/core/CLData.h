#pragma once

#include "core/CLObject.h"
#include "core/CLRange.h"
#include "core/cl_string.h"

#include <cstdint>

class CLMutableData;

// An immutable byte buffer.
class CLData : public CLObject {
public:
    static CLData* alloc();
    static CLData* dataWithBytesLength(const void* bytes, uint64_t length);
    static CLData* dataWithBytesNoCopyLength(void* bytes, uint64_t length);
    static CLData* dataWithBytesNoCopyLengthFreeWhenDone(void* bytes, uint64_t length, bool freeWhenDone);
    // The whole file; raises "CLFileHandleOperationException" when it cannot be opened.
    static CLMutableData* dataWithContentsOfFile(cl_string path);
    static CLData* dataWithData(CLData* data);

    CLData* init() override;
    void dealloc() override;
    CLString* description() override;
    bool isEqual(CLObject* object) override;
    CLData* copy() override;
    CLData* retain() override;
    CLData* autorelease() override;

    virtual uint64_t length() { return _length; }
    virtual const void* bytes() { return _bytes; }
    virtual CLMutableData* mutableCopy();
    virtual void getBytes(void* buffer);
    virtual void getBytesLength(void* buffer, uint64_t length);
    virtual void getBytesRange(void* buffer, CLRange range);
    virtual bool isEqualToData(CLData* other);
    virtual CLData* subdataWithRange(CLRange range);
    virtual bool writeToFileAtomically(cl_string path, bool atomically);
    virtual CLData* initWithBytesLength(const void* bytes, uint64_t length);
    virtual CLData* initWithBytesNoCopyLength(void* bytes, uint64_t length);
    virtual CLData* initWithBytesNoCopyLengthFreeWhenDone(void* bytes, uint64_t length, bool freeWhenDone);
    virtual CLData* initWithContentsOfFile(cl_string path);
    virtual CLData* initWithContentsOfMappedFile(cl_string path);
    virtual CLData* initWithData(CLData* data);
    virtual bool isMutable() { return false; }

protected:
    CLData() = default;

    uint64_t _length = 0;
    uint8_t* _bytes = nullptr;
    bool _noFree = false;
};
