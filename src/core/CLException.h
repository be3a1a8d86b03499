#pragma once

#include "core/CLObject.h"
#include "core/CLStringConst.h"
#include "core/cl_string.h"

#include <cstdarg>

class CLDictionary;

extern const CLStringConst CLGenericException;
extern const CLStringConst CLRangeException;
extern const CLStringConst CLInvalidArgumentException;
extern const CLStringConst CLInternalInconsistencyException;
extern const CLStringConst CLMallocException;

// A named failure with a reason, thrown inside a cl_exception.
class CLException : public CLObject {
public:
    static CLException* alloc();
    static void raiseFormat(cl_string name, cl_string format, ...);
    static void raiseFormatArguments(cl_string name, cl_string format, va_list arguments);

    CLException* init() override;
    void dealloc() override;
    CLException* retain() override;

    virtual CLException* initWithNameReasonUserInfo(cl_string name, cl_string reason, CLDictionary* userInfo);
    virtual CLString* name();
    virtual CLString* reason();
    virtual CLDictionary* userInfo();
    // Throws a cl_exception carrying this exception; the caller's reference passes to it.
    [[noreturn]] virtual void raise();

private:
    CLString* _name = nullptr;
    CLString* _reason = nullptr;
    CLDictionary* _userInfo = nullptr;
};

// Argument check: raises CLInvalidArgumentException "Invalid parameter not satisfying: <text>".
#define CL_PARAMETER_ASSERT(condition, text)                                                                           \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            CLException::raiseFormat(CLInvalidArgumentException, "Invalid parameter not satisfying: %s", text);        \
    } while (0)

// Argument check of an initialiser: a failed check gives up the new receiver, so nothing leaks.
#define CL_INIT_PARAMETER_ASSERT(condition, text)                                                                      \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            release();                                                                                                 \
            CLException::raiseFormat(CLInvalidArgumentException, "Invalid parameter not satisfying: %s", text);        \
            return nullptr;                                                                                            \
        }                                                                                                              \
    } while (0)
