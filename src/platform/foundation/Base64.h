#pragma once

#include "platform/foundation/Data.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Base64 with the standard alphabet and "=" padding (RFC 4648).
std::string base64Encode(const Data& data);
// Nothing for text outside the alphabet or with bad padding; `ignoreWhitespace` skips spaces, tabs and line
// breaks anywhere (as property lists wrap their data), otherwise they are refused too.
std::optional<Data> base64Decode(std::string_view text, bool ignoreWhitespace = false);

} // namespace platform
