/*
 * Recognizes a picture by its leading signature bytes and reads the size from the header. PNG, GIF
 * and BMP keep it at fixed offsets, while a JPEG has to be walked segment by segment. Each branch
 * checks the length before reading.
 */
#include "plugins/PictureSize.h"

#include <cstdlib>
#include <cstring>

namespace {

uint32_t bigEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

uint32_t littleEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// The first start-of-frame segment gives the size; every other segment is skipped by its length.
std::optional<std::pair<uint32_t, uint32_t>> jpegSize(const uint8_t* p, size_t length) {
    size_t i = 2;
    while (i + 4 <= length) {
        if (p[i] != 0xFF)
            return std::nullopt;
        uint8_t marker = p[i + 1];
        // Fill bytes may precede a marker; advancing by one makes the second 0xFF the new start.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone, with no length field to skip by.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += 2;
            continue;
        }
        size_t segment = bigEndian(p + i + 2, 2);
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // Height is stored before width, so the pair is read in reverse.
        if (frame)
            return i + 9 <= length ? std::optional(std::pair(bigEndian(p + i + 7, 2), bigEndian(p + i + 5, 2)))
                                   : std::nullopt;
        // The length counts its own two bytes: 16 advances 18 with the marker, and less than 2 is
        // malformed.
        if (segment < 2)
            return std::nullopt;
        i += 2 + segment;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::pair<uint32_t, uint32_t>> pictureSize(const platform::Data& data) {
    const uint8_t* p = data.bytes();
    const size_t length = data.length();
    if (length >= 24 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0)
        return std::pair(bigEndian(p + 16, 4), bigEndian(p + 20, 4));
    if (length >= 4 && p[0] == 0xFF && p[1] == 0xD8)
        return jpegSize(p, length);
    if (length >= 10 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
        return std::pair(littleEndian(p + 6, 2), littleEndian(p + 8, 2));
    if (length >= 26 && p[0] == 'B' && p[1] == 'M') {
        // The 12-byte header stores 16-bit sizes; the others are read as signed 32-bit.
        if (littleEndian(p + 14, 4) == 12)
            return std::pair(littleEndian(p + 18, 2), littleEndian(p + 20, 2));
        auto width = int32_t(littleEndian(p + 18, 4)), height = int32_t(littleEndian(p + 22, 4));
        // A negative height marks rows stored top-down. Widening first lets -2147483648 become
        // 2147483648 without overflow.
        return std::pair(uint32_t(std::abs(int64_t(width))), uint32_t(std::abs(int64_t(height))));
    }
    return std::nullopt;
}
