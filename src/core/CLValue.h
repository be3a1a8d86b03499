#pragma once

#include "core/CLObject.h"

// Type codes, one character each; a value's type is the address of one of these.
extern const char _C_CHR;
extern const char _C_UCHR;
extern const char _C_SHT;
extern const char _C_USHT;
extern const char _C_INT;
extern const char _C_UINT;
extern const char _C_LNG;
extern const char _C_ULNG;
extern const char _C_LNG_LNG;
extern const char _C_ULNG_LNG;
extern const char _C_BOOL;
extern const char _C_FLT;
extern const char _C_DBL;

// The printf conversion letter for a type code.
char printFormatForCType(char type);

// A boxed value of which only the type is kept.
class CLValue : public CLObject {
public:
    static CLValue* alloc();
    static CLValue* valueWithBytesObjCType(const void* bytes, const char* type);
    static CLValue* valueWithObjCType(const void* bytes, const char* type);
    static CLValue* valueWithNonretainedObject(CLObject* object);
    static CLValue* valueWithPointer(const void* pointer);

    CLValue* init() override;
    void dealloc() override;
    CLString* description() override;
    CLValue* autorelease() override;

    virtual void getValue(void* destination);
    virtual const char* objCType() { return _type; }

    CLValue* initWithBytesObjCType(const void* bytes, const char* type);
    CLObject* nonretainedObjectValue();
    void* pointerValue();
    bool isEqualToValue(CLValue* other);

protected:
    CLValue() = default;

    const char* _type = nullptr;
};
