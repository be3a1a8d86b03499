#pragma once

#include "platform/text/MutableAttributedString.h"

#include <optional>

namespace platform {

// Reads HTML through libxml2's forgiving HTML parser. Nothing outside the bytes is loaded: pictures come
// only from data: addresses; other pictures keep their address as the attachment's name.
class HTMLReader {
public:
    static std::optional<MutableAttributedString> read(const Data& data, const DocumentReadingOptions& options = {},
                                                       DocumentAttributes* documentAttributes = nullptr,
                                                       Error* error = nullptr);
};

} // namespace platform
