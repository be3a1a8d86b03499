#pragma once

#include "platform/foundation/Data.h"

#include <cstddef>
#include <vector>

// Repairs of XML text written by other programs, made before parsing so that one stray byte or reference does
// not make a whole file unreadable. Each answers the data itself when nothing needed a repair.

// Each byte that is not part of well-formed UTF-8 replaced by U+FFFD; `repairs` counts them. Text that declares
// another encoding is left to the parser.
platform::Data repairedUTF8(const platform::Data& data, size_t& repairs);
// The same in place over a text in parts, each ending at an ASCII byte (as no UTF-8 sequence then spans two parts,
// the repairs are those of the whole text).
void repairUTF8Parts(std::vector<platform::Data>& parts, size_t& repairs);

// Character references to characters XML does not allow (such as "&#x0;") removed; `removed` counts them.
// References inside comments and CDATA sections are text and stay.
platform::Data withoutInvalidCharacterReferences(const platform::Data& data, size_t& removed);
