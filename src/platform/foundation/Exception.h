#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A named exception (such as "HSDateTimeInvalid") with its reason.
class Exception : public std::runtime_error {
public:
    Exception(std::string name, std::string reason);
    const std::string& name() const { return m_name; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_name;
    std::string m_reason;
};

// What a failed assertion raises; its reason is the assertion text.
class InternalInconsistencyException : public Exception {
public:
    explicit InternalInconsistencyException(std::string reason);
};

// Raises InternalInconsistencyException with the given text.
[[noreturn]] void assertionFailure(const std::string& reason);

} // namespace platform

// Parameter check with the platform's fixed text.
#define PLATFORM_PARAMETER_ASSERT(condition)                                                                           \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::platform::assertionFailure("Invalid parameter not satisfying: " #condition);                             \
    } while (0)
