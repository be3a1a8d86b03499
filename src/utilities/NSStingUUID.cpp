#include "utilities/NSStingUUID.h"

#include "platform/foundation/UUID.h"

#include <cstdio>

std::string bracketedUUID() {
    // Made in place at its length: every branch a layout meets keeps one.
    std::string text(38, '{');
    platform::UUID().writeString(text.data() + 1);
    text.back() = '}';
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
