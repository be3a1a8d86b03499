/*
 * Converts between UTF-8 strings and NUL-ended UTF-16 bytes, low byte first, handling each unit
 * byte by byte so that the host's byte order does not matter.
 */
#include "winimport/BSTRSupport.h"

#include "platform/text/TextUtilities.h"

std::string stringWithBSTRBytes(const uint8_t* bytes, size_t length) {
    if (length <= 2)
        return {};
    // For 6 bytes this gives (6 - 2) / 2 = 2 units; the last two bytes are dropped whatever they
    // hold.
    const size_t units = (length - 2) / 2;
    std::u16string text(units, u'\0');
    for (size_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return platform::utf16ToUtf8(text);
}

std::string stringWithBSTRData(const platform::Data& data) {
    return stringWithBSTRBytes(data.bytes(), data.length());
}

platform::Data bstringData(const std::string& text) {
    const std::u16string units = platform::utf8ToUtf16(text);
    std::string bytes;
    bytes.reserve(units.size() * 2 + 2);
    for (char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    bytes.append(2, '\0');
    return platform::Data(bytes);
}
