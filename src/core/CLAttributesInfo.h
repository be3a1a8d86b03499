#pragma once

#include "core/CLObject.h"
#include "core/CLRange.h"

class CLDictionary;
class CLMutableDictionary;

// One run of an attributed string: a range of characters and its attributes.
class CLAttributesInfo : public CLObject {
public:
    static CLAttributesInfo* alloc();

    CLAttributesInfo* init() override;
    void dealloc() override;
    bool isEqual(CLObject* object) override;
    CLAttributesInfo* copy() override;
    CLAttributesInfo* retain() override;
    CLAttributesInfo* autorelease() override;

    virtual bool isEqualAttributes(CLDictionary* attributes);
    virtual CLAttributesInfo* initWithInfo(CLAttributesInfo* other);
    virtual CLRange range() { return _range; }
    virtual void setRange(uint64_t location, uint64_t length) { _range = CLRange{location, length}; }
    virtual CLMutableDictionary* attributes() { return _attributes; }
    virtual void setAttributes(CLDictionary* attributes);

private:
    CLAttributesInfo() = default;

    CLRange _range;
    CLMutableDictionary* _attributes = nullptr;
};
