#include "utilities/QuennixErrors.h"

#include "platform/foundation/Exception.h"

platform::Error errorWithFailureReason(const std::string& reason) {
    if (reason.empty())
        platform::assertionFailure("Invalid parameter not satisfying: [reason length] > 0");
    return platform::Error(QXErrorDomain, 1, {}, reason);
}

platform::Error errorWithCode(int64_t code) {
    return platform::Error(QXErrorDomain, code, {});
}
