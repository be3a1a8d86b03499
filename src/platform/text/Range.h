#pragma once

#include <cstddef>
#include <limits>

namespace platform {

// A span of text or items: `length` units from `location`. Text ranges count UTF-16 code units.
struct Range {
    static constexpr size_t NotFound = std::numeric_limits<size_t>::max();

    size_t location = NotFound;
    size_t length = 0;

    constexpr Range() = default;
    constexpr Range(size_t location, size_t length) : location(location), length(length) {}

    constexpr size_t end() const { return location + length; }
    constexpr bool found() const { return location != NotFound; }
    constexpr bool contains(size_t index) const { return index >= location && index - location < length; }
    friend constexpr bool operator==(const Range&, const Range&) = default;
};

} // namespace platform
