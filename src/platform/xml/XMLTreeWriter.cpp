/*
 * Keeps handles to the open elements on a stack, innermost last, and applies each call to the top
 * one. An element joins its parent when it starts, and the last one to close becomes the root.
 */
#include "platform/xml/XMLTreeWriter.h"

#include "platform/foundation/Exception.h"

namespace platform {

XMLElement& XMLTreeWriter::open() {
    if (m_open.empty())
        assertionFailure("No XML element is open");
    return m_open.back();
}

void XMLTreeWriter::startElement(const std::string& name) {
    if (m_open.empty() && m_root)
        assertionFailure("The XML tree already has its root element");
    XMLElement element(name);
    if (!m_open.empty())
        m_open.back().addChild(element);
    m_open.push_back(element);
}

void XMLTreeWriter::addAttribute(const std::string& name, const std::string& value, const std::string& URI) {
    open().addAttribute(name, value, URI);
}

void XMLTreeWriter::addNamespace(const std::string& prefix, const std::string& URI) {
    open().addNamespace(prefix, URI);
}

void XMLTreeWriter::addText(const std::string& text) {
    // Fetched before the empty test, so even empty text requires an open element.
    XMLElement& element = open();
    if (!text.empty())
        element.addChild(XMLNode::text(text));
}

void XMLTreeWriter::addElement(const XMLElement& element) {
    open().addChild(element.copy());
}

void XMLTreeWriter::endElement() {
    // Held in a local because the pop destroys the stack's own handle.
    XMLElement element = open();
    m_open.pop_back();
    if (m_open.empty())
        m_root = element;
}

} // namespace platform
