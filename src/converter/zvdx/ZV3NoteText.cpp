/*
 * Swaps a picture field in RTF bytes for an attachment group and back, and cuts RTF text out of an
 * "rtfd" body. Both rewrites locate the group by the text that names the picture, widen the match
 * to the whole group, carry the width and height over and replace just that range in place. When
 * they return false the string is untouched. One call rewrites one group, so a note with several
 * pictures needs a call for each.
 */
#include "converter/zvdx/ZV3NoteText.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace zv3note {

namespace {

// Must stay lower case, because it is searched for in the folded copy. FieldEnd is both searched
// for there and written out, so it must be lower case too.
constexpr const char FieldStart[] = "\\fldinst includepicture ";
constexpr const char FieldEnd[] = " \\\\d}{\\fldrslt}}}";
constexpr const char AttachmentStart[] = "{{\\NeXTGraphic ";
constexpr const char AttachmentEnd[] = "}\xAC}";

// The number of at most six digits after `word` in `text` (from `from` to `to`), or `fallback`.
int sizeAfter(const std::string& text, size_t from, size_t to, const char* word, int fallback) {
    const size_t at = text.find(word, from);
    if (at == std::string::npos || at >= to)
        return fallback;
    const size_t start = at + std::char_traits<char>::length(word);
    size_t end = start;
    // Stopping at six digits keeps the number well within the range of int.
    while (end < text.size() && end - start < 6 && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    return end > start ? std::atoi(text.substr(start, end - start).c_str()) : fallback;
}

} // namespace

bool fieldToAttachment(std::string& rtf, const std::string& key, const std::string& relativePath) {
    // A lower-case copy without line breaks to search in, and where each of its bytes came from.
    std::string folded;
    std::vector<size_t> origin;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\r' || rtf[i] == '\n')
            continue;
        folded += static_cast<char>(std::tolower(static_cast<unsigned char>(rtf[i])));
        origin.push_back(i);
    }
    std::string wanted;
    for (char c : relativePath) {
        // One backslash of the path stands as four in the field text, so the search text has to be
        // expanded the same way.
        if (c == '\\')
            wanted += "\\\\\\\\";
        else
            wanted += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // An empty search text would match at position 0.
    if (wanted.empty())
        return false;
    const size_t at = folded.find(wanted);
    if (at == std::string::npos)
        return false;
    size_t open = folded.rfind(FieldStart, at);
    if (open == std::string::npos)
        return false;
    // FieldStart begins after its brace, so three steps back pass the braces of the instruction,
    // the field and the outer group that holds the size words. The test for 0 keeps open - 1 from
    // wrapping round to the end of the text.
    for (int braces = 0; braces < 3; ++braces) {
        if (open == 0)
            return false;
        open = folded.rfind('{', open - 1);
        if (open == std::string::npos)
            return false;
    }
    const size_t close = folded.find(FieldEnd, at + wanted.size());
    if (close == std::string::npos)
        return false;
    const size_t end = close + std::char_traits<char>::length(FieldEnd);
    const int width = sizeAfter(folded, open, end, "sslinkpictw", 1000);
    const int height = sizeAfter(folded, open, end, "sslinkpicth", 1000);
    // For key k with \sslinkpictw300 and \sslinkpicth200 this gives {{\NeXTGraphic k \width300
    // \height200} followed by the byte 0xAC and a closing brace. A missing size becomes 1000.
    const std::string group = AttachmentStart + key + " \\width" + std::to_string(width) + " \\height" +
                              std::to_string(height) + AttachmentEnd;
    // Positions in the folded copy are mapped back to the original bytes. The end is taken from
    // the last byte of the group plus one, because origin has no entry past the end and the next
    // entry could lie beyond line breaks that must be kept.
    const size_t from = origin[open], to = origin[end - 1] + 1;
    rtf.replace(from, to - from, group);
    return true;
}

bool attachmentToField(std::string& rtf, const std::string& key, const std::string& path) {
    const size_t at = rtf.find(key);
    if (at == std::string::npos || at == 0)
        return false;
    // Searches backwards from the key for the group opening; a key at position 0 was refused above
    // because at - 1 would wrap.
    const size_t start = rtf.rfind(AttachmentStart, at - 1);
    const size_t startLength = std::char_traits<char>::length(AttachmentStart);
    if (start == std::string::npos || rtf.size() - start < startLength)
        return false;
    const size_t close = rtf.find(AttachmentEnd, start + startLength);
    if (close == std::string::npos)
        return false;
    std::string field = "{";
    const size_t widthAt = rtf.find("\\width", start);
    // A size word counts only inside this group; one found after its end belongs to later text. An
    // absent size is left out of the field.
    if (widthAt != std::string::npos && widthAt < close)
        field += "\\sslinkpictw" + std::to_string(std::atoi(rtf.c_str() + widthAt + 6));
    const size_t heightAt = rtf.find("\\height", start);
    if (heightAt != std::string::npos && heightAt < close)
        field += "\\sslinkpicth" + std::to_string(std::atoi(rtf.c_str() + heightAt + 7));
    field += "{\\field{\\fldinst INCLUDEPICTURE " + path + FieldEnd;
    // The 3 is the length of AttachmentEnd: brace, 0xAC, brace.
    rtf.replace(start, close + 3 - start, field);
    return true;
}

std::string withoutRTFDHeader(const std::string& bytes) {
    if (!bytes.starts_with("rtfd") || bytes.size() == 6)
        return bytes;
    const size_t start = bytes.find("{\\rtf1");
    // Text that ends right after the opening "{\rtf1" has no content to extract, so the input is
    // returned whole, as it is when no opening is found.
    if (start == std::string::npos || start >= bytes.size() - 6)
        return bytes;
    // Without a zero byte the RTF runs to the end of the input.
    const size_t zero = bytes.find('\0', start);
    return bytes.substr(start, zero == std::string::npos ? std::string::npos : zero - start);
}

} // namespace zv3note
