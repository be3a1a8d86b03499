#include "core/CLUTF8Utilities.h"

#include "core/CLException.h"

namespace clutf8 {

uint32_t count(const char* text) {
    uint32_t characters = 0;
    while (*text) {
        const char* following = next(text);
        if (following - text < charLength(static_cast<unsigned char>(*text)))
            break;
        text = following;
        ++characters;
    }
    return characters;
}

uint64_t countBytes(const char* text, uint64_t length) {
    uint64_t characters = 0;
    const char* end = text + length;
    while (text < end && *text) {
        text = next(text);
        ++characters;
    }
    return characters;
}

const char* skip(const char* text, uint64_t index) {
    for (uint64_t i = 0; i < index; ++i) {
        if (*text == '\0')
            return nullptr;
        text = next(text);
    }
    return text;
}

CLUnichar nextUnichar(const char*& text) {
    auto lead = static_cast<unsigned char>(*text);
    if (lead == 0)
        return 0;
    const char* start = text;
    text = next(text);
    int length = charLength(lead);
    if (text - start < length)
        return 0;
    auto continuation = [start](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(start[i]) & 0x3F); };
    switch (length) {
    case 1:
        return lead < 0x80 ? lead : 0;
    case 2:
        return static_cast<CLUnichar>(((lead & 0x1F) << 6) | continuation(1));
    case 3:
        return static_cast<CLUnichar>(((lead & 0x0F) << 12) | (continuation(1) << 6) | continuation(2));
    default:
        return static_cast<CLUnichar>(((lead & 0x07) << 18) | (continuation(1) << 12) | (continuation(2) << 6) |
                                      continuation(3));
    }
}

int64_t strncmp(const char* a, const char* b, uint64_t count) {
    CL_PARAMETER_ASSERT(a && b, "p1 && p2");
    for (uint64_t i = 0; i < count; ++i) {
        if (*a == '\0')
            return *b == '\0' ? 0 : -1;
        if (*b == '\0')
            return 1;
        CLUnichar first = nextUnichar(a);
        CLUnichar second = nextUnichar(b);
        if (first != second)
            return static_cast<int64_t>(first) - static_cast<int64_t>(second);
    }
    return 0;
}

} // namespace clutf8
