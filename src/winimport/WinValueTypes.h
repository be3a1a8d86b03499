#pragma once

#include "platform/foundation/Geometry.h"

#include <array>
#include <cstdint>

// Windows structures as the Windows edition stores them in binary properties, little-endian.
struct tagRECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    static constexpr size_t size = 16;
    static tagRECT fromBytes(const uint8_t* bytes);
    // x = left, y = top, width = right - left, height = bottom - top.
    platform::Rect rect() const;
};
struct tagPOINT {
    int32_t x = 0, y = 0;
    static constexpr size_t size = 8;
    static tagPOINT fromBytes(const uint8_t* bytes);
};
struct tagSIZE {
    int32_t cx = 0, cy = 0;
    static constexpr size_t size = 8;
    static tagSIZE fromBytes(const uint8_t* bytes);
};
// The 16 bytes of a GUID in file order.
using tagGUID = std::array<uint8_t, 16>;

// Little-endian reads.
inline uint16_t readUInt16LE(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t readUInt32LE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t readUInt64LE(const uint8_t* p) {
    return static_cast<uint64_t>(readUInt32LE(p)) | (static_cast<uint64_t>(readUInt32LE(p + 4)) << 32);
}

// A double as a 64-bit integer: truncated toward zero, saturated at the ends, NaN as 0.
int64_t saturatedInteger(double value);

// The gradient angle in degrees of a Windows fill pattern: 270 for 1, 315 for 2, 225 for 3, else 0.
double angleFromPattern(int32_t pattern);
