#pragma once

#include "core/CLString.h"

#include <cstdint>

// Stepping through UTF-8 text by lead bytes, shared by the string classes.
namespace clutf8 {

// Byte length of the character that starts with `lead` (1 for anything that is no lead byte).
inline int charLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Past the character at `text`, stopping at a terminating zero inside a cut-short sequence.
inline const char* next(const char* text) {
    int length = charLength(static_cast<unsigned char>(*text));
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\0')
            return text + i;
    }
    return text + length;
}

// Characters before the terminating zero.
uint32_t count(const char* text);
// Characters in the first `length` bytes.
uint64_t countBytes(const char* text, uint64_t length);
// The position of character `index`, or null when the text ends before it (the end itself is found).
const char* skip(const char* text, uint64_t index);
// Decodes the character at `text` and moves past it; 0 at the terminating zero.
CLUnichar nextUnichar(const char*& text);
// Compares up to `count` code points.
int64_t strncmp(const char* a, const char* b, uint64_t count);

} // namespace clutf8
