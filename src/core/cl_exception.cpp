#include "core/cl_exception.h"

#include "core/CLException.h"
#include "core/CLString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A copy shares the exception with its own reference, so each value releases exactly once.
cl_exception::cl_exception(const cl_exception& other) : std::exception(other), _exception(other._exception) {
    if (_exception)
        _exception->retain();
}

cl_exception::cl_exception(cl_exception&& other) noexcept : std::exception(other), _exception(other._exception) {
    other._exception = nullptr;
}

cl_exception::~cl_exception() {
    free(_what);
    if (_exception)
        _exception->release();
}

const char* cl_exception::what() const noexcept {
    const char* name = _exception && _exception->name() ? _exception->name()->cString() : "CLException";
    const char* reason = _exception && _exception->reason() ? _exception->reason()->cString() : "<unknown>";
    size_t size = strlen(name) + strlen(reason) + 20;
    char* buffer = static_cast<char*>(realloc(_what, size));
    if (!buffer)
        return "CLException";
    _what = buffer;
    snprintf(_what, size, "%s: %s", name, reason);
    return _what;
}
