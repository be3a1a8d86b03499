#include "platform/foundation/Exception.h"

namespace platform {

Exception::Exception(std::string name, std::string reason)
    : std::runtime_error(name + ": " + reason), m_name(std::move(name)), m_reason(std::move(reason)) {}

InternalInconsistencyException::InternalInconsistencyException(std::string reason)
    : Exception("InternalInconsistencyException", std::move(reason)) {}

void assertionFailure(const std::string& reason) {
    throw InternalInconsistencyException(reason);
}

} // namespace platform
