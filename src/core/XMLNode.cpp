/*
 * Wraps libxml2 structures in reference-counted objects that are either unbound or bound. An
 * unbound node keeps its name and value in its own fields. Once bound it reads them from the
 * structure and caches them until they are set or the binding changes. The binding runs both ways,
 * so an object can be found from a structure, and a missing one is made by asking the parent's
 * object for it. Detaching cuts the link and frees the structure if this object was its owner, as
 * for a document or an element without a parent.
 */
#include "core/XMLNode.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "core/XMLNodeXPath.h"
#include "core/XMLPtrSupport.h"

#include <libxml/entities.h>
#include <libxml/tree.h>

const CLStringConst XMLErrorDomain{"XMLErrorDomain"};

namespace {

xmlNodePtr _node(void* x) {
    return static_cast<xmlNodePtr>(x);
}

// Replaces the cached value by a copy of `value`, none for an empty one.
void _setCached(CLString*& slot, cl_string value) {
    // Setting a slot to the object it already holds needs no work.
    if (value.stringObject() && value.stringObject() == slot)
        return;
    // An empty text is stored as null, so an unbound node given "" returns null from its getter.
    // The copy is made before the old value is released.
    CLString* copy = value.isNull() || value.length() == 0 ? nullptr : value.clString()->copy();
    CLRelease(slot);
    slot = copy;
}

const char* _utf8(cl_string text) {
    return text.isNull() ? "" : text.cstr();
}

} // namespace

XMLNode* XMLNode::alloc() {
    return new XMLNode();
}

// Like the factories below, it returns an autoreleased object that the caller must retain to keep.
XMLDocument* XMLNode::document() {
    return static_cast<XMLDocument*>(XMLDocument::alloc()->init()->autorelease());
}

XMLDocument* XMLNode::documentWithRootElement(XMLElement* element) {
    return static_cast<XMLDocument*>(XMLDocument::alloc()->initWithRootElement(element)->autorelease());
}

XMLElement* XMLNode::elementWithName(cl_string name) {
    return static_cast<XMLElement*>(XMLElement::alloc()->initWithName(name)->autorelease());
}

XMLElement* XMLNode::elementWithNameURI(cl_string name, cl_string URI) {
    return static_cast<XMLElement*>(XMLElement::alloc()->initWithNameURI(name, URI)->autorelease());
}

XMLElement* XMLNode::elementWithNameStringValue(cl_string name, cl_string value) {
    return static_cast<XMLElement*>(XMLElement::alloc()->initWithNameStringValue(name, value)->autorelease());
}

// A null list is skipped. Children must be bound elements without a parent, as setChildren()
// demands, and attributes must be free for addAttribute().
XMLElement* XMLNode::elementWithNameChildrenAttributes(cl_string name, CLArray* children, CLArray* attributes) {
    XMLElement* element = elementWithName(name);
    if (children)
        element->setChildren(children);
    if (attributes)
        element->setAttributes(attributes);
    return element;
}

// The attribute stays unbound, so both setters fill its fields. Its structure is made when
// XMLElement::addAttribute() puts it into an element.
XMLNode* XMLNode::attributeWithNameStringValue(cl_string name, cl_string value) {
    XMLNode* attribute = XMLNode::alloc()->initWithKind(XMLAttributeKind)->autorelease();
    attribute->setName(name);
    attribute->setStringValue(value);
    return attribute;
}

XMLNode* XMLNode::attributeWithNameURIStringValue(cl_string name, cl_string URI, cl_string value) {
    XMLNode* attribute = XMLNode::alloc()->initWithKind(XMLAttributeKind)->autorelease();
    attribute->setName(name);
    attribute->setURI(URI);
    attribute->setStringValue(value);
    return attribute;
}

// The name is the prefix and the value is the URI. The node stays unbound until
// XMLElement::addNamespace() declares it.
XMLNode* XMLNode::namespaceWithNameStringValue(cl_string name, cl_string value) {
    XMLNode* ns = XMLNode::alloc()->initWithKind(XMLNamespaceKind)->autorelease();
    ns->setName(name);
    ns->setStringValue(value);
    return ns;
}

XMLNode* XMLNode::processingInstructionWithNameStringValue(cl_string, cl_string) {
    XMLNode::alloc()->initWithKind(XMLProcessingInstructionKind);
    return nullptr;
}

XMLNode* XMLNode::commentWithStringValue(cl_string) {
    XMLNode::alloc()->initWithKind(XMLCommentKind);
    return nullptr;
}

XMLNode* XMLNode::textWithStringValue(cl_string) {
    XMLNode::alloc()->initWithKind(XMLTextKind);
    return nullptr;
}

XMLNode* XMLNode::DTDNodeWithXMLString(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* XMLNode::localNameForName(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* XMLNode::prefixForName(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

XMLNode* XMLNode::predefinedNamespaceForPrefix(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

// Climbs to the nearest structure that has an object, then comes back down while each parent binds
// its child. For c in root > a > c with just root bound, c asks for a, a finds root, root binds a,
// and a binds c. The result is held by its parent's list, not by the caller. Text and comments are
// in no such list and fail the last assertion.
XMLNode* XMLNode::nodeFromXmlPtr(void* x) {
    CL_PARAMETER_ASSERT(x, "x");
    if (XMLNode* node = XMLPtrSupport::objectOf(x))
        return node;
    // xmlNs has no `parent` field, so reading one would hit unrelated memory. An unbound namespace
    // therefore fails the next assertion.
    void* parentPtr = XMLPtrSupport::typeOf(x) == XML_NAMESPACE_DECL ? nullptr : _node(x)->parent;
    CL_PARAMETER_ASSERT(parentPtr, "x->parent");
    XMLNode* parent = nodeFromXmlPtr(parentPtr);
    CL_PARAMETER_ASSERT(parent, "parent");
    XMLNode* node = parent->nodeByXmlPtr(x);
    CL_PARAMETER_ASSERT(node, "node");
    return node;
}

// Makes a snapshot of a text, CDATA, comment or processing instruction structure, as these get no
// bound object. Later changes to the tree do not show in it. Other types give null.
XMLNode* XMLNode::_unboundCopyOfXmlPtr(void* x) {
    XMLNodeKind kind = XMLInvalidKind;
    switch (XMLPtrSupport::typeOf(x)) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        kind = XMLTextKind;
        break;
    case XML_COMMENT_NODE:
        kind = XMLCommentKind;
        break;
    case XML_PI_NODE:
        kind = XMLProcessingInstructionKind;
        break;
    default:
        return nullptr;
    }
    // Uses init() and sets the kind by hand, because initWithKind() refuses these kinds.
    XMLNode* node = XMLNode::alloc()->init()->autorelease();
    node->_kind = kind;
    xmlNodePtr structure = _node(x);
    if (kind == XMLProcessingInstructionKind && structure->name)
        node->_name = CLString::alloc()->initWithUTF8String(reinterpret_cast<const char*>(structure->name));
    // libxml2 allocates this text for the caller, hence the xmlFree() after it has been used.
    xmlChar* content = xmlNodeGetContent(structure);
    node->_stringValue = CLString::alloc()->initWithUTF8String(content ? reinterpret_cast<const char*>(content) : "");
    xmlFree(content);
    return node;
}

// Compares structure pointers, not names or content.
XMLNode* XMLNode::nodeByXmlPtrFromArray(CLArray* array, void* x) {
    for (size_t i = 0; array && i < array->count(); ++i) {
        auto* node = static_cast<XMLNode*>(array->objectAtIndex(i));
        if (node->_ptr == x)
            return node;
    }
    return nullptr;
}

XMLNode* XMLNode::init() {
    CLObject::init();
    return this;
}

void XMLNode::dealloc() {
    xmlPtrDetach();
    // Still needed after xmlPtrDetach(), which returns early for an unbound node and leaves its
    // name and value in place.
    _clearCaches();
    CL_PARAMETER_ASSERT(_ptr == nullptr, "_xmlPtr == NULL");
    CLObject::dealloc();
}

// XMLString() returns a reference the caller owns, so it is handed to the autorelease pool here.
CLString* XMLNode::description() {
    CLString* text = XMLString();
    return text ? text->autorelease() : nullptr;
}

XMLNode* XMLNode::retain() {
    return static_cast<XMLNode*>(CLObject::retain());
}

XMLNode* XMLNode::autorelease() {
    return static_cast<XMLNode*>(CLObject::autorelease());
}

XMLNode* XMLNode::initWithKind(XMLNodeKind kind) {
    return initWithKindOptions(kind, 0);
}

// May return another object than the one it was called on: documents and elements have their own
// classes, so this one is released and a new one made. Callers must go on with the result. The
// options have no effect.
XMLNode* XMLNode::initWithKindOptions(XMLNodeKind kind, uint64_t) {
    switch (kind) {
    case XMLDocumentKind:
        release();
        return XMLDocument::alloc()->init();
    case XMLElementKind:
        release();
        return XMLElement::alloc()->init();
    case XMLAttributeKind:
    case XMLNamespaceKind:
        init();
        _kind = kind;
        return this;
    default:
        release();
        CL_ASSERTION_FAILURE("unsupported xml node kind");
        return nullptr;
    }
}

// The copy has no parent and belongs to the new element, and the caller owns the returned
// reference.
XMLElement* XMLNode::copyNode(bool deep) {
    CL_PARAMETER_ASSERT(_ptr != nullptr, "_xmlPtr != NULL");
    CL_PARAMETER_ASSERT(_kind == XMLElementKind, "_kind == XMLElementKind");
    // A shallow copy keeps the namespaces its name needs, but no attributes.
    xmlNodePtr copy = xmlCopyNode(_node(_ptr), deep ? 1 : 2);
    if (!copy)
        return nullptr;
    if (!deep) {
        // Mode 2 brought the attributes along, so they are freed and the pointer is cleared to
        // avoid a second free later.
        xmlFreePropList(copy->properties);
        copy->properties = nullptr;
    }
    // The copy must not refer to the object of the original, or it would count as already bound.
    copy->_private = nullptr;
    XMLElement* element = static_cast<XMLElement*>(XMLElement::alloc()->init());
    element->xmlPtrAttach(copy);
    return element;
}

XMLNodeKind XMLNode::kind() {
    return _kind;
}

void XMLNode::setName(cl_string name) {
    if (!_ptr) {
        _setCached(_name, name);
        return;
    }
    // Dropped so that the next name() reads the new name from the structure.
    CLRelease(_name);
    // A bound namespace is an xmlNs, which xmlNodeSetName() cannot take.
    if (_kind != XMLElementKind && _kind != XMLAttributeKind) {
        CL_ASSERTION_FAILURE("unsupported xml node kind");
        return;
    }
    xmlNodeSetName(_node(_ptr), reinterpret_cast<const xmlChar*>(_utf8(name)));
}

// Gives the name with its prefix, such as "x:a" for <x:a>, or null for an unbound node without a
// name. The string belongs to the node and may go away when the name or the binding changes.
CLString* XMLNode::name() {
    if (_name || !_ptr)
        return _name;
    switch (_kind) {
    case XMLNamespaceKind: {
        auto* ns = static_cast<xmlNsPtr>(_ptr);
        // A default declaration has no prefix: the empty name matches no prefix.
        _name = CLString::alloc()->initWithUTF8String(ns->prefix ? reinterpret_cast<const char*>(ns->prefix) : "");
        break;
    }
    case XMLElementKind:
    case XMLAttributeKind: {
        // xmlAttr has the same layout as xmlNode up to `ns`, so one cast serves elements and
        // attributes.
        xmlNodePtr node = _node(_ptr);
        const char* local = reinterpret_cast<const char*>(node->name);
        if (node->ns && node->ns->prefix && node->ns->prefix[0])
            _name = CLString::alloc()->initWithFormat("%s:%s", node->ns->prefix, local);
        else
            _name = CLString::alloc()->initWithUTF8String(local ? local : "");
        break;
    }
    default:
        CL_ASSERTION_FAILURE("unsupported xml node kind");
        return nullptr;
    }
    return _name;
}

void XMLNode::setObjectValue(CLObject* value) {
    CL_PARAMETER_ASSERT(value, "value");
    setStringValue(value->description());
}

CLString* XMLNode::objectValue() {
    return stringValue();
}

void XMLNode::setStringValue(cl_string value) {
    setStringValueResolvingEntities(value, true);
}

// With `resolve` true the text is taken literally; with false, entity references in it are
// expanded. So "&amp;" stays as those five characters in the first case and becomes "&" in the
// second. For an element, its former children are replaced too.
void XMLNode::setStringValueResolvingEntities(cl_string value, bool resolve) {
    CL_PARAMETER_ASSERT(!value.isNull(), "value");
    if (!_ptr) {
        _setCached(_stringValue, value);
        return;
    }
    CLRelease(_stringValue);
    if (_kind != XMLElementKind && _kind != XMLAttributeKind) {
        CL_ASSERTION_FAILURE("unsupported xml node kind");
        return;
    }
    xmlNodePtr node = _node(_ptr);
    const auto* text = reinterpret_cast<const xmlChar*>(_utf8(value));
    // Must run before xmlNodeSetContent(), which frees the old children while objects may still be
    // bound to them.
    _willReplaceContent();
    if (resolve) {
        // xmlNodeSetContent() parses references, so the text is escaped first: "a & b" goes in as
        // "a &amp; b" and is stored as "a & b".
        xmlChar* encoded = xmlEncodeEntitiesReentrant(node->doc, text);
        xmlNodeSetContent(node, encoded);
        xmlFree(encoded);
    } else {
        xmlNodeSetContent(node, text);
    }
}

// For an element this joins the text of its whole subtree: <a>x<b>y</b></a> gives "xy". A bound
// node without content gives the empty string, not null.
CLString* XMLNode::stringValue() {
    if (_stringValue || !_ptr)
        return _stringValue;
    // A namespace declaration has no content; its URI is in `href`.
    if (_kind == XMLNamespaceKind) {
        auto* ns = static_cast<xmlNsPtr>(_ptr);
        _stringValue = CLString::alloc()->initWithUTF8String(ns->href ? reinterpret_cast<const char*>(ns->href) : "");
        return _stringValue;
    }
    xmlChar* content = xmlNodeGetContent(_node(_ptr));
    _stringValue = CLString::alloc()->initWithUTF8String(content ? reinterpret_cast<const char*>(content) : "");
    xmlFree(content);
    return _stringValue;
}

// The position among the parent's child elements. Zero also stands for a node without a parent or
// one outside the children list, such as an attribute.
uint64_t XMLNode::index() {
    XMLNode* owner = parent();
    CLArray* siblings = owner ? owner->children() : nullptr;
    if (!siblings)
        return 0;
    size_t index = siblings->indexOfObjectIdenticalTo(this);
    return index == CLNotFound ? 0 : index;
}

uint64_t XMLNode::level() {
    CL_NOT_IMPLEMENTED();
    return 0;
}

// An unbound node gives null. A bound element or attribute must be in a document, since a null
// `doc` fails the assertion in nodeFromXmlPtr().
XMLDocument* XMLNode::rootDocument() {
    if (!_ptr)
        return nullptr;
    if (_kind == XMLDocumentKind)
        return static_cast<XMLDocument*>(this);
    if (_kind == XMLNamespaceKind) {
        CL_ASSERTION_FAILURE("invalid xml kind");
        return nullptr;
    }
    return static_cast<XMLDocument*>(nodeFromXmlPtr(_node(_ptr)->doc));
}

XMLNode* XMLNode::parent() {
    if (!_ptr || _kind == XMLDocumentKind)
        return nullptr;
    // xmlNs is not laid out like xmlNode and has no link to the element that declares it.
    if (_kind == XMLNamespaceKind) {
        CL_ASSERTION_FAILURE("invalid xml kind");
        return nullptr;
    }
    xmlNodePtr parent = _node(_ptr)->parent;
    return parent ? nodeFromXmlPtr(parent) : nullptr;
}

uint64_t XMLNode::childCount() {
    CLArray* list = children();
    return list ? list->count() : 0;
}

// Attributes and namespaces have no child list. Documents and elements override this.
CLArray* XMLNode::children() {
    return nullptr;
}

XMLNode* XMLNode::childAtIndex(uint64_t index) {
    CLArray* list = children();
    return list ? static_cast<XMLNode*>(list->objectAtIndex(index)) : nullptr;
}

XMLNode* XMLNode::previousSibling() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

// Steps over text and comments: from <b/> in <b/>text<c/> it returns <c/>. Null after the last
// element.
XMLNode* XMLNode::nextSibling() {
    if (_kind != XMLElementKind) {
        CL_NOT_IMPLEMENTED();
        return nullptr;
    }
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    for (xmlNodePtr next = _node(_ptr)->next; next; next = next->next) {
        if (next->type == XML_ELEMENT_NODE)
            return nodeFromXmlPtr(next);
    }
    return nullptr;
}

XMLNode* XMLNode::previousNode() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

XMLNode* XMLNode::nextNode() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

// Takes an element out of its tree. Afterwards its structure has no parent, so this object owns
// it.
void XMLNode::detach() {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    // Looked up before unlinking, which clears the structure's parent pointer.
    XMLNode* parentEl = parent();
    CL_PARAMETER_ASSERT(parentEl, "parentEl");
    if (_kind != XMLElementKind) {
        CL_ASSERTION_FAILURE("invalid xml kind");
        return;
    }
    xmlNodePtr node = _node(_ptr);
    xmlUnlinkNode(node);
    XMLPtrSupport::ownNamespaces(node);
    // Clears the document pointer throughout the subtree, as the element may outlive that
    // document.
    xmlSetTreeDoc(node, nullptr);
    // The parent's rebuilt list no longer holds this element, so the caller needs its own
    // reference for the element to survive. A root element has the document as its parent, which
    // is not an XMLElement.
    if (auto* document = dynamic_cast<XMLDocument*>(parentEl))
        document->_rebuildChildren();
    else
        static_cast<XMLElement*>(parentEl)->_rebuildChildren();
}

CLString* XMLNode::XPath() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* XMLNode::localName() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* XMLNode::prefix() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void XMLNode::setURI(cl_string) {
    CL_NOT_IMPLEMENTED();
}

CLString* XMLNode::URI() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

// The caller owns the returned string.
CLString* XMLNode::XMLString() {
    return XMLStringWithOptions(0);
}

CLString* XMLNode::XMLStringWithOptions(uint64_t options) {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    xmlNodePtr node = _node(_ptr);
    if (_kind == XMLDocumentKind) {
        // A document is written as its root element, so the text has no XML declaration. An empty
        // document fails the assertion.
        node = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(_ptr));
        CL_PARAMETER_ASSERT(node, "xnode");
    }
    xmlBufferPtr buffer = xmlBufferCreate();
    // A nonzero `options` asks for formatted output; its single bits make no difference.
    xmlNodeDump(buffer, node->doc, node, 0, options ? 1 : 0);
    CLString* text = CLString::alloc()->initWithUTF8StringLength(
        reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<uint64_t>(xmlBufferLength(buffer)));
    // The content belongs to the buffer, so the string is made before this.
    xmlBufferFree(buffer);
    return text;
}

CLString* XMLNode::canonicalXMLStringPreservingComments(bool) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* XMLNode::nodesForXPathError(cl_string xpath, CLError** error) {
    return nodesForXPathNameSpacesError(xpath, nullptr, error);
}

CLArray* XMLNode::nodesForXPathNameSpacesError(cl_string xpath, CLDictionary* namespaces, CLError** error) {
    XMLNodeXPath query(this, xpath.cstr());
    // Prefixes have to be registered before evaluation, which looks them up.
    if (namespaces && !query.registerNamespaces(namespaces))
        return nullptr;
    if (!query.evaluate()) {
        // The caller may pass null if it does not want the error.
        if (error)
            *error = query.error();
        return nullptr;
    }
    return query.nodes();
}

CLArray* XMLNode::objectsForXQueryConstantsError(cl_string, CLDictionary*, CLError**) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* XMLNode::objectsForXQueryError(cl_string, CLError**) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

// Binds an unbound node to a structure of its own kind. What the fields held is dropped, so a
// caller must first write name and value into the structure, as XMLElement::addAttribute() does.
void XMLNode::xmlPtrAttach(void* x) {
    CL_PARAMETER_ASSERT(_ptr == nullptr, "_xmlPtr == NULL");
    CL_PARAMETER_ASSERT(x, "xptr");
    _clearCaches();
    xmlElementType type = XMLPtrSupport::typeOf(x);
    switch (_kind) {
    case XMLDocumentKind:
        CL_PARAMETER_ASSERT(type == XML_DOCUMENT_NODE, "x->type == XML_DOCUMENT_NODE");
        break;
    case XMLElementKind:
        CL_PARAMETER_ASSERT(type == XML_ELEMENT_NODE, "x->type == XML_ELEMENT_NODE");
        break;
    case XMLAttributeKind:
        CL_PARAMETER_ASSERT(type == XML_ATTRIBUTE_NODE, "x->type == XML_ATTRIBUTE_NODE");
        break;
    case XMLNamespaceKind:
        CL_PARAMETER_ASSERT(type == XML_NAMESPACE_DECL, "x->type == XML_NAMESPACE_DECL");
        break;
    default:
        CL_ASSERTION_FAILURE("unsupported xml node kind");
        return;
    }
    // Both directions are set after the type checks, so a structure of the wrong type is not
    // linked.
    XMLPtrSupport::setObject(x, this);
    _ptr = x;
}

void XMLNode::xmlPtrDetach() {
    // A repeated call, as dealloc() makes, ends here.
    if (!_ptr)
        return;
    void* x = _ptr;
    switch (_kind) {
    case XMLDocumentKind: {
        auto* doc = static_cast<xmlDocPtr>(x);
        CL_PARAMETER_ASSERT(doc->type == XML_DOCUMENT_NODE, "x->type == XML_DOCUMENT_NODE");
        // Objects in the tree must let go before xmlFreeDoc() frees their structures.
        for (xmlNodePtr child = doc->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE)
                XMLPtrSupport::detachXmlNode(child);
        }
        doc->_private = nullptr;
        _ptr = nullptr;
        xmlFreeDoc(doc);
        break;
    }
    case XMLElementKind: {
        xmlNodePtr node = _node(x);
        CL_PARAMETER_ASSERT(node->type == XML_ELEMENT_NODE, "x->type == XML_ELEMENT_NODE");
        node->_private = nullptr;
        _ptr = nullptr;
        XMLPtrSupport::detachXmlNode(node);
        // A structure with a parent belongs to the tree and stays there; a new object can be bound
        // to it later. Without a parent nobody else would free it.
        if (!node->parent)
            xmlFreeNode(node);
        break;
    }
    case XMLAttributeKind:
    case XMLNamespaceKind:
        // The structure belongs to its element, so the link is cut and nothing is freed.
        XMLPtrSupport::setObject(x, nullptr);
        _ptr = nullptr;
        break;
    default:
        CL_ASSERTION_FAILURE("unsupported xml node kind");
        return;
    }
    // Cached text described the structure just given up, so the node ends with neither name nor
    // value.
    _clearCaches();
}

// Finds nothing for kinds that contain no other nodes. Documents and elements override it to
// search their lists.
XMLNode* XMLNode::nodeByXmlPtr(void*) {
    return nullptr;
}

void XMLNode::_clearCaches() {
    CLRelease(_name);
    CLRelease(_stringValue);
}
