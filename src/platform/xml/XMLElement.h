#pragma once

#include "platform/xml/XMLNode.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A handle to an XML element: attributes in order, namespace declarations and children.
class XMLElement : public XMLNode {
public:
    XMLElement() = default; // null
    // A new standalone element. With a URI the element is in that namespace, declared on it with the
    // name's prefix (or as the default namespace). Without one, a "prefix:local" name takes the
    // namespace that the prefix names where the element is added.
    explicit XMLElement(const std::string& name, const std::string& URI = {});
    // The root element of the XML text, standalone; null with the error when the text does not parse.
    static XMLElement withXMLString(const std::string& xml, Error* error = nullptr);

    // Attributes, in document order.
    std::vector<XMLNode> attributes() const;
    // The attribute with this qualified name, or null.
    XMLNode attributeForName(const std::string& name) const;
    XMLNode attributeForLocalNameURI(const std::string& localName, const std::string& URI) const;
    // The value of the attribute, or nullopt when there is none.
    std::optional<std::string> attributeValue(const std::string& name) const;
    // Adds an attribute unless one of that name exists: an existing attribute is kept as it is.
    // "xmlns" and "xmlns:prefix" declare namespaces. Answers whether the attribute was added.
    bool addAttribute(const std::string& name, const std::string& value, const std::string& URI = {});
    // Sets the attribute, replacing the value of an existing one.
    void setAttribute(const std::string& name, const std::string& value, const std::string& URI = {});
    void removeAttributeForName(const std::string& name);

    // Declares a namespace on this element ("" for the default namespace); an existing declaration of
    // the prefix is kept.
    void addNamespace(const std::string& prefix, const std::string& URI);
    // The declarations on this element: (prefix, URI) in order.
    std::vector<std::pair<std::string, std::string>> namespaces() const;

    std::vector<XMLElement> childElements() const;
    // Child elements with this qualified name, in order.
    std::vector<XMLElement> elementsForName(const std::string& name) const;
    std::vector<XMLElement> elementsForLocalNameURI(const std::string& localName, const std::string& URI) const;
    // The first child element with this qualified name, or null.
    XMLElement firstElementForName(const std::string& name) const;

    // Adds a standalone node (element, text, comment or processing instruction) as the last child. A node
    // that has a parent must be detached or copied first: adding it is an internal inconsistency.
    void addChild(const XMLNode& child);
    // Inserts at 0..childCount().
    void insertChild(const XMLNode& child, size_t index);
    void removeChildAtIndex(size_t index);
    // Removes `child` when it is a child of this element.
    void removeChild(const XMLNode& child);
    // Removes every child but the elements with this qualified name, as removeChild does (nodes that handles refer
    // to stay whole, detached), without making handles for them.
    void removeChildrenExceptElementsNamed(std::string_view name);

    // For the platform's own use.
    explicit XMLElement(std::shared_ptr<detail::XMLNodeRef> ref) : XMLNode(std::move(ref)) {}

private:
    void insertChildBefore(const XMLNode& child, _xmlNode* before);
};

} // namespace platform
