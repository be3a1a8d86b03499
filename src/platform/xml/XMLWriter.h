#pragma once

#include <string>

namespace platform {

class XMLElement;

// Receives an XML tree element by element, in document order. An element's namespace declarations and
// attributes come before its content (text and child elements); a name with a prefix ("xsi:type") uses a
// namespace declared on the element or an ancestor. XMLTreeWriter builds XMLElement trees from what it
// receives; XMLTextWriter writes the text that XMLDocument::XMLData would give for the same tree, without
// building it.
class XMLWriter {
public:
    virtual ~XMLWriter() = default;

    // Opens a child of the open element (the root when none is open).
    virtual void startElement(const std::string& name) = 0;
    // Adds an attribute to the open element unless it has one of that name: an existing attribute keeps
    // its value, as XMLElement::addAttribute does. Only before the element's content.
    virtual void addAttribute(const std::string& name, const std::string& value, const std::string& URI = {}) = 0;
    // Declares a namespace on the open element; an existing declaration of the prefix is kept. Only before
    // the element's content.
    virtual void addNamespace(const std::string& prefix, const std::string& URI) = 0;
    // Appends a text node to the open element; empty text adds nothing.
    virtual void addText(const std::string& text) = 0;
    // Appends a copy of a finished tree as a child of the open element.
    virtual void addElement(const XMLElement& element) = 0;
    // Closes the open element.
    virtual void endElement() = 0;
};

} // namespace platform
