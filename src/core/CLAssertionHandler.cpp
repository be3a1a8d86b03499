#include "core/CLAssertionHandler.h"

#include "core/CLException.h"
#include "core/CLString.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Set while this thread builds an assertion's exception.
thread_local bool _assertionGuard = false;

} // namespace

CLAssertionHandler* CLAssertionHandler::alloc() {
    return new CLAssertionHandler();
}

CLAssertionHandler* CLAssertionHandler::currentHandler() {
    // Made once for the process and never released.
    static CLAssertionHandler* handler = static_cast<CLAssertionHandler*>(CLAssertionHandler::alloc()->init());
    return handler;
}

int CLAssertionHandler::handleFailureInFunctionFileLineNumberDescription(const char* function, const char* file,
                                                                         int line, cl_string description, ...) {
    if (_assertionGuard) {
        fputs("ANOTHER ASSERTION FAILURE DURING handleFailure IN AssertionHandler\n", stderr);
        return 0;
    }
    _assertionGuard = true;
    CLException* exception = nullptr;
    try {
        va_list arguments;
        va_start(arguments, description);
        CLString* text = CLString::alloc()->initWithFormatArguments(description, arguments);
        va_end(arguments);
        CLString* message = CLString::alloc()->initWithFormat("Assertion failure in %s (%s:%i) %s", function, file,
                                                              line, text->UTF8String());
        text->release();
        exception =
            CLException::alloc()->initWithNameReasonUserInfo(CLInternalInconsistencyException, message, nullptr);
        message->release();
    } catch (...) {
        fputs("EXCEPTION THROWN DURING handleFailure IN AssertionHandler\n", stderr);
    }
    _assertionGuard = false;
    if (exception)
        exception->raise();
    return 0;
}
