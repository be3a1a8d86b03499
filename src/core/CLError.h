#pragma once

#include "core/CLObject.h"
#include "core/CLStringConst.h"

class CLDictionary;
class CLArray;

extern const CLStringConst CLLocalizedDescriptionKey;
extern const CLStringConst CLLocalizedFailureReasonErrorKey;
extern const CLStringConst CLLocalizedRecoverySuggestionErrorKey;
extern const CLStringConst CLLocalizedRecoveryOptionsErrorKey;
extern const CLStringConst CLRecoveryAttempterErrorKey;

// An error value (domain, code, user information) for operations that report instead of raising.
class CLError : public CLObject {
public:
    static CLError* alloc();
    static CLError* errorWithDomainCodeUserInfo(CLString* domain, int code, CLDictionary* userInfo);

    CLError* init() override;
    void dealloc() override;
    CLError* retain() override;
    CLError* autorelease() override;

    virtual CLError* initWithDomainCodeUserInfo(CLString* domain, int code, CLDictionary* userInfo);
    virtual CLString* domain();
    virtual int code();
    virtual CLDictionary* userInfo();
    virtual CLString* localizedDescription();
    virtual CLString* localizedFailureReason();
    virtual CLString* localizedRecoverySuggestion();
    virtual CLArray* localizedRecoveryOptions();
    virtual CLObject* recoveryAttempter();

private:
    int32_t _code = 0;
    CLString* _domain = nullptr;
    CLDictionary* _userInfo = nullptr;
};
