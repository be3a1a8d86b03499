#include "platform/foundation/Error.h"

namespace platform {

std::string Error::localizedDescription() const {
    if (failureReason.empty() || failureReason == description)
        return description;
    if (description.empty())
        return failureReason;
    return description + " " + failureReason;
}

void setError(Error* out, Error error) {
    if (out)
        *out = std::move(error);
}

} // namespace platform
