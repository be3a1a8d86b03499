/*
 * Converts text for the places where an export puts it: names, HTML, URL paths and script strings.
 * Each function is independent, keeps no state and returns a new string; empty input gives empty
 * output. Apart from the name filter, which decodes whole characters, they work byte by byte,
 * which suits UTF-8 because bytes of multi-byte characters never equal an ASCII one.
 */
#include "htmlexport/HTMLStringProcessing.h"

#include "platform/foundation/Format.h"
#include "platform/text/TextUtilities.h"

#include <cctype>

std::string stringByReplacingInvalidCharacters(std::string_view text) {
    static constexpr std::string_view allowed = "!@#$^*()-+=_{}[];.";
    std::string result;
    for (size_t offset = 0; offset < text.size();) {
        const size_t start = offset;
        // decodeUtf8 moves offset past the character, so a rejected multi-byte character becomes a
        // single underscore.
        const char32_t c = platform::decodeUtf8(text, offset);
        // The range test must precede the cast: U+2021 cut to one byte would be 0x21 and pass as
        // "!".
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
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        case '\'':
            result += "&#39;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

std::string percentEncodedPath(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    // Unsigned, so that the shift below gives an index from 0 to 15: byte 0xC3 becomes "%C3". A
    // "%" already in the path is encoded too, as "%25".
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

std::string stringByReplacingLineEndingsBySpace(std::string_view text) {
    // Longer endings go first. With "\r\n" ahead of " \r\n", "a \r\nb" would get two spaces
    // instead of one; with "\n" ahead of "\r\n", the "\r" would stay behind.
    std::string result(text);
    for (std::string_view ending :
         {std::string_view(" \r\n"), std::string_view("\r\n"), std::string_view(" \n"), std::string_view("\n")}) {
        std::string replaced;
        size_t start = 0;
        for (size_t at = result.find(ending); at != std::string::npos; at = result.find(ending, start)) {
            replaced.append(result, start, at - start);
            replaced += ' ';
            start = at + ending.size();
        }
        replaced.append(result, start, std::string::npos);
        result = std::move(replaced);
    }
    return result;
}

std::string javaScriptStringLiteral(std::string_view text) {
    std::string result;
    // As a signed char, bytes from 0x80 up would be negative and fall under the 0x20 test,
    // splitting UTF-8 characters into separate escapes.
    for (unsigned char c : text) {
        if (c == '\\' || c == '\'' || c == '"' || c == '<' || c == '>' || c == '&' || c < 0x20)
            result += platform::format("\\x%02x", c);
        else
            result += static_cast<char>(c);
    }
    return result;
}

std::string percentDecodedPath(std::string_view path) {
    auto digit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string result;
    for (size_t i = 0; i < path.size(); ++i) {
        // Both digits are checked before stoi, which throws on text that isn't a number. An
        // incomplete or malformed sequence such as "%4" or "%zz" is copied as it stands.
        if (path[i] == '%' && i + 2 < path.size() && digit(path[i + 1]) && digit(path[i + 2])) {
            result += static_cast<char>(std::stoi(std::string(path.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            result += path[i];
        }
    }
    return result;
}
