#include "platform/xml/XMLNode.h"

#include "platform/foundation/Exception.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLStorage.h"

#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace platform {

using detail::refFor;
using detail::toString;
using detail::XMLStorage;
using detail::xmlText;

namespace {

std::vector<xmlNodePtr> listedChildren(xmlNodePtr node) {
    std::vector<xmlNodePtr> result;
    if (node->type == XML_ATTRIBUTE_NODE || node->type == XML_ENTITY_REF_NODE)
        return result;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (detail::isChildNode(child))
            result.push_back(child);
    }
    return result;
}

bool hasName(xmlNodePtr node) {
    return node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
}

// A standalone node made by `make` in a storage of its own.
XMLNode standalone(xmlNodePtr (*make)(xmlDocPtr, const std::string&), const std::string& value) {
    auto storage = XMLStorage::make();
    xmlNodePtr node = make(storage->doc(), value);
    storage->loose = node;
    return XMLNode(refFor(node, storage));
}

} // namespace

XMLNode XMLNode::text(const std::string& stringValue) {
    return standalone(
        [](xmlDocPtr doc, const std::string& value) {
            return xmlNewDocTextLen(doc, xmlText(value), static_cast<int>(value.size()));
        },
        stringValue);
}

XMLNode XMLNode::comment(const std::string& stringValue) {
    return standalone([](xmlDocPtr doc, const std::string& value) { return xmlNewDocComment(doc, xmlText(value)); },
                      stringValue);
}

_xmlNode* XMLNode::xmlNode() const {
    return m_ref ? m_ref->node : nullptr;
}

XMLNode XMLNode::wrap(_xmlNode* node) const {
    if (!node)
        return {};
    return XMLNode(refFor(node, m_ref->storage));
}

XMLNode::Kind XMLNode::kind() const {
    if (!m_ref)
        return Kind::Invalid;
    switch (m_ref->node->type) {
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return Kind::Document;
    case XML_ELEMENT_NODE:
        return Kind::Element;
    case XML_ATTRIBUTE_NODE:
        return Kind::Attribute;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        return Kind::Text;
    case XML_COMMENT_NODE:
        return Kind::Comment;
    case XML_PI_NODE:
        return Kind::ProcessingInstruction;
    default:
        return Kind::Other;
    }
}

XMLElement XMLNode::asElement() const {
    return isElement() ? XMLElement(m_ref) : XMLElement();
}

std::string XMLNode::name() const {
    xmlNodePtr node = xmlNode();
    if (!node || (!hasName(node) && node->type != XML_PI_NODE))
        return {};
    return detail::qualifiedName(node);
}

void XMLNode::setName(const std::string& name) {
    xmlNodePtr node = xmlNode();
    if (!node || (!hasName(node) && node->type != XML_PI_NODE) || name.empty())
        return;
    if (hasName(node)) {
        node->ns = nullptr;
        xmlNodeSetName(node, xmlText(name));
        detail::resolvePrefixes(node);
    } else {
        xmlNodeSetName(node, xmlText(name));
    }
}

std::string XMLNode::localName() const {
    xmlNodePtr node = xmlNode();
    if (!node || !hasName(node))
        return name();
    return node->ns ? toString(node->name) : detail::splitName(toString(node->name)).second;
}

std::string XMLNode::prefix() const {
    xmlNodePtr node = xmlNode();
    if (!node || !hasName(node))
        return {};
    return node->ns ? toString(node->ns->prefix) : detail::splitName(toString(node->name)).first;
}

std::string XMLNode::URI() const {
    xmlNodePtr node = xmlNode();
    return node && hasName(node) && node->ns ? toString(node->ns->href) : std::string();
}

std::string XMLNode::stringValue() const {
    xmlNodePtr node = xmlNode();
    return node ? detail::contentString(node) : std::string();
}

void XMLNode::setStringValue(const std::string& text) {
    xmlNodePtr node = xmlNode();
    if (!node)
        return;
    switch (node->type) {
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return; // a document's content is its root element
    case XML_ELEMENT_NODE: {
        for (xmlNodePtr child : listedChildren(node))
            detail::removeNode(child, m_ref->storage);
        if (text.empty())
            return;
        detail::linkNode(node, xmlNewDocTextLen(node->doc, xmlText(text), static_cast<int>(text.size())), nullptr);
        return;
    }
    case XML_ATTRIBUTE_NODE: {
        auto* attr = reinterpret_cast<xmlAttrPtr>(node);
        if (attr->parent) {
            xmlSetNsProp(attr->parent, attr->ns, attr->name, xmlText(text)); // the same attribute, literal text
            return;
        }
        if (attr->children)
            xmlFreeNodeList(attr->children);
        attr->children = attr->last = xmlNewDocText(attr->doc, xmlText(text));
        attr->children->parent = node;
        return;
    }
    default:
        xmlNodeSetContent(node, xmlText(text)); // literal for text, comments and processing instructions
        return;
    }
}

XMLNode XMLNode::parent() const {
    xmlNodePtr node = xmlNode();
    return node ? wrap(node->parent) : XMLNode();
}

XMLDocument XMLNode::rootDocument() const {
    xmlNodePtr node = xmlNode();
    if (!node)
        return {};
    while (node->parent)
        node = node->parent;
    if (node->type != XML_DOCUMENT_NODE && node->type != XML_HTML_DOCUMENT_NODE)
        return {};
    return XMLDocument(refFor(node, m_ref->storage));
}

std::vector<XMLNode> XMLNode::children() const {
    std::vector<XMLNode> result;
    if (!m_ref)
        return result;
    for (xmlNodePtr child : listedChildren(m_ref->node))
        result.push_back(wrap(child));
    return result;
}

size_t XMLNode::childCount() const {
    return m_ref ? listedChildren(m_ref->node).size() : 0;
}

XMLNode XMLNode::childAtIndex(size_t index) const {
    if (!m_ref)
        return {};
    auto nodes = listedChildren(m_ref->node);
    return index < nodes.size() ? wrap(nodes[index]) : XMLNode();
}

size_t XMLNode::index() const {
    xmlNodePtr node = xmlNode();
    if (!node || !node->parent || node->type == XML_ATTRIBUTE_NODE)
        return 0;
    size_t index = 0;
    for (xmlNodePtr sibling = node->prev; sibling; sibling = sibling->prev) {
        if (detail::isChildNode(sibling))
            ++index;
    }
    return index;
}

void XMLNode::detach() {
    xmlNodePtr node = xmlNode();
    if (!node || !node->parent)
        return;
    detail::removeNode(node, m_ref->storage);
}

XMLNode XMLNode::copy() const {
    xmlNodePtr node = xmlNode();
    if (!node)
        return {};
    if (node->type == XML_DOCUMENT_NODE) {
        xmlDocPtr doc = xmlCopyDoc(reinterpret_cast<xmlDocPtr>(node), 1);
        detail::clearPrivate(reinterpret_cast<xmlNodePtr>(doc));
        auto storage = std::make_shared<XMLStorage>(doc);
        return XMLDocument(refFor(reinterpret_cast<xmlNodePtr>(doc), storage));
    }
    if (node->type == XML_ATTRIBUTE_NODE)
        return {};
    auto storage = XMLStorage::make();
    xmlNodePtr copied = xmlDocCopyNode(node, storage->doc(), 1);
    if (!copied)
        return {};
    detail::clearPrivate(copied);
    storage->loose = copied;
    return XMLNode(refFor(copied, storage));
}

std::optional<std::vector<XMLNode>> XMLNode::nodesForXPath(const std::string& xpath, Error* error) const {
    return nodesForXPath(xpath, {}, error);
}

std::optional<std::vector<XMLNode>> XMLNode::nodesForXPath(const std::string& xpath,
                                                           const std::map<std::string, std::string>& namespaces,
                                                           Error* error) const {
    xmlNodePtr node = xmlNode();
    if (!node) {
        setError(error, Error(detail::XMLErrorDomain, 1, "The XPath query has no context node."));
        return std::nullopt;
    }
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(node->doc),
                                                                             xmlXPathFreeContext);
    context->node = node;
    detail::XMLErrorLog log;
    context->userData = &log;
    context->error = detail::XMLErrorLog::structured;

    xmlNodePtr scope = node;
    if (node->type == XML_DOCUMENT_NODE)
        scope = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node));
    else if (node->type != XML_ELEMENT_NODE)
        scope = node->parent;
    if (scope && scope->type == XML_ELEMENT_NODE) {
        if (xmlNsPtr* list = xmlGetNsList(node->doc, scope)) {
            for (xmlNsPtr* ns = list; *ns; ++ns) {
                if ((*ns)->prefix)
                    xmlXPathRegisterNs(context.get(), (*ns)->prefix, (*ns)->href);
            }
            xmlFree(list);
        }
    }
    for (const auto& [prefix, uri] : namespaces) {
        if (xmlXPathRegisterNs(context.get(), xmlText(prefix), xmlText(uri)) != 0) {
            setError(error, Error(detail::XMLErrorDomain, 1, "The XPath namespace prefix cannot be registered.",
                                  "prefix \"" + prefix + "\""));
            return std::nullopt;
        }
    }

    xmlXPathObjectPtr result = xmlXPathEvalExpression(xmlText(xpath), context.get());
    if (!result) {
        setError(error, log.makeError("The XPath expression \"" + xpath + "\" cannot be evaluated."));
        return std::nullopt;
    }
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> owned(result, xmlXPathFreeObject);
    if (result->type != XPATH_NODESET) {
        setError(error,
                 Error(detail::XMLErrorDomain, 1, "The XPath expression \"" + xpath + "\" does not select nodes."));
        return std::nullopt;
    }
    std::vector<XMLNode> nodes;
    if (xmlNodeSetPtr set = result->nodesetval) {
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNodePtr found = set->nodeTab[i];
            if (found->type != XML_NAMESPACE_DECL)
                nodes.push_back(wrap(found));
        }
    }
    return nodes;
}

std::string XMLNode::XMLString(unsigned options) const {
    xmlNodePtr node = xmlNode();
    if (!node)
        return {};
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
    int saveOptions = XML_SAVE_AS_XML;
    if (options & XMLNodePrettyPrint)
        saveOptions |= XML_SAVE_FORMAT;
    if (options & XMLNodeOmitDeclaration)
        saveOptions |= XML_SAVE_NO_DECL;
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer.get(), "UTF-8", saveOptions);
    if (!save)
        return {};
    if (node->type == XML_DOCUMENT_NODE)
        xmlSaveDoc(save, reinterpret_cast<xmlDocPtr>(node));
    else
        xmlSaveTree(save, node);
    xmlSaveClose(save);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<size_t>(xmlBufferLength(buffer.get())));
    if (node->type == XML_ATTRIBUTE_NODE && !text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

} // namespace platform
