#pragma once

#include "core/CLObject.h"
#include "core/cl_string.h"

// Reports failed internal checks by raising CLInternalInconsistencyException.
class CLAssertionHandler : public CLObject {
public:
    static CLAssertionHandler* alloc();
    static CLAssertionHandler* currentHandler();

    virtual int handleFailureInFunctionFileLineNumberDescription(const char* function, const char* file, int line,
                                                                 cl_string description, ...);
};

#define CL_ASSERTION_FAILURE(...)                                                                                      \
    CLAssertionHandler::currentHandler()->handleFailureInFunctionFileLineNumberDescription(                            \
        __PRETTY_FUNCTION__, __FILE__, __LINE__, __VA_ARGS__)
#define CL_NOT_IMPLEMENTED() CL_ASSERTION_FAILURE("Not implemented")
