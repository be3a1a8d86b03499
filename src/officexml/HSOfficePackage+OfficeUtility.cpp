/*
 * Rewrites the document properties of a package from a document: its name goes into the part
 * titles and the title, its user name into the creator. Each properties part is parsed, edited
 * through XPath matches and stored back, and a part that is absent or does not parse is left as it
 * is.
 */
#include "officexml/HSOfficePackage.h"

#include "model/QXDocumentNode.h"
#include "platform/xml/XMLElement.h"

using platform::XMLDocument;
using platform::XMLDocumentTidyXML;
using platform::XMLElement;
using platform::XMLNode;

namespace {

XMLDocument lenientDocument(HSOfficePackagePart& part) {
    const auto& bytes = part.data();
    return bytes ? XMLDocument::withData(*bytes, XMLDocumentTidyXML) : XMLDocument();
}

// Prefixes come from the root's own declarations. The default namespace has no prefix to offer
// XPath, which is why TitlesOfParts is matched by local-name(). A failed query counts as no
// matches.
std::vector<XMLNode> utilityNodes(const XMLDocument& document, const std::string& xpath) {
    XMLElement root = document.rootElement();
    if (!root)
        return {};
    std::map<std::string, std::string> prefixes;
    for (const auto& [prefix, uri] : root.namespaces())
        if (!prefix.empty())
            prefixes[prefix] = uri;
    return document.nodesForXPath(xpath, prefixes).value_or(std::vector<XMLNode>());
}

} // namespace

void HSOfficePackage::updateDocPropsWithDocument(QXDocumentNode& document) {
    const std::string name = document.documentName();
    if (auto app = partForPath("/docProps/app.xml")) {
        if (XMLDocument xml = lenientDocument(*app)) {
            for (XMLNode& node : utilityNodes(xml, "//*[local-name()='TitlesOfParts']/vt:vector/vt:lpstr"))
                node.setStringValue(name);
            app->setData(xml.XMLData());
        }
    }
    auto core = partForPath("/docProps/core.xml");
    if (!core)
        return;
    XMLDocument xml = lenientDocument(*core);
    if (!xml)
        return;
    for (XMLNode& node : utilityNodes(xml, "//dc:title"))
        node.setStringValue(name);
    for (XMLNode& node : utilityNodes(xml, "//dc:creator"))
        node.setStringValue(document.userName());
    for (const char* removed :
         {"//cp:lastModifiedBy", "//cp:revision", "//cp:lastPrinted", "//dcterms:created", "//dcterms:modified"})
        for (XMLNode& node : utilityNodes(xml, removed))
            node.detach();
    core->setData(xml.XMLData());
}
