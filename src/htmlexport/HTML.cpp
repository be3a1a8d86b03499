/*
 * Replaces named HTML entities by their UTF-8 characters. A lookup table is filled from five
 * literal pairs and the list of Latin-1 names, and the decoder scans the text once against it,
 * copying whatever doesn't match unchanged.
 */
#include "htmlexport/HTML.h"

#include "platform/text/TextUtilities.h"

#include <map>
#include <string_view>

namespace {

// The ISO 8859-1 entity names, from U+00A1 on.
constexpr const char* latin1Names[] = {
    "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf", "laquo", "not", "shy",
    "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot", "cedil", "sup1", "ordm",
    "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring",
    "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml", "ETH", "Ntilde",
    "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml",
    "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig", "ccedil",
    "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth", "ntilde", "ograve", "oacute",
    "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml"};

// Built once; a function-local static is made safely when two threads first call at once.
const std::map<std::string, std::string, std::less<>>& entityTable() {
    static const auto table = [] {
        std::map<std::string, std::string, std::less<>> entities = {
            {"quot", "\""}, {"apos", "'"}, {"amp", "&"}, {"lt", "<"}, {"gt", ">"}};
        // A name's position in latin1Names decides its character, so the order must not change and
        // no name may be left out: "iexcl" gets U+00A1, "cent" U+00A2, and the last, "yuml",
        // U+00FF.
        char32_t codePoint = 0xA1;
        for (const char* name : latin1Names) {
            std::string character;
            platform::appendUtf8(character, codePoint++);
            entities.emplace(name, character);
        }
        return entities;
    }();
    return table;
}

} // namespace

// One pass from left to right: a replacement is never read again, so "&amp;lt;" gives "&lt;".
std::optional<std::string> decodeHTMLEntities(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    const auto& table = entityTable();
    std::string result;
    result.reserve(text->size());
    for (size_t i = 0; i < text->size();) {
        if ((*text)[i] == '&') {
            const size_t end = text->find(';', i + 1);
            // The distance is the name's length plus one, so names of up to seven characters are
            // looked up; the longest in the table have six ("&frac14;" gives 7).
            if (end != std::string::npos && end - i <= 8) {
                auto found = table.find(std::string_view(*text).substr(i + 1, end - i - 1));
                if (found != table.end()) {
                    result += found->second;
                    i = end + 1;
                    continue;
                }
            }
        }
        // Only this one character is copied after a failed match, so a later entity is still
        // found: in "&amp &lt;" the first "&" pairs with the final semicolon, "amp &lt" is
        // unknown, and the scan goes on to decode "&lt;".
        result += (*text)[i++];
    }
    return result;
}
