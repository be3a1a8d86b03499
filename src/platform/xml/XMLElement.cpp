/*
 * Reads and edits the attributes, namespace declarations and children of one libxml2 element,
 * reached through m_ref, which pairs the node with the storage of its tree. Most calls on a null
 * handle answer an empty value or do nothing, but inserting a child asserts. A standalone node is
 * the one its storage names as `loose`; addChild and insertChild both end in insertChildBefore,
 * which takes only such a node and links it into this tree. Lookups go either by qualified name or
 * by local name with URI, and the second kind disregards the prefix.
 */
#include "platform/xml/XMLElement.h"

#include "platform/foundation/Exception.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLStorage.h"

namespace platform {

using detail::refFor;
using detail::splitName;
using detail::toString;
using detail::XMLStorage;
using detail::xmlText;

namespace {

xmlAttrPtr findAttribute(xmlNodePtr element, const std::string& name) {
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        if (detail::hasQualifiedName(reinterpret_cast<xmlNodePtr>(attr), name))
            return attr;
    }
    return nullptr;
}

// Matches whatever the prefix: with p and q both bound to urn:a, p:id and q:id are each found as
// id in urn:a. An attribute without a namespace does not match, not even for an empty `uri`.
xmlAttrPtr findAttribute(xmlNodePtr element, const std::string& localName, const std::string& uri) {
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        if (toString(attr->name) == localName && attr->ns && toString(attr->ns->href) == uri)
            return attr;
    }
    return nullptr;
}

// The namespace for `uri` in scope of `element`, declared on it with `prefix` when there is none.
xmlNsPtr namespaceFor(xmlNodePtr element, const std::string& prefix, const std::string& uri) {
    // A given prefix has to lead to this very URI. If an ancestor binds it to another one, the
    // declaration below overrides that for this element and what is under it.
    if (!prefix.empty()) {
        xmlNsPtr ns = xmlSearchNs(element->doc, element, xmlText(prefix));
        if (ns && toString(ns->href) == uri)
            return ns;
    } else if (xmlNsPtr ns = xmlSearchNsByHref(element->doc, element, xmlText(uri))) {
        return ns;
    }
    xmlNsPtr ns = xmlNewNs(element, xmlText(uri), prefix.empty() ? nullptr : xmlText(prefix));
    // xmlNewNs answers null when the element itself already declares the prefix. Another
    // declaration of the URI in scope then serves, under its own prefix; without one the result is
    // null and callers must cope with that.
    return ns ? ns : xmlSearchNsByHref(element->doc, element, xmlText(uri));
}

} // namespace

XMLElement::XMLElement(const std::string& name, const std::string& URI) {
    auto storage = XMLStorage::make();
    auto [prefix, local] = splitName(name);
    // With a URI, "a:b" makes a node named b that declares xmlns:a itself. Without one the node
    // keeps the whole name "a:b", as there is no scope yet in which to look up the prefix.
    xmlNodePtr node = xmlNewDocNode(storage->doc(), nullptr, xmlText(URI.empty() ? name : local), nullptr);
    if (!URI.empty())
        xmlSetNs(node, xmlNewNs(node, xmlText(URI), prefix.empty() ? nullptr : xmlText(prefix)));
    // Marks the node as standalone; insertChildBefore refuses a child that is not its storage's
    // loose node.
    storage->loose = node;
    m_ref = refFor(node, storage);
}

XMLElement XMLElement::withXMLString(const std::string& xml, Error* error) {
    XMLDocument document = XMLDocument::withXMLString(xml, XMLNodeOptionsNone, error);
    XMLElement root = document.rootElement();
    if (!root) {
        // A null document means that parsing failed and has filled the error already, so it is not
        // overwritten here.
        if (document)
            setError(error, Error(detail::XMLErrorDomain, 1, "The XML text has no element."));
        return {};
    }
    // Taken out of its document, the root can be added to another element.
    root.detach();
    return root;
}

std::vector<XMLNode> XMLElement::attributes() const {
    std::vector<XMLNode> result;
    if (!m_ref)
        return result;
    // Declarations such as xmlns:a are not among these: libxml2 keeps them apart in nsDef, which
    // namespaces() lists.
    for (xmlAttrPtr attr = m_ref->node->properties; attr; attr = attr->next)
        result.push_back(wrap(reinterpret_cast<xmlNodePtr>(attr)));
    return result;
}

XMLNode XMLElement::attributeForName(const std::string& name) const {
    return m_ref ? wrap(reinterpret_cast<xmlNodePtr>(findAttribute(m_ref->node, name))) : XMLNode();
}

XMLNode XMLElement::attributeForLocalNameURI(const std::string& localName, const std::string& URI) const {
    return m_ref ? wrap(reinterpret_cast<xmlNodePtr>(findAttribute(m_ref->node, localName, URI))) : XMLNode();
}

// A missing attribute answers nullopt, which keeps it distinct from one with an empty value. The
// value is read straight from the tree, without a handle for the attribute.
std::optional<std::string> XMLElement::attributeValue(const std::string& name) const {
    if (!m_ref)
        return std::nullopt;
    xmlAttrPtr attr = findAttribute(m_ref->node, name);
    if (!attr)
        return std::nullopt;
    return detail::contentString(reinterpret_cast<xmlNodePtr>(attr));
}

bool XMLElement::addAttribute(const std::string& name, const std::string& value, const std::string& URI) {
    if (!m_ref || name.empty())
        return false;
    xmlNodePtr node = m_ref->node;
    auto [prefix, local] = splitName(name);
    // Declarations are not stored as attributes: "xmlns" declares the default namespace and
    // "xmlns:a" the prefix a, with `value` as the URI.
    if (name == "xmlns" || prefix == "xmlns") {
        addNamespace(prefix.empty() ? std::string() : local, value);
        return true;
    }
    // Refuses a second attribute of the same qualified name, and one that differs in prefix alone:
    // with p:id in urn:a present, q:id for urn:a is turned down. XML allows neither pair on one
    // element.
    if (findAttribute(node, name) || (!URI.empty() && findAttribute(node, local, URI)))
        return false;
    // Stays null for a name without a prefix, even when a URI is given, since in XML an unprefixed
    // attribute is in no namespace. The attribute is then added under its name as passed, as is a
    // prefixed one whose prefix finds no namespace.
    xmlNsPtr ns = nullptr;
    if (!URI.empty() && !prefix.empty())
        ns = namespaceFor(node, prefix, URI);
    else if (!prefix.empty())
        ns = xmlSearchNs(node->doc, node, xmlText(prefix)); // unresolved names wait for the element's new scope
    if (ns)
        xmlNewNsProp(node, ns, xmlText(local), xmlText(value));
    else
        xmlNewProp(node, xmlText(name), xmlText(value));
    return true;
}

void XMLElement::setAttribute(const std::string& name, const std::string& value, const std::string& URI) {
    if (!m_ref)
        return;
    XMLNode existing = attributeForName(name);
    // Also looks under other prefixes, because addAttribute would refuse the name as a duplicate
    // and the value would stay unchanged. An attribute found this way keeps its own prefix.
    if (!existing && !URI.empty())
        existing = attributeForLocalNameURI(splitName(name).second, URI);
    if (existing)
        existing.setStringValue(value);
    else
        addAttribute(name, value, URI);
}

void XMLElement::removeAttributeForName(const std::string& name) {
    if (!m_ref)
        return;
    if (xmlAttrPtr attr = findAttribute(m_ref->node, name))
        detail::removeNode(reinterpret_cast<xmlNodePtr>(attr), m_ref->storage);
}

void XMLElement::addNamespace(const std::string& prefix, const std::string& URI) {
    if (!m_ref)
        return;
    // A prefix that this element declares already keeps its first URI, as xmlNewNs then answers
    // null. After a new declaration, names that were kept whole for want of a namespace get
    // another chance to resolve.
    if (xmlNewNs(m_ref->node, xmlText(URI), prefix.empty() ? nullptr : xmlText(prefix)))
        detail::resolvePrefixes(m_ref->node);
}

std::vector<std::pair<std::string, std::string>> XMLElement::namespaces() const {
    std::vector<std::pair<std::string, std::string>> result;
    if (!m_ref)
        return result;
    // Lists what this element declares itself, not what it has in scope from its ancestors.
    for (xmlNsPtr ns = m_ref->node->nsDef; ns; ns = ns->next)
        result.emplace_back(toString(ns->prefix), toString(ns->href));
    return result;
}

std::vector<XMLElement> XMLElement::childElements() const {
    std::vector<XMLElement> result;
    if (!m_ref)
        return result;
    // Counted first: an element may have thousands of children.
    size_t count = 0;
    for (xmlNodePtr child = m_ref->node->children; child; child = child->next)
        count += child->type == XML_ELEMENT_NODE;
    result.reserve(count);
    for (xmlNodePtr child = m_ref->node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            result.emplace_back(refFor(child, m_ref->storage));
    }
    return result;
}

std::vector<XMLElement> XMLElement::elementsForName(const std::string& name) const {
    std::vector<XMLElement> result;
    if (!m_ref)
        return result;
    // Handles are made only for the elements that match.
    for (xmlNodePtr child = m_ref->node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && detail::hasQualifiedName(child, name))
            result.emplace_back(refFor(child, m_ref->storage));
    }
    return result;
}

std::vector<XMLElement> XMLElement::elementsForLocalNameURI(const std::string& localName,
                                                            const std::string& URI) const {
    std::vector<XMLElement> result;
    // Goes by namespace and not by prefix, so a:item and b:item both match when their prefixes
    // name the same URI. Unlike elementsForName, this makes a handle for each child element before
    // comparing.
    for (auto& element : childElements()) {
        if (element.localName() == localName && element.URI() == URI)
            result.push_back(element);
    }
    return result;
}

XMLElement XMLElement::firstElementForName(const std::string& name) const {
    if (!m_ref)
        return {};
    for (xmlNodePtr child = m_ref->node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && detail::hasQualifiedName(child, name))
            return XMLElement(refFor(child, m_ref->storage));
    }
    return {};
}

void XMLElement::addChild(const XMLNode& child) {
    insertChildBefore(child, nullptr);
}

void XMLElement::insertChild(const XMLNode& child, size_t index) {
    // An index equal to the child count is allowed and adds at the end: with three children, 3
    // puts the new one last.
    PLATFORM_PARAMETER_ASSERT(index <= childCount());
    XMLNode next = childAtIndex(index);
    insertChildBefore(child, next.xmlNode());
}

void XMLElement::insertChildBefore(const XMLNode& child, _xmlNode* before) {
    PLATFORM_PARAMETER_ASSERT(m_ref && child.m_ref);
    xmlNodePtr node = child.m_ref->node;
    const auto& childStorage = child.m_ref->storage;
    // The child must be the top of its own tree; a node still linked elsewhere would end up with
    // two parents.
    if (childStorage->loose != node)
        assertionFailure("Cannot add a child that has a parent; detach or copy first");
    // The child is the top of its tree by now, so sharing a storage with it means that this
    // element is the child or lies beneath it. Linking the two would close a loop.
    if (childStorage == m_ref->storage)
        assertionFailure("Cannot add an element to itself or to one of its descendants");
    if (!detail::isChildNode(node) || node->type == XML_ENTITY_REF_NODE)
        assertionFailure("Cannot add a node of this kind as a child of an element");
    detail::linkChild(m_ref->node, m_ref->storage, node, childStorage, before);
}

void XMLElement::removeChildAtIndex(size_t index) {
    PLATFORM_PARAMETER_ASSERT(index < childCount());
    xmlNodePtr child = childAtIndex(index).xmlNode(); // the temporary handle is gone before removal
    detail::removeNode(child, m_ref->storage);
}

void XMLElement::removeChild(const XMLNode& child) {
    // A null handle or a node with another parent is passed over. The detach runs on a copy of the
    // handle because `child` is const; both refer to the same node.
    if (m_ref && child.xmlNode() && child.xmlNode()->parent == m_ref->node)
        XMLNode(child).detach();
}

void XMLElement::removeChildrenExceptElementsNamed(std::string_view name) {
    if (!m_ref)
        return;
    for (xmlNodePtr child = m_ref->node->children; child;) {
        // Read before the removal, after which the child's own link can no longer be relied on.
        xmlNodePtr next = child->next;
        // Text and other child nodes go as well as elements of other names; only elements with
        // this qualified name stay. Nodes that do not count as children are left in place.
        if (detail::isChildNode(child) && !(child->type == XML_ELEMENT_NODE && detail::hasQualifiedName(child, name)))
            detail::removeNode(child, m_ref->storage);
        child = next;
    }
}

} // namespace platform
