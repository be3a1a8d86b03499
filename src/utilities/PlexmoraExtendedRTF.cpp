#include "utilities/PlexmoraExtendedRTF.h"

#include "platform/foundation/Exception.h"
#include "platform/text/StringEncoding.h"
#include "platform/text/TextUtilities.h"

#include <regex.h>

#include <string_view>

namespace {

// The start of a field group whose instruction begins with CITATION. The instruction group's brace is escaped:
// POSIX leaves a brace that opens no interval undefined, and glibc rejects it.
constexpr const char* citationStart = "\\{\\\\field[a-zA-Z0-9\\\\]*\\{\\\\\\*\\\\fldinst[a-zA-Z0-9\\\\]* CITATION";
constexpr const char* citationWord = " CITATION [a-zA-Z0-9\\\\{\\\\}\\\\-]* ";

// The index after the brace that closes a group, walking from `from` with `depth` groups open; braces right
// after a backslash do not count. npos when the text ends first.
size_t closingBrace(std::u16string_view text, size_t from, int depth) {
    for (size_t i = from; i < text.size(); ++i) {
        bool escaped = i > 0 && text[i - 1] == u'\\';
        if (text[i] == u'{' && !escaped)
            ++depth;
        else if (text[i] == u'}' && !escaped && --depth == 0)
            return i + 1;
    }
    return std::u16string_view::npos;
}

} // namespace

platform::Range firstRangeOfPattern(const std::string& text, const std::string& pattern) {
    regex_t expression;
    int status = regcomp(&expression, pattern.c_str(), REG_EXTENDED);
    if (status != 0)
        platform::assertionFailure("regex error " + std::to_string(status));
    // Characters without a Windows-1252 form become a control character that no citation pattern matches.
    std::string bytes = platform::encodeText(text, "CP1252", true, nullptr, "\x1A").value_or(std::string());
    regmatch_t match[1];
    match[0].rm_so = 0;
    match[0].rm_eo = static_cast<regoff_t>(bytes.size());
    status = regexec(&expression, bytes.c_str(), 1, match, REG_STARTEND);
    regfree(&expression);
    if (status != 0)
        return platform::Range();
    std::string matched = bytes.substr(match[0].rm_so, match[0].rm_eo - match[0].rm_so);
    std::string found = platform::decodeText(matched, "CP1252").value_or(std::string());
    size_t byte = found.empty() ? std::string::npos : text.find(found);
    if (byte == std::string::npos)
        return platform::Range();
    return {platform::utf8ToUtf16(std::string_view(text).substr(0, byte)).size(),
            platform::utf8ToUtf16(found).size()};
}

platform::Range firstRangeOfRTFCitationTag(const std::string& text) {
    platform::Range start = firstRangeOfPattern(text, citationStart);
    std::u16string utf16 = platform::utf8ToUtf16(text);
    if (start.location == platform::Range::NotFound || start.end() >= utf16.size())
        return platform::Range();
    size_t end = closingBrace(utf16, start.end(), 2);
    if (end == std::u16string::npos)
        return platform::Range();
    return {start.location, end - start.location};
}

bool getUIDGetInfoGetText(const std::string& text, std::string* uid, std::string* info, std::string* shownText) {
    platform::Range word = firstRangeOfPattern(text, citationWord);
    if (word.location == platform::Range::NotFound)
        return false;
    std::u16string utf16 = platform::utf8ToUtf16(text);
    std::string matched = platform::utf16ToUtf8(std::u16string_view(utf16).substr(word.location, word.length));
    std::string trimmed = platform::trimmedWhitespace(matched);
    if (uid)
        *uid = trimmed.substr(trimmed.rfind(' ') == std::string::npos ? 0 : trimmed.rfind(' ') + 1);

    std::string after = platform::utf16ToUtf8(std::u16string_view(utf16).substr(word.end()));
    size_t switchAt = after.find("\\\\p ");
    if (switchAt == std::string::npos)
        return false;
    std::string rest = after.substr(switchAt + 4);
    size_t infoEnd = rest.find("}{\\fldrslt");
    if (infoEnd == std::string::npos)
        return false;
    if (info)
        *info = rest.substr(0, infoEnd);
    size_t result = rest.find("{\\fldrslt");
    if (result == std::string::npos)
        return false;
    size_t open = rest.find('{', result);
    if (open == std::string::npos || open + 1 >= rest.size())
        return false;
    std::u16string group = platform::utf8ToUtf16(rest.substr(open));
    size_t end = closingBrace(group, 1, 1);
    if (end == std::u16string::npos)
        return false;
    if (shownText)
        *shownText = platform::utf16ToUtf8(std::u16string_view(group).substr(0, end));
    return true;
}
