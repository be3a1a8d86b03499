#pragma once

#include "core/CLData.h"

// A resizable byte buffer; allocates lazily and grows to the exact length asked for.
class CLMutableData : public CLData {
public:
    static CLMutableData* alloc();
    static CLMutableData* dataWithCapacity(uint64_t capacity);
    static CLMutableData* dataWithLength(uint64_t length);
    static CLMutableData* dataWithData(CLData* data);
    static CLMutableData* dataWithBytesLength(const void* bytes, uint64_t length);
    static CLMutableData* dataWithContentsOfMappedFile(cl_string path);

    CLMutableData* init() override;
    void dealloc() override;
    CLString* description() override;
    CLMutableData* autorelease() override;
    const void* bytes() override { return mutableBytes(); }
    CLMutableData* initWithBytesLength(const void* bytes, uint64_t length) override;
    CLMutableData* initWithData(CLData* data) override;
    bool isMutable() override { return true; }

    virtual void* mutableBytes();
    virtual void setLength(uint64_t length);
    virtual void appendBytesLength(const void* bytes, uint64_t length);
    virtual void appendData(CLData* data);
    virtual void increaseLengthBy(uint64_t extraLength);
    virtual void replaceBytesInRangeWithBytes(CLRange range, const void* bytes);
    virtual void resetBytesInRange(CLRange range);
    virtual void setData(CLData* data);
    virtual void replaceBytesInRangeWithBytesLength(CLRange range, const void* bytes, uint64_t length);
    virtual CLMutableData* initWithCapacity(uint64_t capacity);
    virtual CLMutableData* initWithLength(uint64_t length);

private:
    CLMutableData() = default;

    uint64_t _capacity = 0;
};
