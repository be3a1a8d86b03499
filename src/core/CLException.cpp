#include "core/CLException.h"

#include "core/CLDictionary.h"
#include "core/CLString.h"
#include "core/cl_exception.h"

#include <cstdio>

const CLStringConst CLGenericException{"GenericException"};
const CLStringConst CLRangeException{"RangeException"};
const CLStringConst CLInvalidArgumentException{"InvalidArgumentException"};
const CLStringConst CLInternalInconsistencyException{"InternalInconsistencyException"};
const CLStringConst CLMallocException{"MallocException"};

namespace {

// Set while this thread builds the exception of a raise.
thread_local bool _raiseGuard = false;

// An own copy of a string value, or none for the null string.
CLString* _copyOf(cl_string string) {
    CLString* object = string.clString();
    return object ? object->copy() : nullptr;
}

} // namespace

CLException* CLException::alloc() {
    return new CLException();
}

CLException* CLException::init() {
    CLObject::init();
    return this;
}

void CLException::dealloc() {
    CLRelease(_name);
    CLRelease(_reason);
    CLRelease(_userInfo);
    CLObject::dealloc();
}

CLException* CLException::retain() {
    return static_cast<CLException*>(CLObject::retain());
}

CLException* CLException::initWithNameReasonUserInfo(cl_string name, cl_string reason, CLDictionary* userInfo) {
    init();
    _name = _copyOf(name);
    _reason = _copyOf(reason);
    if (userInfo)
        _userInfo = userInfo->copy();
    return this;
}

CLString* CLException::name() {
    return _name;
}

CLString* CLException::reason() {
    return _reason;
}

CLDictionary* CLException::userInfo() {
    return _userInfo;
}

void CLException::raise() {
    throw cl_exception(this);
}

void CLException::raiseFormat(cl_string name, cl_string format, ...) {
    va_list arguments;
    va_start(arguments, format);
    try {
        raiseFormatArguments(name, format, arguments);
    } catch (...) {
        va_end(arguments);
        throw;
    }
    va_end(arguments);
}

void CLException::raiseFormatArguments(cl_string name, cl_string format, va_list arguments) {
    if (_raiseGuard) {
        fputs("ANOTHER EXCEPTION DURING raiseFormat IN CLException\n", stderr);
        return;
    }
    _raiseGuard = true;
    CLException* exception = nullptr;
    try {
        CLString* reason = CLString::alloc()->initWithFormatArguments(format, arguments);
        exception = CLException::alloc()->initWithNameReasonUserInfo(name, reason, nullptr);
        if (reason)
            reason->release();
    } catch (...) {
        fputs("EXCEPTION THROWN DURING raiseFormat IN CLException\n", stderr);
    }
    _raiseGuard = false;
    if (exception)
        exception->raise();
}
