#pragma once

#include "platform/foundation/Exception.h"

#include <functional>
#include <string>

// The text of the assertion failure that the action raises, or "<no exception>".
inline std::string assertionReason(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::InternalInconsistencyException& exception) {
        return exception.reason();
    }
    return "<no exception>";
}
