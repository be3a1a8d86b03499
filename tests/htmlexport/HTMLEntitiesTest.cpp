/*
 * Checks decodeHTMLEntities from two sides: a table of mixed texts shows what is replaced and what
 * stays as written, and a loop over the Latin-1 names checks the character each one gives. Results
 * are compared as UTF-8 bytes.
 */
#include "htmlexport/HTML.h"

#include <gtest/gtest.h>

TEST(HTMLEntities, DecodesTheNamedEntitiesOfTheTableOnly) {
    // Where both columns are equal, the text must come through untouched.
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"a &amp; b &lt;c&gt;", "a & b <c>"},
        {"&quot;q&quot; &apos;s&apos;", "\"q\" 's'"},
        {"&Eacute;t&eacute;", "\u00c9t\u00e9"},
        {"&iexcl;&yuml;", "\u00a1\u00ff"},
        {"&shy;|&plusmn;|&times;|&divide;", "\u00ad|\u00b1|\u00d7|\u00f7"},
        {"&nbsp;", "&nbsp;"},                       // not in the table
        {"&#233; &#xE9; &#X41;", "&#233; &#xE9; &#X41;"}, // numeric references stay
        {"&euro; &hellip;", "&euro; &hellip;"},     // symbol and special sets stay
        {"&AMP; &Amp; &amp", "&AMP; &Amp; &amp"},   // exact names with their semicolon only
        {"&bogus; & ;&", "&bogus; & ;&"},
        {"&amp;lt;", "&lt;"},                       // a replacement is not decoded again
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeHTMLEntities(std::string(c.text)), std::string(c.decoded)) << c.text;
    // No text gives no text back, which is distinct from the empty string in the table.
    EXPECT_EQ(decodeHTMLEntities(std::nullopt), std::nullopt);
}

TEST(HTMLEntities, EveryLatin1EntityGivesItsCodePoint) {
    // The names in code-point order from U+00A1, as the HTML 4.01 set assigns them.
    const char* names[] = {"iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf",
                           "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro",
                           "para", "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest",
                           "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave",
                           "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml", "ETH", "Ntilde", "Ograve",
                           "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave", "Uacute", "Ucirc",
                           "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring",
                           "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc",
                           "iuml", "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash",
                           "ugrave", "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml"};
    // U+00A1 to U+00FF is 0xFF - 0xA1 + 1 = 95 characters. A name missing from the list would
    // shift the expected character of those after it, so the count is checked first.
    ASSERT_EQ(std::size(names), 95u);
    char32_t codePoint = 0xA1;
    for (const char* name : names) {
        // Builds the two-byte UTF-8 form, which fits this whole range. For "eacute", 0xE9 >> 6 is
        // 3, giving 0xC3, and 0xE9 & 0x3F is 0x29, giving 0xA9.
        const std::string expected = {char(0xC0 | (codePoint >> 6)), char(0x80 | (codePoint & 0x3F))};
        EXPECT_EQ(decodeHTMLEntities("&" + std::string(name) + ";"), expected) << name;
        ++codePoint;
    }
}
