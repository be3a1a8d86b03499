#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A range of text in UTF-16 units.
struct Range {
    static constexpr size_t notFound = SIZE_MAX;

    size_t location = 0;
    size_t length = 0;

    size_t end() const { return location + length; }
    bool contains(size_t index) const { return index >= location && index < end(); }
    static Range notFoundRange() { return {notFound, 0}; }

    friend bool operator==(const Range&, const Range&) = default;
};

} // namespace platform
