#pragma once

#include "platform/foundation/Data.h"

#include <optional>
#include <string>

// The bytes of standard Base64 text (RFC 4648); nothing for characters outside the alphabet (white space
// included) or bad padding.
std::optional<platform::Data> dataFromBase64String(const std::string& text);
