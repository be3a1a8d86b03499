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
    // Payloads above this are refused before anything is allocated.
    static constexpr uint32_t MaximumPayloadLength = 1u << 30;

    // 0 when the header is valid and the payload unpacked, 1 otherwise (nothing kept).
    int32_t load(const platform::Data& data);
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

private:
    std::string m_password;
    bool m_compress = false;
    std::optional<platform::Data> m_data;
};
