#include "htmlexport/HTMLStringProcessing.h"

#include "platform/text/TextUtilities.h"

std::string stringByReplacingInvalidCharacters(std::string_view text) {
    static constexpr std::string_view allowed = "!@#$^*()-+=_{}[];.";
    std::string result;
    for (size_t offset = 0; offset < text.size();) {
        const size_t start = offset;
        const char32_t c = platform::decodeUtf8(text, offset);
        const bool keep = platform::isLetter(c) || platform::isDecimalDigit(c) ||
                          (c < 0x80 && allowed.find(static_cast<char>(c)) != std::string_view::npos);
        if (keep)
            result.append(text.substr(start, offset - start));
        else
            result += '_';
    }
    return result;
}

std::string escapedHTMLString(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        case '\'': result += "&#39;"; break;
        default: result += c;
        }
    }
    return result;
}

std::string percentEncodedPath(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~' || c == '/')
            result += static_cast<char>(c);
        else {
            result += '%';
            result += hex[c >> 4];
            result += hex[c & 15];
        }
    }
    return result;
}
