/*
 * Converts between the 16 bytes of a GUID and its text, keeping the bytes in sequence both ways.
 */
#include "winimport/WinGuid.h"

#include "platform/foundation/UUID.h"

std::string stringWithWinGUID(const tagGUID& guid) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (uint8_t byte : guid) {
        // The high half comes first, so byte 0xA5 becomes "A5".
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

namespace {

std::optional<platform::UUID> parseUUID(std::string text) {
    // 38 is the 36 characters of a dashed UUID plus two braces.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    return platform::UUID::fromString(text);
}

} // namespace

std::optional<tagGUID> winGuid(const std::string& text) {
    auto uuid = parseUUID(text);
    if (!uuid) {
        std::string dashed = text;
        // The order must be ascending, since each position counts the dashes already put in: 32
        // digits grow to 36 characters.
        for (size_t position : {8, 13, 18, 23}) {
            // Inserting past the end would throw, so text that is too short leaves here.
            if (position > dashed.size())
                return std::nullopt;
            dashed.insert(position, 1, '-');
        }
        uuid = parseUUID(dashed);
    }
    if (!uuid)
        return std::nullopt;
    tagGUID guid;
    std::copy(uuid->bytes().begin(), uuid->bytes().end(), guid.begin());
    return guid;
}
