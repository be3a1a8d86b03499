#include "utilities/XMLTextRepair.h"

#include "platform/text/TextUtilities.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Whether the text's XML declaration names an encoding other than UTF-8.
bool declaresOtherEncoding(std::string_view text) {
    if (const size_t end = text.find("?>"); text.starts_with("<?xml") && end != std::string_view::npos) {
        std::string declaration(text.substr(0, end));
        for (char& c : declaration)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t encoding = declaration.find("encoding");
        if (encoding != std::string::npos && declaration.find("utf-8", encoding) == std::string::npos)
            return true;
    }
    return false;
}

// repairedUTF8 without the look at the declaration; adds to `repairs`.
platform::Data repairedUTF8Bytes(const platform::Data& data, size_t& repairs) {
    std::string_view text = data.view();
    const size_t before = repairs;
    std::string repaired;
    size_t copied = 0;
    for (size_t offset = 0; offset < text.size();) {
        // ASCII, most of any text, is passed over eight bytes at a time.
        uint64_t word = 0;
        while (offset + sizeof word <= text.size() &&
               (std::memcpy(&word, text.data() + offset, sizeof word), (word & 0x8080808080808080u) == 0))
            offset += sizeof word;
        if (offset >= text.size())
            break;
        const size_t start = offset;
        if (static_cast<uint8_t>(text[offset]) < 0x80) {
            ++offset;
            continue;
        }
        const char32_t codePoint = platform::decodeUtf8(text, offset);
        if (codePoint != 0xFFFD || text.substr(start, offset - start) == "\xEF\xBF\xBD")
            continue;
        if (repaired.empty())
            repaired.reserve(text.size() + 16);
        repaired.append(text.substr(copied, start - copied));
        repaired.append("\xEF\xBF\xBD");
        copied = offset;
        ++repairs;
    }
    if (repairs == before)
        return data;
    repaired.append(text.substr(copied));
    return platform::Data(std::string_view(repaired));
}

} // namespace

platform::Data repairedUTF8(const platform::Data& data, size_t& repairs) {
    repairs = 0;
    return declaresOtherEncoding(data.view()) ? data : repairedUTF8Bytes(data, repairs);
}

void repairUTF8Parts(std::vector<platform::Data>& parts, size_t& repairs) {
    repairs = 0;
    if (parts.empty() || declaresOtherEncoding(parts.front().view()))
        return;
    for (auto& part : parts)
        part = repairedUTF8Bytes(part, repairs);
}

namespace {

bool isXMLCharacter(uint64_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of an invalid character reference starting at `at` ("&#"), or 0 when it is valid or no reference.
size_t invalidReferenceLength(std::string_view text, size_t at) {
    size_t offset = at + 2;
    const bool hex = offset < text.size() && text[offset] == 'x';
    offset += hex;
    uint64_t value = 0;
    size_t digits = 0;
    for (; offset < text.size() && digits <= 10; ++offset, ++digits) {
        const char c = text[offset];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    }
    if (digits == 0 || offset >= text.size() || text[offset] != ';')
        return 0;
    return digits > 10 || !isXMLCharacter(value) ? offset + 1 - at : 0;
}

} // namespace

platform::Data withoutInvalidCharacterReferences(const platform::Data& data, size_t& removed) {
    removed = 0;
    std::string_view text = data.view();
    std::string repaired;
    size_t copied = 0;
    for (size_t at = text.find_first_of("&<"); at != std::string_view::npos; at = text.find_first_of("&<", at)) {
        if (text[at] == '<') {
            std::string_view close;
            if (text.substr(at, 4) == "<!--")
                close = "-->";
            else if (text.substr(at, 9) == "<![CDATA[")
                close = "]]>";
            if (close.empty()) {
                ++at;
                continue;
            }
            const size_t end = text.find(close, at + 4);
            if (end == std::string_view::npos)
                break;
            at = end + close.size();
            continue;
        }
        const size_t length = text.substr(at, 2) == "&#" ? invalidReferenceLength(text, at) : 0;
        if (length == 0) {
            ++at;
            continue;
        }
        repaired.append(text.substr(copied, at - copied));
        at += length;
        copied = at;
        ++removed;
    }
    if (removed == 0)
        return data;
    repaired.append(text.substr(copied));
    return platform::Data(std::string_view(repaired));
}
