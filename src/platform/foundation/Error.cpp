#include "platform/foundation/Error.h"

#include <cstring>

namespace platform {

std::string Error::localizedDescription() const {
    if (failureReason.empty() || failureReason == description)
        return description;
    if (description.empty())
        return failureReason;
    return description + " " + failureReason;
}

Error posixError(int code, const std::string& what, const std::string& path) {
    return Error("NSPOSIXErrorDomain", code, what + " \"" + path + "\"", std::strerror(code));
}

namespace {
constexpr const char CocoaErrorDomain[] = "NSCocoaErrorDomain";
constexpr int64_t UserCancelledErrorCode = 3072;
} // namespace

Error userCancelledError() {
    return Error(CocoaErrorDomain, UserCancelledErrorCode, "The operation was cancelled.");
}

bool isUserCancelledError(const Error& error) {
    return error.domain == CocoaErrorDomain && error.code == UserCancelledErrorCode;
}

void setError(Error* out, Error error) {
    if (out)
        *out = std::move(error);
}

} // namespace platform
