/*
 * Builds the outline label of a branch by walking up to the numbering start level and joining one
 * piece per level, each followed by a dot. The document's numbering value, written in decimal,
 * serves as the pattern whose digits choose the style of each level. _numbering finds the branch's
 * place among its siblings and hands it to the Roman or letter formatter, or prints it as a plain
 * number.
 */
#include "converter/office/QXPPTNumbering.h"

#include "converter/MMDocument.h"
#include "core/CLArray.h"
#include "core/CLString.h"
#include "core/XMLElement.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Counts the terminating zero. Both formatters write with this limit, so their callers must pass a
// buffer at least this large.
constexpr size_t LabelSize = 48;

} // namespace

void _fmt_i(char* buffer, int n, const char* letters) {
    buffer[0] = '\0';
    if (n < 1 || std::strlen(letters) < 3)
        return;
    const bool upper = std::isupper(static_cast<unsigned char>(letters[0]));
    auto cased = [&](char c) { return upper ? static_cast<char>(std::toupper(c)) : c; };
    // Values fall and include the subtractive pairs, so taking the largest that fits is enough: 14
    // takes "x", then "iv".
    static const struct {
        int value;
        const char* text;
    } numerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                    {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string label;
    for (const auto& numeral : numerals) {
        // The length test keeps room for the terminator; a very large n is cut off at 47 letters.
        while (n >= numeral.value && label.size() + std::strlen(numeral.text) < LabelSize) {
            for (const char* c = numeral.text; *c; ++c)
                label += cased(*c);
            n -= numeral.value;
        }
    }
    std::snprintf(buffer, LabelSize, "%s", label.c_str());
}

void _fmt_a(char* buffer, int n, const char* letters) {
    buffer[0] = '\0';
    if (n < 0)
        return;
    const char first = letters[0];
    std::string label;
    long value = n;
    while (label.size() < 41) {
        label.insert(label.begin(), static_cast<char>(first + value % 26));
        // The minus one makes up for there being no zero letter. For n = 27, the remainder 1 gives
        // "b", then 27 / 26 - 1 = 0 gives "a", so the label is "ab".
        value = value / 26 - 1;
        if (value < 0)
            break;
    }
    std::snprintf(buffer, LabelSize, "%s", label.c_str());
}

CLString* _numbering(MMDocument* document, const char* pattern, qx_branch branch) {
    if (!branch.obj() || !pattern || !*pattern)
        return nullptr;
    const int d = branch.level() - document->numberingStartLevel();
    const int length = static_cast<int>(std::strlen(pattern));
    // With "120", depths 0 and 1 get labels and depth 2 gives null. Without a final "0" the codes
    // repeat through d % length.
    if (d < 0 || (pattern[length - 1] == '0' && d >= length - 1))
        return nullptr;
    XMLElement* parent = branch.parentBranch();
    std::string prefix;
    if (d > 0 && parent) {
        // The parent is one level up, so the recursion ends at the start level.
        CLString* above = _numbering(document, pattern, qx_branch(parent));
        prefix = above ? above->UTF8String() : "";
    }
    CLArray* roots = document->rootBranches();
    if (!roots || roots->count() == 0)
        return nullptr;
    CLArray* siblings = parent ? qx_branch(parent).subbranches() : roots;
    long c = -1;
    for (size_t i = 0; siblings && i < siblings->count(); ++i) {
        if (siblings->objectAtIndex(i) == branch.obj())
            c = static_cast<long>(i);
    }
    // A branch not found among its siblings gets the prefix alone, with no piece of its own.
    if (c < 0)
        return CLString::stringWithUTF8String(prefix.c_str());
    // Numbers and Roman numerals count from 1, letters from c = 0.
    const int n = static_cast<int>(c + 1);
    char label[LabelSize] = "";
    auto decimal = [&] { std::snprintf(label, sizeof(label), "%d", n); };
    switch (pattern[d % length]) {
    case '1':
        decimal();
        break;
    case '2':
        _fmt_i(label, n, "ivx");
        break;
    case '3':
        _fmt_i(label, n, "IVX");
        break;
    case '4':
        _fmt_a(label, static_cast<int>(c), "az");
        break;
    case '5':
        _fmt_a(label, static_cast<int>(c), "AZ");
        break;
    // Cycles through number, letter and Roman numeral by depth.
    case '6':
        if (d % 3 == 0)
            decimal();
        else if (d % 3 == 1)
            _fmt_a(label, static_cast<int>(c), "az");
        else
            _fmt_i(label, n, "ivx");
        break;
    // Cycles through four styles: "I", "A", "1", "a".
    case '7':
        if (d % 4 == 0)
            _fmt_i(label, n, "IVX");
        else if (d % 4 == 1)
            _fmt_a(label, static_cast<int>(c), "AZ");
        else if (d % 4 == 2)
            decimal();
        else
            _fmt_a(label, static_cast<int>(c), "az");
        break;
    default:
        break;
    }
    return CLString::stringWithUTF8String((prefix + label + ".").c_str());
}

CLString* branchNumberingString(MMDocument* document, qx_branch branch) {
    if (document->numbering() == 0)
        return nullptr;
    const std::string pattern = std::to_string(document->numbering());
    return _numbering(document, pattern.c_str(), branch);
}
