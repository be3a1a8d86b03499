#pragma once

#include <cstdint>

class CLString;

struct CLRange {
    uint64_t location = 0;
    uint64_t length = 0;

    uint64_t end() const { return location + length; }
    bool operator==(const CLRange&) const = default;
};

constexpr uint64_t CLNotFound = UINT64_MAX;

inline CLRange CLMakeRange(uint64_t location, uint64_t length) {
    return CLRange{location, length};
}
CLRange CLUnionRange(CLRange a, CLRange b);
CLRange CLIntersectionRange(CLRange a, CLRange b);
CLString* CLStringFromRange(CLRange range);
CLRange CLRangeFromString(CLString* string);
