#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A 16-byte universally unique identifier.
class UUID {
public:
    using Bytes = std::array<uint8_t, 16>;

    // A new random identifier from the system's generator.
    UUID();
    explicit UUID(const Bytes& bytes) : m_bytes(bytes) {}
    // Reads the 36-character form (either case); nothing for other text.
    static std::optional<UUID> fromString(std::string_view text);

    const Bytes& bytes() const { return m_bytes; }
    // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in upper case.
    std::string string() const;
    // The same 36 characters written at `out`, with no terminator.
    void writeString(char* out) const;

    friend bool operator==(const UUID&, const UUID&) = default;

private:
    Bytes m_bytes;
};

} // namespace platform
