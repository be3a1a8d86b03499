/*
 * Gives the Office converters null-tolerant access to XML elements and plain string work on part
 * names and link targets. The element lookups build on each other: path repeats child, and child
 * relies on named to tell elements from other nodes. The path functions split text at slashes and
 * work on strings alone, without touching a package. Missing input mostly yields null or an empty
 * string, so lookups can be chained without a check at each step.
 */
#include "converter/office/OfficeXMLSupport.h"

#include "converter/CVTUtilities.h"
#include "core/CLArray.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableString.h"
#include "core/CLString.h"
#include "core/XMLElement.h"
#include "platform/text/SymbolFont.h"

#include <cctype>
#include <cstring>

namespace office {

std::string str(CLString* value) {
    return value ? value->UTF8String() : "";
}

bool named(XMLNode* node, const char* name) {
    // The name is compared as written, prefix included, so "w:sym" matches by its text and not by
    // its namespace.
    return node && node->kind() == XMLElementKind && std::strcmp(cvt::text(node->name()), name) == 0;
}

XMLElement* child(XMLElement* element, const char* name) {
    if (!element)
        return nullptr;
    CLArray* nodes = element->children();
    for (size_t i = 0; nodes && i < nodes->count(); ++i) {
        auto* node = static_cast<XMLNode*>(nodes->objectAtIndex(i));
        if (named(node, name))
            return static_cast<XMLElement*>(node);
    }
    return nullptr;
}

XMLElement* path(XMLElement* element, std::initializer_list<const char*> names) {
    // An empty list of names gives the starting element back.
    for (const char* name : names) {
        element = child(element, name);
        if (!element)
            return nullptr;
    }
    return element;
}

std::vector<XMLElement*> children(XMLElement* element) {
    std::vector<XMLElement*> result;
    CLArray* nodes = element ? element->children() : nullptr;
    for (size_t i = 0; nodes && i < nodes->count(); ++i) {
        auto* node = static_cast<XMLNode*>(nodes->objectAtIndex(i));
        // Text and other nodes are left out, which is also what makes the cast below valid.
        if (node->kind() == XMLElementKind)
            result.push_back(static_cast<XMLElement*>(node));
    }
    return result;
}

std::string attribute(XMLElement* element, const char* name) {
    CLString* value = element ? element->stringValueForAttributeName(name) : nullptr;
    return value ? value->UTF8String() : "";
}

bool hasAttribute(XMLElement* element, const char* name) {
    return element && element->attributeForName(name);
}

std::string textOf(XMLNode* node) {
    CLString* value = node ? node->stringValue() : nullptr;
    return value ? value->UTF8String() : "";
}

std::string symbolText(XMLElement* symbol) {
    const std::string hex = attribute(symbol, "w:char");
    // Checking the digits first keeps std::stoul from throwing and from accepting a sign or "0x";
    // six digits at most cannot overflow.
    if (hex.empty() || hex.size() > 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return "";
    char32_t code = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
    if (platform::isSymbolFontName(attribute(symbol, "w:font")))
        code = platform::symbolFontCharacter(code);
    // Tested after the font mapping, so the mapped code is covered too. Control codes, surrogates
    // such as D800 and values above 10FFFF give no text.
    if (code < 0x20 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return "";
    const auto character = static_cast<CLUnichar>(code);
    return str(CLString::stringWithCharactersLength(&character, 1));
}

std::string percentDecoded(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied as it stands. In
        // "a%20b" the escape becomes one space and i skips its two digits.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            result += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string lowercase(std::string text) {
    // Works byte by byte; the cast is needed because std::tolower is undefined for negative char
    // values.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string lastComponent(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string extension(const std::string& path) {
    std::string name = lastComponent(path);
    size_t dot = name.rfind('.');
    // A leading dot starts a name, not an extension: ".rels" gives "", while "a.tar.gz" gives
    // "gz".
    return dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
}

std::string safeFileName(const std::string& name, const std::string& fallback) {
    std::string result;
    for (char c : lastComponent(name))
        if (static_cast<unsigned char>(c) >= 32 && c != ':')
            result += c;
    // Tested after the filter, since dropping a colon can leave a dot name: ".:." turns into "..".
    if (result.empty() || result == "." || result == "..")
        return fallback;
    return result;
}

bool leavesPackage(const std::string& target) {
    // A colon marks a URI scheme or a drive letter. An empty target also counts as leaving.
    if (target.empty() || target[0] == '\\' || target.find(':') != std::string::npos)
        return true;
    int depth = 0;
    size_t start = target[0] == '/' ? 1 : 0;
    // A relative target starts in "/word", one level below the root.
    if (start == 0)
        depth = 1;
    while (start <= target.size()) {
        size_t slash = target.find('/', start);
        std::string piece = target.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (piece == "..") {
            // Checked at each step, so a path that climbs out and comes back is still caught.
            // "../media/a.png" goes 1, 0, 1, 2 and stays inside; "../../x" reaches -1.
            if (--depth < 0)
                return true;
        } else if (!piece.empty() && piece != ".") {
            ++depth;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return false;
}

std::string resolvePartPath(const std::string& folder, const std::string& target) {
    std::vector<std::string> parts;
    // A target with a leading slash ignores the folder; an empty target resolves to the folder
    // itself.
    std::string whole = !target.empty() && target[0] == '/' ? target : folder + "/" + target;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t slash = whole.find('/', start);
        std::string piece = whole.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (piece == "..") {
            // A ".." at the root is dropped, so the result cannot climb higher.
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    std::string result;
    // The result has no leading slash: "/word" with "../media/a.png" gives "media/a.png".
    for (const std::string& piece : parts)
        result += (result.empty() ? "" : "/") + piece;
    return result;
}

} // namespace office
