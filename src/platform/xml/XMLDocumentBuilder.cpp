/*
 * Grows one libxml2 tree from a stream of start, attribute, text and end calls. The stack m_open
 * holds the elements not yet ended, innermost last, and new content goes under that last one.
 * While m_pending is true the innermost element has no content yet and still takes attributes and
 * namespace declarations. m_state moves from Prolog to Root at the first start, to Done when the
 * stack empties, and to Spent once document() has given the tree away.
 */
#include "platform/xml/XMLDocumentBuilder.h"

#include "platform/foundation/Exception.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLStorage.h"

#include <cstring>

namespace platform {

using detail::xmlText;

XMLDocumentBuilder::XMLDocumentBuilder() : m_storage(detail::XMLStorage::make()) {}

// An unfinished tree goes with its document.
XMLDocumentBuilder::~XMLDocumentBuilder() = default;

xmlNodePtr XMLDocumentBuilder::open(const char* operation) const {
    if (m_open.empty())
        assertionFailure(std::string("Cannot ") + operation + " with no XML element open");
    return m_open.back();
}

// Calls open first, so that a call with nothing open is reported as that and not as one that came
// after content.
xmlNodePtr XMLDocumentBuilder::pendingTag(const char* operation) const {
    xmlNodePtr element = open(operation);
    if (!m_pending)
        assertionFailure(std::string("Cannot ") + operation + " after the XML element's content");
    return element;
}

XMLElement XMLDocumentBuilder::handle(xmlNodePtr element) const {
    return XMLElement(detail::refFor(element, m_storage));
}

void XMLDocumentBuilder::startElement(const std::string& name) {
    if (m_state == State::Done || m_state == State::Spent)
        assertionFailure("An XML document has only one root element");
    xmlDocPtr doc = m_storage->doc();
    // A prefixed name takes the namespace that the prefix names in scope, as a linked XMLElement's does; it
    // stays whole where the prefix names none.
    const auto [prefix, localName] = detail::splitName(std::string_view(name));
    xmlNodePtr element = xmlNewDocNode(doc, nullptr, xmlText(prefix.empty() ? name : std::string(localName)), nullptr);
    if (!element)
        throw std::bad_alloc();
    // Linked before the prefix is looked up: xmlSearchNs climbs the parents, and an unlinked
    // element would find no declaration. The root is linked under the document node itself.
    detail::linkNode(m_open.empty() ? reinterpret_cast<xmlNodePtr>(doc) : m_open.back(), element, nullptr);
    if (!prefix.empty()) {
        if (xmlNsPtr ns = xmlSearchNs(doc, element, xmlText(std::string(prefix))))
            xmlSetNs(element, ns);
        else
            xmlNodeSetName(element, xmlText(name));
    }
    m_open.push_back(element);
    m_pending = true;
    m_state = State::Root;
}

void XMLDocumentBuilder::addAttribute(const std::string& name, const std::string& value, const std::string& URI) {
    xmlNodePtr element = pendingTag("add an XML attribute");
    // Prefixes, namespaces and declarations as XMLElement makes them.
    if (!URI.empty() || name.empty() || name == "xmlns" || std::strchr(name.c_str(), ':')) {
        handle(element).addAttribute(name, value, URI);
        return;
    }
    // The name has no colon here, so it can only clash with an attribute without a prefix: id may
    // stand beside a:id.
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        if (!(attribute->ns && attribute->ns->prefix) && xmlStrEqual(attribute->name, xmlText(name)))
            return; // an existing attribute keeps its value
    if (!xmlNewProp(element, xmlText(name), xmlText(value)))
        throw std::bad_alloc();
}

void XMLDocumentBuilder::addNamespace(const std::string& prefix, const std::string& URI) {
    handle(pendingTag("declare an XML namespace")).addNamespace(prefix, URI);
}

void XMLDocumentBuilder::addText(const std::string& text) {
    xmlNodePtr element = open("add XML text");
    if (text.empty())
        return;
    // Set only after the check for empty text, which adds no node and so leaves the element open
    // to attributes.
    m_pending = false;
    // Adjacent texts make one node, as parsed text does.
    if (xmlNodePtr last = element->last; last && last->type == XML_TEXT_NODE) {
        xmlNodeAddContentLen(last, xmlText(text), static_cast<int>(text.size()));
        return;
    }
    xmlNodePtr node = xmlNewDocTextLen(m_storage->doc(), xmlText(text), static_cast<int>(text.size()));
    if (!node)
        throw std::bad_alloc();
    detail::linkNode(element, node, nullptr);
}

void XMLDocumentBuilder::addElement(const XMLElement& element) {
    PLATFORM_PARAMETER_ASSERT(element);
    xmlNodePtr parent = open("add an XML element");
    m_pending = false;
    // A copy goes in because addChild takes only a standalone node; the caller's element stays
    // where it is.
    handle(parent).addChild(element.copy());
}

void XMLDocumentBuilder::endElement() {
    open("end an XML element");
    m_open.pop_back();
    // The innermost element is now the parent, which has this one as content and so takes no more
    // attributes.
    m_pending = false;
    if (m_open.empty())
        m_state = State::Done;
}

XMLDocument XMLDocumentBuilder::document() {
    if (m_state == State::Spent)
        assertionFailure("The XML document was handed over already");
    if (m_state != State::Done)
        assertionFailure("The XML document is not finished: its root element is not closed");
    m_state = State::Spent;
    // The storage leaves the builder with the document. Later calls stop at the Spent state or the
    // empty m_open before they would reach the null m_storage.
    auto storage = std::move(m_storage);
    return XMLDocument(detail::refFor(reinterpret_cast<xmlNodePtr>(storage->doc()), storage));
}

} // namespace platform
