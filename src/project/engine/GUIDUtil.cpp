#include "project/engine/GUIDUtil.h"

#include "platform/foundation/UUID.h"

namespace GUIDUtil {

std::optional<std::string> normalizeStrUid(std::string_view text) {
    if (text.size() <= 9)
        return std::nullopt;
    if (text.front() == '{') {
        if (text[9] != '-' || text.size() < 37)
            return std::nullopt;
        return std::string(text.substr(1, 36));
    }
    if (text[8] == '-')
        return std::string(text);
    if (text.size() != 32)
        return std::nullopt;
    std::string result(text.substr(0, 8));
    for (size_t start : {8, 12, 16}) {
        result += '-';
        result += text.substr(start, 4);
    }
    result += '-';
    result += text.substr(20);
    return result;
}

std::optional<_GUID> convertFromNSString(std::string_view text) {
    auto normal = normalizeStrUid(text);
    if (!normal)
        return std::nullopt;
    auto uuid = platform::UUID::fromString(*normal);
    if (!uuid)
        return std::nullopt;
    return _GUID{uuid->bytes()};
}

_GUID freshGUID() {
    return _GUID{platform::UUID().bytes()};
}

} // namespace GUIDUtil
