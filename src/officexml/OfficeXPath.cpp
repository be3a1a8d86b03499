#include "officexml/OfficeXPath.h"

#include "officexml/OfficePackageConstants.h"
#include "platform/xml/XMLDocument.h"

#include <cctype>
#include <cstring>

using namespace platform;

namespace officexml {

const std::map<std::string, std::string>& officeNamespaces() {
    static const std::map<std::string, std::string> prefixes = {
        {"w", kNamespaceW},
        {"r", kNamespaceR},
        {"a", kNamespaceA},
        {"p", kNamespaceP},
        {"pic", kNamespacePic},
        {"v", kNamespaceV},
        {"wp", HS_OFFICE_SCHEMA "drawingml/2006/wordprocessingDrawing"},
        {"vt", HS_OFFICE_SCHEMA "officeDocument/2006/docPropsVTypes"},
        {"dc", "http://purl.org/dc/elements/1.1/"},
        {"dcterms", "http://purl.org/dc/terms/"},
        {"cp", HS_OFFICE_SCHEMA "package/2006/metadata/core-properties"}};
    return prefixes;
}

std::vector<XMLNode> nodes(const XMLNode& context, const std::string& xpath, bool* failed) {
    if (failed)
        *failed = false;
    if (!context)
        return {};
    auto result = context.nodesForXPath(xpath, officeNamespaces());
    if (!result && failed)
        *failed = true;
    return result ? std::move(*result) : std::vector<XMLNode>();
}

XMLNode lastNode(const XMLNode& context, const std::string& xpath) {
    auto found = nodes(context, xpath);
    return found.empty() ? XMLNode() : found.back();
}

XMLElement lastElement(const XMLNode& context, const std::string& xpath) {
    XMLNode node = lastNode(context, xpath);
    return node && node.isElement() ? node.asElement() : XMLElement();
}

std::optional<std::string> lastString(const XMLNode& context, const std::string& xpath) {
    XMLNode node = lastNode(context, xpath);
    if (!node)
        return std::nullopt;
    return node.stringValue();
}

std::string xpathLiteral(const std::string& text) {
    if (text.find('\'') == std::string::npos)
        return "'" + text + "'";
    if (text.find('"') == std::string::npos)
        return "\"" + text + "\"";
    std::string result = "concat(";
    size_t start = 0;
    while (true) {
        size_t quote = text.find('\'', start);
        result += "'" + text.substr(start, quote - start) + "'";
        if (quote == std::string::npos)
            break;
        result += ", \"'\", ";
        start = quote + 1;
    }
    return result + ")";
}

std::string percentEscaped(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string result;
    for (unsigned char c : text) {
        if (std::isalnum(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=", c))
            result += char(c);
        else
            result += {'%', hex[c >> 4], hex[c & 15]};
    }
    return result;
}

std::string replacingAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty())
        return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

XMLElement detachedRoot(const std::string& text, unsigned options) {
    XMLDocument document = XMLDocument::withXMLString(text, options);
    XMLElement root = document ? document.rootElement() : XMLElement();
    if (root)
        root.detach();
    return root;
}

} // namespace officexml
