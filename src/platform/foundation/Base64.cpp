#include "platform/foundation/Base64.h"

namespace platform {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string base64Encode(const Data& data) {
    std::string out;
    out.reserve((data.length() + 2) / 3 * 4);
    const uint8_t* bytes = data.bytes();
    size_t i = 0;
    for (; i + 2 < data.length(); i += 3) {
        uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += Alphabet[group >> 18];
        out += Alphabet[(group >> 12) & 63];
        out += Alphabet[(group >> 6) & 63];
        out += Alphabet[group & 63];
    }
    if (size_t rest = data.length() - i) {
        uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out += Alphabet[group >> 18];
        out += Alphabet[(group >> 12) & 63];
        out += rest == 2 ? Alphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Data> base64Decode(std::string_view text, bool ignoreWhitespace) {
    std::string symbols;
    symbols.reserve(text.size());
    for (char c : text) {
        if (ignoreWhitespace && isWhitespace(c))
            continue;
        symbols += c;
    }
    if (symbols.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    while (padding < 2 && padding < symbols.size() && symbols[symbols.size() - 1 - padding] == '=')
        ++padding;
    MutableData out;
    out.reserve(symbols.size() / 4 * 3);
    uint32_t group = 0;
    size_t count = 0;
    for (size_t i = 0; i < symbols.size() - padding; ++i) {
        int value = sextet(symbols[i]);
        if (value < 0)
            return std::nullopt;
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++count == 4) {
            out.appendByte(static_cast<uint8_t>(group >> 16));
            out.appendByte(static_cast<uint8_t>(group >> 8));
            out.appendByte(static_cast<uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 2) {
        out.appendByte(static_cast<uint8_t>(group >> 4));
    } else if (count == 3) {
        out.appendByte(static_cast<uint8_t>(group >> 10));
        out.appendByte(static_cast<uint8_t>(group >> 2));
    }
    return out.take();
}

} // namespace platform
