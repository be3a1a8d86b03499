#pragma once

#include "winimport/WinValueTypes.h"

#include <optional>
#include <string>

// GUID texts of the Windows edition.

// The 16 bytes in their order as 32 upper-case hexadecimal digits: the id of an object of the object stream.
std::string stringWithWinGUID(const tagGUID& guid);
// The bytes written in the text: a UUID text (with or without braces), or 32 digits into which the dashes are
// put at 8, 13, 18 and 23; none for other text.
std::optional<tagGUID> winGuid(const std::string& text);
