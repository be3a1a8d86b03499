#include "officexml/OfficeXPath.h"

#include "converter/office/OfficeXMLSupport.h"
#include "converter/office/QXPPTXMLSupport.h"
#include "officexml/OfficePackageConstants.h"
#include "platform/xml/XMLDocument.h"

#include <cctype>
#include <cstring>

using platform::XMLDocumentTidyXML;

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

std::vector<platform::XMLNode> nodes(const platform::XMLNode& context, const std::string& xpath, bool* failed) {
    if (failed)
        *failed = false;
    if (!context)
        return {};
    auto result = context.nodesForXPath(xpath, officeNamespaces());
    if (!result && failed)
        *failed = true;
    return result ? std::move(*result) : std::vector<platform::XMLNode>();
}

platform::XMLNode lastNode(const platform::XMLNode& context, const std::string& xpath) {
    auto found = nodes(context, xpath);
    return found.empty() ? platform::XMLNode() : found.back();
}

platform::XMLElement lastElement(const platform::XMLNode& context, const std::string& xpath) {
    platform::XMLNode node = lastNode(context, xpath);
    return node && node.isElement() ? node.asElement() : platform::XMLElement();
}

std::optional<std::string> lastString(const platform::XMLNode& context, const std::string& xpath) {
    platform::XMLNode node = lastNode(context, xpath);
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

platform::XMLElement detachedRoot(const std::string& text, unsigned options) {
    platform::XMLDocument document = platform::XMLDocument::withXMLString(text, options);
    platform::XMLElement root = document ? document.rootElement() : platform::XMLElement();
    if (root)
        root.detach();
    return root;
}

std::string percentDecoded(const std::string& text) {
    return office::percentDecoded(text);
}

std::string lastComponent(const std::string& path) {
    return office::lastComponent(path);
}

std::string extension(const std::string& path) {
    return office::extension(path);
}

std::string safeFileName(const std::string& name, const std::string& fallback) {
    return office::safeFileName(name, fallback);
}

std::string escaped(const std::string& text) {
    return pptx::escaped(text);
}

std::string filled(const std::string& snippet, const std::vector<std::pair<std::string, std::string>>& values) {
    return pptx::fill(snippet, values);
}

} // namespace officexml
