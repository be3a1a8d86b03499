#pragma once

#include "platform/foundation/Error.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _xmlNode;

namespace platform {

namespace detail {
class XMLNodeRef;
}

class XMLDocument;
class XMLElement;

// Options for reading and writing XML, combined with |.
enum XMLNodeOptions : unsigned {
    XMLNodeOptionsNone = 0,
    XMLNodePrettyPrint = 1u << 0,     // output: indent nested elements (where they hold no text)
    XMLNodeOmitDeclaration = 1u << 1, // output: a document without its XML declaration
    XMLDocumentTidyXML = 1u << 2,     // input: repair malformed markup instead of failing
};

// A handle to a node of an XML tree (document, element, attribute, text, comment, ...). Handles are cheap
// to copy; copies refer to the same node, and a handle keeps its node and the tree's storage alive, even
// after the node is removed from its tree. A default-constructed handle is null.
class XMLNode {
public:
    enum class Kind { Invalid, Document, Element, Attribute, Text, Comment, ProcessingInstruction, Other };

    XMLNode() = default;
    // New standalone nodes, to be added to an element.
    static XMLNode text(const std::string& stringValue);
    static XMLNode comment(const std::string& stringValue);

    explicit operator bool() const { return m_ref != nullptr; }
    bool isNull() const { return m_ref == nullptr; }
    Kind kind() const;
    bool isElement() const { return kind() == Kind::Element; }
    // This node as an element, or a null element when it is not one.
    XMLElement asElement() const;

    // Qualified name ("prefix:local") of an element or attribute, target of a processing instruction;
    // empty for other nodes.
    std::string name() const;
    void setName(const std::string& name);
    std::string localName() const;
    std::string prefix() const;
    // Namespace URI; empty when the node has no namespace.
    std::string URI() const;

    // The text: an attribute's value, a text node's content, the concatenated text inside an element.
    std::string stringValue() const;
    // Sets the text as given (no entity is resolved); on an element it replaces every child.
    void setStringValue(const std::string& text);

    // The element or document holding this node (an attribute's element); null for a top node.
    XMLNode parent() const;
    // The document this node is part of; null for a standalone or detached node.
    XMLDocument rootDocument() const;
    // Children in order: elements, text, comments and processing instructions (never attributes).
    std::vector<XMLNode> children() const;
    size_t childCount() const;
    XMLNode childAtIndex(size_t index) const;
    // Position among the parent's children.
    size_t index() const;
    // Removes this node from its parent; it lives on standalone while handles refer to it.
    void detach();
    // A deep, standalone copy.
    XMLNode copy() const;

    // Evaluates an XPath expression with this node as context and answers the selected nodes, or
    // nullopt with the error for a bad expression or a result that is not a node set. Prefixes declared
    // in scope of the context node are known; `namespaces` (prefix to URI) adds to or overrides them.
    std::optional<std::vector<XMLNode>> nodesForXPath(const std::string& xpath, Error* error = nullptr) const;
    std::optional<std::vector<XMLNode>> nodesForXPath(const std::string& xpath,
                                                      const std::map<std::string, std::string>& namespaces,
                                                      Error* error = nullptr) const;

    // The node as UTF-8 XML text. A document carries the XML declaration (version, encoding "UTF-8")
    // unless XMLNodeOmitDeclaration is given; white space is written as it stands unless
    // XMLNodePrettyPrint is given.
    std::string XMLString(unsigned options = XMLNodeOptionsNone) const;

    // True when both handles refer to the same node.
    friend bool operator==(const XMLNode& a, const XMLNode& b) { return a.xmlNode() == b.xmlNode(); }

    // For the platform's own use: a handle over its record.
    explicit XMLNode(std::shared_ptr<detail::XMLNodeRef> ref) : m_ref(std::move(ref)) {}
    _xmlNode* xmlNode() const;

protected:
    // A handle to another node of the same tree; null for a null pointer.
    XMLNode wrap(_xmlNode* node) const;

    std::shared_ptr<detail::XMLNodeRef> m_ref;

    friend class XMLElement;
    friend class XMLDocument;
    friend class XSLTStylesheet;
};

} // namespace platform
