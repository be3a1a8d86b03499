#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The engine's object identifier: the 16 bytes of a node's UUID. Ordered bytewise, which is the order of the
// canonical UUID texts compared in one letter case; every list the registry hands out follows it.
struct _GUID {
    std::array<uint8_t, 16> bytes{};

    bool isNull() const { return *this == _GUID{}; }
    friend auto operator<=>(const _GUID&, const _GUID&) = default;
};

inline constexpr _GUID ID_NULL_OBJECT{};

inline bool IsEqualGUID(const _GUID& a, const _GUID& b) {
    return a == b;
}

namespace GUIDUtil {

// The canonical 36-character form of a unique id text: "{...}" loses its braces, 32 bare digits gain their
// hyphens. Nothing for any other text.
std::optional<std::string> normalizeStrUid(std::string_view text);
// The identifier of a unique id text; nothing when the text is no UUID in one of the forms above.
std::optional<_GUID> convertFromNSString(std::string_view text);
// A new random identifier, for nodes whose own identifier is unusable.
_GUID freshGUID();

} // namespace GUIDUtil
