#pragma once

#include "core/CLCharacterSet.h"

#include <cstdint>

class CLMutableCharacterSet : public CLCharacterSet {
public:
    CLMutableCharacterSet* init() override;
    void dealloc() override;
    CLMutableCharacterSet* retain() override;
    CLMutableCharacterSet* autorelease() override;

    virtual bool characterIsMember(uint32_t character);
    virtual CLData* bitmapRepresentation();
    virtual CLCharacterSet* invertedSet();
    virtual void addCharactersInRange(CLRange range);
    virtual void removeCharactersInRange(CLRange range);
    virtual void addCharactersInString(CLString* string);
    virtual void removeCharactersInString(CLString* string);
    virtual void formUnionWithCharacterSet(CLCharacterSet* other);
    virtual void formIntersectionWithCharacterSet(CLCharacterSet* other);
    virtual void invert();

protected:
    CLMutableCharacterSet() = default;
};
