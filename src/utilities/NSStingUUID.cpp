#include "utilities/NSStingUUID.h"

#include "platform/foundation/UUID.h"

#include <cstdio>

std::string bracketedUUID() {
    // Made at its length: every branch a layout meets keeps one.
    const std::string bare = platform::UUID().string();
    std::string text;
    text.reserve(bare.size() + 2);
    text += '{';
    text += bare;
    text += '}';
    return text;
}

std::string UUID() {
    return platform::UUID().string();
}

std::string uniqueId() {
    std::string text;
    platform::UUID identifier;
    for (uint8_t byte : identifier.bytes()) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}
