#pragma once

#include "platform/foundation/Data.h"

#include <cstdint>
#include <optional>
#include <string>

// The Windows edition's repository: a 57-byte header (a zero 32-bit value, "HLRepository1.0", a compressed
// flag at 19, a 32-bit payload length at 53), then the payload, zlib-compressed or stored, holding named
// sections back to back (16-bit name length, name, 32-bit size, data).
class QXWINRepository {
public:
    static constexpr size_t HeaderLength = 57;
    // A compressed payload is inflated only when its declared length is within this budget and within what
    // its compressed bytes can give (deflate gives at most 1032 bytes per byte); both are checked before
    // anything is allocated.
    static constexpr uint32_t MaximumPayloadLength = 256u << 20;
    static constexpr uint64_t MaximumInflationRatio = 1032;

    // 0 when the header is valid and the payload unpacked, 1 otherwise (nothing kept; failureReason says why).
    int32_t load(const platform::Data& data);
    // Why the last load failed; empty after a successful one.
    const std::string& failureReason() const { return m_failureReason; }
    // 4 when no file exists at the path, 1 when it cannot be read, else the status of load.
    int32_t loadFromFile(const std::string& path);
    // A copy of the first section of that name; none without payload or section.
    std::optional<platform::Data> loadSectionForName(const std::string& name) const;
    // The unpacked payload; none before a successful load.
    const std::optional<platform::Data>& data() const { return m_data; }

    bool isCompressed() const { return m_compress; }
    void setCompression(bool compress) { m_compress = compress; }
    // Kept only; loading does not use it.
    void setPassword(const std::string& password) { m_password = password; }
    bool isEncrypted() const { return !m_password.empty(); }

    // Whether the data starts with a repository header.
    static bool hasRepositoryHeader(const platform::Data& data);
    // Whether the data starts with the header's zero value and magic, whole header or not (a cut repository).
    static bool hasRepositoryMagic(const platform::Data& data);

private:
    std::string m_password;
    bool m_compress = false;
    std::optional<platform::Data> m_data;
    std::string m_failureReason;
};
