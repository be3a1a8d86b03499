#include "platform/text/TextUtilities.h"
#include "platform/text/TextFolding.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

size_t utf16Units(char32_t codePoint) {
    return codePoint >= 0x10000 ? 2 : 1;
}

using CaseMapper = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::string mapCase(std::string_view utf8, const std::string& locale, CaseMapper mapper) {
    std::u16string source = utf8ToUtf16(utf8);
    std::u16string result(source.size(), u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = mapper(result.data(), static_cast<int32_t>(result.size()), source.data(),
                                static_cast<int32_t>(source.size()), locale.c_str(), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            result.assign(static_cast<size_t>(length), u'\0');
            continue;
        }
        if (U_FAILURE(status))
            return std::string(utf8);
        result.resize(static_cast<size_t>(length));
        return utf16ToUtf8(result);
    }
    return std::string(utf8);
}

int32_t foldCaseMapper(UChar* dest, int32_t capacity, const UChar* source, int32_t length, const char*,
                       UErrorCode* status) {
    return u_strFoldCase(dest, capacity, source, length, U_FOLD_CASE_DEFAULT, status);
}

} // namespace

char32_t decodeUtf8(std::string_view utf8, size_t& offset) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    unsigned char lead = byte(offset);
    if (lead < 0x80) {
        ++offset;
        return lead;
    }
    size_t extra;
    char32_t codePoint;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        ++offset;
        return ReplacementCharacter;
    }
    if (utf8.size() - offset <= extra) {
        ++offset;
        return ReplacementCharacter;
    }
    for (size_t i = 1; i <= extra; ++i) {
        unsigned char next = byte(offset + i);
        if ((next & 0xC0) != 0x80) {
            ++offset;
            return ReplacementCharacter;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++offset;
        return ReplacementCharacter;
    }
    offset += extra + 1;
    return codePoint;
}

void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = ReplacementCharacter;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

size_t utf16Length(std::string_view utf8) {
    size_t length = 0;
    for (size_t offset = 0; offset < utf8.size();)
        length += utf16Units(decodeUtf8(utf8, offset));
    return length;
}

size_t utf16OffsetFromUtf8Offset(std::string_view utf8, size_t byteOffset) {
    size_t units = 0;
    for (size_t offset = 0; offset < utf8.size();) {
        char32_t codePoint = decodeUtf8(utf8, offset);
        if (offset > byteOffset)
            return units;
        units += utf16Units(codePoint);
    }
    return units;
}

size_t utf8OffsetFromUtf16Offset(std::string_view utf8, size_t utf16Offset) {
    size_t units = 0;
    for (size_t offset = 0; offset < utf8.size();) {
        size_t start = offset;
        units += utf16Units(decodeUtf8(utf8, offset));
        if (units > utf16Offset)
            return start;
    }
    return utf8.size();
}

std::string substringWithRange(std::string_view utf8, Range utf16Range) {
    if (utf16Range.location == Range::NotFound)
        return {};
    size_t start = utf8OffsetFromUtf16Offset(utf8, utf16Range.location);
    size_t end = utf16Range.length > Range::NotFound - utf16Range.location
                     ? utf8.size()
                     : utf8OffsetFromUtf16Offset(utf8, utf16Range.end());
    return std::string(utf8.substr(start, std::max(start, end) - start));
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t offset = 0; offset < utf8.size();) {
        char32_t codePoint = decodeUtf8(utf8, offset);
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
            out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            out += static_cast<char16_t>(codePoint);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string uppercaseString(std::string_view utf8, const std::string& locale) {
    return mapCase(utf8, locale, u_strToUpper);
}

std::string lowercaseString(std::string_view utf8, const std::string& locale) {
    return mapCase(utf8, locale, u_strToLower);
}

std::string foldCase(std::string_view utf8) {
    return mapCase(utf8, {}, foldCaseMapper);
}

bool isWhitespaceOrControl(char32_t codePoint) {
    if (u_isUWhiteSpace(static_cast<UChar32>(codePoint)))
        return true;
    int8_t type = u_charType(static_cast<UChar32>(codePoint));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

bool isWhitespaceOrNewline(char32_t codePoint) {
    return u_isUWhiteSpace(static_cast<UChar32>(codePoint));
}

std::string trimmedWhitespaceAndNewlines(std::string_view text) {
    size_t start = 0;
    size_t end = 0;
    for (size_t offset = 0; offset < text.size();) {
        const size_t at = offset;
        if (!isWhitespaceOrNewline(decodeUtf8(text, offset))) {
            if (end == 0)
                start = at;
            end = offset;
        }
    }
    return std::string(text.substr(start, end - start));
}

bool isLetter(char32_t codePoint) { return u_isalpha(static_cast<UChar32>(codePoint)); }

bool isDecimalDigit(char32_t codePoint) { return u_charType(static_cast<UChar32>(codePoint)) == U_DECIMAL_DIGIT_NUMBER; }

std::vector<Range> wordRanges(std::string_view utf8, const std::string& locale) {
    std::vector<Range> words;
    std::u16string text = utf8ToUtf16(utf8);
    if (text.empty())
        return words;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, void (*)(UBreakIterator*)> iterator(
        ubrk_open(UBRK_WORD, locale.empty() ? nullptr : locale.c_str(), text.data(), static_cast<int32_t>(text.size()),
                  &status),
        ubrk_close);
    if (U_FAILURE(status) || !iterator)
        return words;
    int32_t start = ubrk_first(iterator.get());
    for (int32_t end = ubrk_next(iterator.get()); end != UBRK_DONE; start = end, end = ubrk_next(iterator.get())) {
        if (ubrk_getRuleStatus(iterator.get()) >= UBRK_WORD_NONE_LIMIT)
            words.emplace_back(static_cast<size_t>(start), static_cast<size_t>(end - start));
    }
    return words;
}

std::vector<Range> lineRanges(std::string_view utf8) {
    std::vector<Range> lines;
    size_t lineStart = 0;
    size_t units = 0;
    for (size_t offset = 0; offset < utf8.size();) {
        char32_t codePoint = decodeUtf8(utf8, offset);
        bool terminator =
            codePoint == '\n' || codePoint == '\r' || codePoint == 0x85 || codePoint == 0x2028 || codePoint == 0x2029;
        if (!terminator) {
            units += utf16Units(codePoint);
            continue;
        }
        lines.emplace_back(lineStart, units - lineStart);
        ++units;
        if (codePoint == '\r' && offset < utf8.size() && utf8[offset] == '\n') {
            ++offset;
            ++units;
        }
        lineStart = units;
    }
    if (units > lineStart)
        lines.emplace_back(lineStart, units - lineStart);
    return lines;
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c);
    }
}

std::string trimmedWhitespace(std::string_view text) {
    size_t first = text.find_first_not_of(" \t\r\n\f");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r\n\f");
    return std::string(text.substr(first, last - first + 1));
}

std::u16string foldCaseByUnit(std::u16string text) {
    for (char16_t& c : text)
        if (c < 0xD800 || c > 0xDFFF)
            c = char16_t(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    return text;
}

bool isPunctuation(char32_t codePoint) {
    return u_ispunct(UChar32(codePoint));
}

} // namespace platform
