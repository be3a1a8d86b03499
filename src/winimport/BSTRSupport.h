#pragma once

#include "platform/foundation/Data.h"

#include <string>

// Length-counted UTF-16 strings of the Windows edition.

// The UTF-16 little-endian units of the data without its last unit (the NUL); "" for at most 2 bytes. An odd
// final byte is ignored.
std::string stringWithBSTRData(const platform::Data& data);
std::string stringWithBSTRBytes(const uint8_t* bytes, size_t length);
// The text as UTF-16 little-endian units (no byte-order mark, no length) followed by one NUL unit.
platform::Data bstringData(const std::string& text);
