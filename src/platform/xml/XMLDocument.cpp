#include "platform/xml/XMLDocument.h"

#include "platform/foundation/Exception.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLStorage.h"

#include <libxml/parser.h>

#include <climits>

namespace platform {

using detail::refFor;
using detail::XMLStorage;
using detail::xmlText;

namespace {

// Outside input: no network, no DTD, no entity expansion, no dictionary (nodes move between documents).
constexpr int parseOptions = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_BIG_LINES;

void parserError(void* context, xmlErrorPtr error) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    static_cast<detail::XMLErrorLog*>(parser->_private)->add(error);
}

} // namespace

XMLDocument::XMLDocument(const XMLElement& rootElement) {
    auto storage = XMLStorage::make();
    m_ref = refFor(reinterpret_cast<xmlNodePtr>(storage->doc()), storage);
    setRootElement(rootElement);
}

XMLDocument XMLDocument::parse(const char* bytes, size_t length, const std::string& url, unsigned options,
                               Error* error) {
    detail::initializeXML();
    if (length > INT_MAX) {
        setError(error, Error(detail::XMLErrorDomain, 1, "The XML text is too large."));
        return {};
    }
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!parser) {
        setError(error, Error(detail::XMLErrorDomain, 1, "The XML parser cannot be created."));
        return {};
    }
    detail::XMLErrorLog log;
    parser->_private = &log;
    parser->sax->serror = parserError;
    int flags = parseOptions | ((options & XMLDocumentTidyXML) ? XML_PARSE_RECOVER : 0);
    xmlDocPtr doc = xmlCtxtReadMemory(parser.get(), bytes, static_cast<int>(length),
                                      url.empty() ? nullptr : url.c_str(), nullptr, flags);
    bool wellFormed = parser->wellFormed;
    if (!doc) {
        setError(error, log.makeError("The XML text cannot be read."));
        return {};
    }
    if (!wellFormed) {
        // Repairs that leave no element at all give no document.
        if (!(options & XMLDocumentTidyXML) || !xmlDocGetRootElement(doc)) {
            xmlFreeDoc(doc);
            setError(error, log.makeError("The XML text cannot be read."));
            return {};
        }
        setError(error, log.makeError("The XML text was repaired."));
    }
    detail::clearPrivate(reinterpret_cast<xmlNodePtr>(doc));
    auto storage = std::make_shared<XMLStorage>(doc);
    return XMLDocument(refFor(reinterpret_cast<xmlNodePtr>(doc), storage));
}

XMLDocument XMLDocument::withData(const Data& data, unsigned options, Error* error) {
    return parse(reinterpret_cast<const char*>(data.bytes()), data.length(), {}, options, error);
}

XMLDocument XMLDocument::withXMLString(const std::string& xml, unsigned options, Error* error) {
    return parse(xml.data(), xml.size(), {}, options, error);
}

XMLDocument XMLDocument::withContentsOfFile(const std::string& path, unsigned options, Error* error) {
    Data data;
    if (!Data::readFile(path, data, false, error))
        return {};
    return parse(reinterpret_cast<const char*>(data.bytes()), data.length(), path, options, error);
}

XMLElement XMLDocument::rootElement() const {
    if (!m_ref)
        return {};
    xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(m_ref->node));
    return root ? XMLElement(refFor(root, m_ref->storage)) : XMLElement();
}

void XMLDocument::setRootElement(const XMLElement& root) {
    PLATFORM_PARAMETER_ASSERT(m_ref && root);
    xmlNodePtr node = root.xmlNode();
    const auto& rootStorage = root.m_ref->storage;
    if (rootStorage->loose != node)
        assertionFailure("Cannot add a child that has a parent; detach or copy first");
    xmlNodePtr docNode = m_ref->node;
    if (xmlNodePtr old = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(docNode))) {
        xmlNodePtr next = old->next;
        detail::removeNode(old, m_ref->storage);
        detail::linkChild(docNode, m_ref->storage, node, rootStorage, next);
        return;
    }
    detail::linkChild(docNode, m_ref->storage, node, rootStorage, nullptr);
}

std::string XMLDocument::version() const {
    return m_ref ? detail::toString(reinterpret_cast<xmlDocPtr>(m_ref->node)->version) : std::string();
}

void XMLDocument::setVersion(const std::string& version) {
    if (!m_ref)
        return;
    auto doc = reinterpret_cast<xmlDocPtr>(m_ref->node);
    xmlFree(const_cast<xmlChar*>(doc->version));
    doc->version = xmlStrdup(xmlText(version));
}

Data XMLDocument::XMLData(unsigned options) const {
    return Data(XMLString(options));
}

} // namespace platform
