#include "core/CLError.h"

#include "core/CLAssertionHandler.h"
#include "core/CLDictionary.h"
#include "core/CLException.h"
#include "core/CLString.h"

const CLStringConst CLLocalizedDescriptionKey{"description"};
const CLStringConst CLLocalizedFailureReasonErrorKey{"reason"};
const CLStringConst CLLocalizedRecoverySuggestionErrorKey{"suggestion"};
const CLStringConst CLLocalizedRecoveryOptionsErrorKey{"options"};
const CLStringConst CLRecoveryAttempterErrorKey{"attemper"};

CLError* CLError::alloc() {
    return new CLError();
}

CLError* CLError::errorWithDomainCodeUserInfo(CLString* domain, int code, CLDictionary* userInfo) {
    return CLError::alloc()->initWithDomainCodeUserInfo(domain, code, userInfo)->autorelease();
}

CLError* CLError::init() {
    CLObject::init();
    return this;
}

void CLError::dealloc() {
    CLRelease(_domain);
    CLRelease(_userInfo);
    CLObject::dealloc();
}

CLError* CLError::retain() {
    return static_cast<CLError*>(CLObject::retain());
}

CLError* CLError::autorelease() {
    return static_cast<CLError*>(CLObject::autorelease());
}

CLError* CLError::initWithDomainCodeUserInfo(CLString* domain, int code, CLDictionary* userInfo) {
    CL_INIT_PARAMETER_ASSERT(domain, "domain");
    init();
    _domain = domain->retain();
    _code = code;
    if (userInfo)
        _userInfo = userInfo->copy();
    return this;
}

CLString* CLError::domain() {
    return _domain;
}

int CLError::code() {
    return _code;
}

CLDictionary* CLError::userInfo() {
    return _userInfo;
}

CLString* CLError::localizedDescription() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* CLError::localizedFailureReason() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* CLError::localizedRecoverySuggestion() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLError::localizedRecoveryOptions() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLObject* CLError::recoveryAttempter() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}
