/*
 * Decodes little-endian Windows structures from raw bytes and converts numbers for the import. The
 * fromBytes() functions check no length: the caller must supply at least the structure's size in
 * bytes.
 */
#include "winimport/WinValueTypes.h"

#include <cmath>
#include <limits>

tagRECT tagRECT::fromBytes(const uint8_t* bytes) {
    return {static_cast<int32_t>(readUInt32LE(bytes)), static_cast<int32_t>(readUInt32LE(bytes + 4)),
            static_cast<int32_t>(readUInt32LE(bytes + 8)), static_cast<int32_t>(readUInt32LE(bytes + 12))};
}

// Converting before subtracting avoids 32-bit overflow: left -2,000,000,000 and right
// 2,000,000,000 give a width of 4,000,000,000. A right edge below the left gives a negative width.
platform::Rect tagRECT::rect() const {
    return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right) - static_cast<double>(left),
            static_cast<double>(bottom) - static_cast<double>(top)};
}

tagPOINT tagPOINT::fromBytes(const uint8_t* bytes) {
    return {static_cast<int32_t>(readUInt32LE(bytes)), static_cast<int32_t>(readUInt32LE(bytes + 4))};
}

tagSIZE tagSIZE::fromBytes(const uint8_t* bytes) {
    return {static_cast<int32_t>(readUInt32LE(bytes)), static_cast<int32_t>(readUInt32LE(bytes + 4))};
}

double angleFromPattern(int32_t pattern) {
    switch (pattern) {
    case 1:
        return 270.0;
    case 2:
        return 315.0;
    case 3:
        return 225.0;
    default:
        return 0.0;
    }
}

int64_t saturatedInteger(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // The constant is 2^63, one more than the largest int64_t, so equality must saturate too.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}
