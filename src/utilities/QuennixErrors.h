#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <string>

// The application's error domain.
inline constexpr const char QXErrorDomain[] = "Plex Mora";

// An error of QXErrorDomain with code 1 and the reason as its failure reason. An empty reason is a programming
// error and raises InternalInconsistencyException.
platform::Error errorWithFailureReason(const std::string& reason);
// An error of QXErrorDomain with the code and nothing else.
platform::Error errorWithCode(int64_t code);
