#pragma once

#include "platform/foundation/Data.h"

#include <zlib.h>

#include <cstdint>
#include <string>

namespace ziptest {

inline uint32_t crcOf(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

inline void putLE(std::string& out, uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

inline void patchLE(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// A local header followed by its name and bytes, as a writer of the zip format would lay it out.
struct RawEntry {
    std::string name;
    std::string bytes;
    uint16_t method = 0;
    uint16_t flags = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    std::string extra;

    // A stored entry with correct CRC and sizes.
    static RawEntry stored(std::string name, std::string bytes) {
        RawEntry entry;
        entry.name = std::move(name);
        entry.bytes = std::move(bytes);
        entry.crc = crcOf(entry.bytes);
        entry.compressedSize = entry.uncompressedSize = static_cast<uint32_t>(entry.bytes.size());
        return entry;
    }

    std::string encode() const {
        std::string out = "PK\3\4";
        putLE(out, 20, 2);
        putLE(out, flags, 2);
        putLE(out, method, 2);
        putLE(out, 0, 4);
        putLE(out, crc, 4);
        putLE(out, compressedSize, 4);
        putLE(out, uncompressedSize, 4);
        putLE(out, name.size(), 2);
        putLE(out, extra.size(), 2);
        return out + name + extra + bytes;
    }
};

// Offsets inside a local header.
constexpr size_t kCrcOffset = 14;
constexpr size_t kCompressedSizeOffset = 18;
constexpr size_t kUncompressedSizeOffset = 22;

// Compressible text that is not trivial: words picked by a fixed pseudo-random sequence.
inline std::string words(size_t length, uint32_t seed) {
    static const char* list[] = {"alpha", "beta", "gamma", "delta", "branch", "node", "task", "topic", "plan"};
    std::string text;
    while (text.size() < length) {
        seed = seed * 1664525 + 1013904223;
        text += list[(seed >> 20) % 9];
        text += (seed & 0x8000) ? " " : "\n";
    }
    text.resize(length);
    return text;
}

inline platform::Data dataOf(const std::string& bytes) {
    return platform::Data(std::string_view(bytes));
}

} // namespace ziptest
