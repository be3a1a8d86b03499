#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A recoverable failure: what "returns nil/NO and fills an error" hands back.
struct Error {
    std::string domain;
    int64_t code = 0;
    std::string description;
    std::string failureReason;

    Error() = default;
    Error(std::string domain, int64_t code, std::string description, std::string failureReason = {})
        : domain(std::move(domain)), code(code), description(std::move(description)),
          failureReason(std::move(failureReason)) {}

    // Description followed by the failure reason where there is one.
    std::string localizedDescription() const;
};

// An error of the POSIX domain: "<what> \"<path>\"" with strerror(code) as the failure reason.
Error posixError(int code, const std::string& what, const std::string& path);

// The error of work the user stopped (a cancelled import): callers end quietly on it, with no alert.
Error userCancelledError();
bool isUserCancelledError(const Error& error);

// Fills *out when the caller asked for an error; does nothing for a null out-parameter.
void setError(Error* out, Error error);

} // namespace platform
