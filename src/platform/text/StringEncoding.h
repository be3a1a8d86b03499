#pragma once

#include "platform/foundation/Data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The platform's string-encoding numbers, as stored values and callers use them.
enum class StringEncoding : uint64_t {
    ASCII = 1,
    JapaneseEUC = 3,
    UTF8 = 4,
    ISOLatin1 = 5,
    ShiftJIS = 8,
    ISOLatin2 = 9,
    Unicode = 10, // UTF-16 with a byte-order mark
    WindowsCP1251 = 11,
    WindowsCP1252 = 12,
    WindowsCP1253 = 13,
    WindowsCP1254 = 14,
    WindowsCP1250 = 15,
    MacOSRoman = 30,
    UTF16BigEndian = 0x90000100,
    UTF16LittleEndian = 0x94000100,
};

// The iconv name of an encoding, or null for one iconv does not know.
const char* iconvNameOfEncoding(StringEncoding encoding);
// The iconv name of a Windows or Mac code page number (1252, 10000, 932, ...), or null.
const char* iconvNameOfCodePage(int codePage);

// Converts bytes in the named iconv encoding to UTF-8; nullopt when they are not valid in it.
std::optional<std::string> decodeText(std::string_view bytes, const char* iconvName);
// Converts UTF-8 to the named encoding. Without `lossy`, a character the encoding lacks fails the whole
// conversion; with it such characters become `replacement` and *lossy (when given) is set.
std::optional<std::string> encodeText(std::string_view utf8, const char* iconvName, bool allowLossy = false,
                                      bool* lossy = nullptr, std::string_view replacement = "?");

} // namespace platform
