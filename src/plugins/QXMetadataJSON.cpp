/*
 * Turns the attribute map into indented JSON text in a single pass. The exported function lays out
 * braces, commas and brackets and passes keys and texts alike to appendString, which quotes and
 * escapes them. That asks utf8SequenceLength how many bytes the next character takes, so malformed
 * bytes are replaced instead of copied.
 */
#include "plugins/QXMetadataJSON.h"

#include <cstdio>

namespace {

// Length of the well-formed UTF-8 sequence at the start of the text, or 0.
size_t utf8SequenceLength(std::string_view text) {
    // The text must not be empty, as the lead byte is read unchecked. Later bytes are read only
    // after continuation has checked the bound, so a sequence cut off at the end gives 0.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0))
            return 0; // overlong or a surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        // F0 followed by less than 90 is overlong; F4 followed by 90 or more would pass U+10FFFF.
        if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

void appendString(std::string& out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = utf8SequenceLength(text.substr(i));
        // Only one byte is given up, so reading resumes at the very next: E2 82 41 gives two
        // replacement characters, then A.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out.append(text.substr(i, length));
        }
        // In the escaping branches the character is ASCII, so length is 1.
        i += length;
    }
    out += '"';
}

} // namespace

std::string QXMetadataJSON(const QXMetadataAttributes& attributes) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : attributes) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        appendString(out, key);
        out += ": ";
        if (const auto* text = std::get_if<std::string>(&value)) {
            appendString(out, *text);
            continue;
        }
        const auto& list = std::get<std::vector<std::string>>(value);
        out += "[";
        for (size_t i = 0; i < list.size(); ++i) {
            if (i)
                out += ", ";
            appendString(out, list[i]);
        }
        out += "]";
    }
    // If first is still true the map was empty, and the result is {} and a line feed.
    out += first ? "}\n" : "\n}\n";
    return out;
}
