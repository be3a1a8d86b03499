#include "model/QXCommentNode.h"

#include "platform/text/TextUtilities.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

// Rich text is kept as RTF bytes; these functions are the one place that reads and makes them.

namespace {

constexpr std::string_view RTFDSignature = "rtfd";
constexpr std::string_view RTFSignature = "{\\rtf";

// Windows-1252 code points of the bytes 0x80 to 0x9F; the rest of the range is Latin-1.
constexpr char16_t CP1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                     0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

char32_t fromCP1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? CP1252High[byte - 0x80] : byte;
}

// The RTF text inside the bytes: an RTFD flat file holds its RTF after the signature.
std::string_view rtfPart(std::string_view bytes) {
    size_t start = bytes.find(RTFSignature);
    return start == std::string_view::npos ? std::string_view() : bytes.substr(start);
}

bool isValidUTF8(std::string_view text) {
    for (size_t offset = 0; offset < text.size();) {
        const size_t before = offset;
        char32_t c = platform::decodeUtf8(text, offset);
        if (c == 0xFFFD && !(offset - before == 3 && text.substr(before, 3) == "\xEF\xBF\xBD"))
            return false;
    }
    return true;
}

// Destinations whose content is not text.
bool isSkippedDestination(std::string_view word) {
    for (std::string_view name : {"fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "footer",
                                  "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata"})
        if (word == name)
            return true;
    return false;
}

// Plain text of RTF: groups, control words and symbols are interpreted as far as text needs them.
std::string plainTextOfRTF(std::string_view rtf) {
    std::string out;
    struct Group {
        bool skip;
        int unicodeSkip;
    };
    std::vector<Group> groups{{false, 1}};
    int pendingSkip = 0;
    char32_t highSurrogate = 0;
    size_t i = 0;
    auto emit = [&](char32_t c) {
        if (groups.back().skip)
            return;
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        platform::appendUtf8(out, c);
    };
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '{') {
            groups.push_back(groups.back());
            ++i;
            if (rtf.substr(i, 2) == "\\*")
                groups.back().skip = true;
            continue;
        }
        if (c == '}') {
            if (groups.size() > 1)
                groups.pop_back();
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            emit(static_cast<unsigned char>(c) < 0x80 ? static_cast<char32_t>(c)
                                                      : fromCP1252(static_cast<unsigned char>(c)));
            ++i;
            continue;
        }
        // A control symbol or word.
        ++i;
        if (i >= rtf.size())
            break;
        const char symbol = rtf[i];
        if (symbol == '\\' || symbol == '{' || symbol == '}') {
            emit(static_cast<char32_t>(symbol));
            ++i;
            continue;
        }
        if (symbol == '\'') {
            const std::string hex(rtf.substr(i + 1, 2));
            emit(fromCP1252(static_cast<unsigned char>(std::strtol(hex.c_str(), nullptr, 16))));
            i += 3;
            continue;
        }
        if (symbol == '~') {
            emit(0xA0);
            ++i;
            continue;
        }
        if (symbol == '\r' || symbol == '\n') {
            emit('\n');
            ++i;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(symbol))) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i])))
            ++i;
        const std::string_view word = rtf.substr(start, i - start);
        size_t numberStart = i;
        if (i < rtf.size() && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i]))))
            ++i;
        while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i])))
            ++i;
        const bool hasNumber = i > numberStart;
        const long number =
            hasNumber ? std::strtol(std::string(rtf.substr(numberStart, i - numberStart)).c_str(), nullptr, 10) : 0;
        if (i < rtf.size() && rtf[i] == ' ')
            ++i;
        if (isSkippedDestination(word))
            groups.back().skip = true;
        else if (word == "par" || word == "line" || word == "sect" || word == "page")
            emit('\n');
        else if (word == "tab")
            emit('\t');
        else if (word == "uc")
            groups.back().unicodeSkip = static_cast<int>(number);
        else if (word == "u" && hasNumber) {
            const auto unit = static_cast<char32_t>(number < 0 ? number + 65536 : number);
            if (unit >= 0xD800 && unit < 0xDC00)
                highSurrogate = unit;
            else if (unit >= 0xDC00 && unit < 0xE000 && highSurrogate)
                emit(0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
            else
                emit(unit);
            if (unit < 0xD800 || unit >= 0xDC00)
                highSurrogate = 0;
            pendingSkip = groups.back().unicodeSkip;
        } else if (word == "emdash")
            emit(0x2014);
        else if (word == "endash")
            emit(0x2013);
        else if (word == "bullet")
            emit(0x2022);
        else if (word == "lquote")
            emit(0x2018);
        else if (word == "rquote")
            emit(0x2019);
        else if (word == "ldblquote")
            emit(0x201C);
        else if (word == "rdblquote")
            emit(0x201D);
    }
    return out;
}

std::string escapedHTML(std::string_view text) {
    std::string out;
    for (char c : text)
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    return out;
}

} // namespace

bool QXCommentNode::isReadableRichText(const platform::Data& text) {
    const std::string_view bytes = text.view();
    if (bytes.starts_with(RTFSignature))
        return true;
    if (bytes.starts_with(RTFDSignature))
        return !rtfPart(bytes).empty();
    return isValidUTF8(bytes);
}

std::string QXCommentNode::plainStringFromRichText(const platform::Data& text) {
    const std::string_view bytes = text.view();
    if (bytes.starts_with(RTFSignature) || bytes.starts_with(RTFDSignature))
        return plainTextOfRTF(rtfPart(bytes));
    return std::string(bytes);
}

platform::Data QXCommentNode::richTextFromPlainString(const std::string& text) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0 ";
    const std::u16string units = platform::utf8ToUtf16(text);
    for (char16_t unit : units) {
        if (unit == '\\' || unit == '{' || unit == '}') {
            rtf += '\\';
            rtf += static_cast<char>(unit);
        } else if (unit == '\n')
            rtf += "\\par\n";
        else if (unit == '\t')
            rtf += "\\tab ";
        else if (unit == '\r')
            continue;
        else if (unit < 0x80)
            rtf += static_cast<char>(unit);
        else
            rtf += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
    }
    rtf += "}";
    return platform::Data(rtf);
}

std::optional<std::string> QXCommentNode::HTMLFromRichText(const platform::Data& text) {
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"></head><body>\n";
    const std::string plain = plainStringFromRichText(text);
    for (const auto& range : platform::lineRanges(plain))
        html += "<p>" + escapedHTML(platform::substringWithRange(plain, range)) + "</p>\n";
    html += "</body></html>\n";
    return html;
}
