/*
 * Builds and edits elements by changing the libxml2 tree first and then making the matching object
 * lists anew from it. A getter fills a missing list on first use, and an object already bound to a
 * structure is reused, so callers keep seeing the same object across rebuilds. An unlinked element
 * structure is freed with its object, while a linked one belongs to its tree. Edits therefore need
 * a bound element, and a child must have left its old parent before it goes under a new one.
 * Objects have to let go of structures before libxml2 frees them.
 */
#include "core/XMLElement.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/XMLPtrSupport.h"

#include <libxml/tree.h>

#include <cstring>

namespace {

const xmlChar* _xml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// Every object of the list made to unbind from its structure.
void _unbindAll(CLMutableArray* list) {
    // A list that was not built yet is null and counts as empty.
    for (size_t i = 0; list && i < list->count(); ++i)
        static_cast<XMLNode*>(list->objectAtIndex(i))->xmlPtrDetach();
}

// The object bound to `x`, or a new one of `kind` bound to it and held by the new list.
void _addBound(CLMutableArray* list, void* x, XMLNodeKind kind) {
    // Reusing the bound object keeps pointers held by callers valid and avoids two objects for one
    // structure.
    if (XMLNode* existing = XMLPtrSupport::objectOf(x)) {
        list->addObject(existing);
        return;
    }
    XMLNode* node = kind == XMLElementKind ? XMLElement::alloc()->init() : XMLNode::alloc()->initWithKind(kind);
    node->xmlPtrAttach(x);
    list->addObject(node);
    // Drops the reference from alloc(), which leaves the list as the holder.
    node->release();
}

} // namespace

XMLElement* XMLElement::alloc() {
    return new XMLElement();
}

XMLElement* XMLElement::init() {
    XMLNode::init();
    // The kind must be set before xmlPtrAttach(), which checks the structure's type against it.
    _kind = XMLElementKind;
    return this;
}

void XMLElement::dealloc() {
    // Comes first because unbinding reads the lists and the structure. XMLNode::dealloc() calls
    // the same virtual method again, by then with no pointer and no lists.
    xmlPtrDetach();
    CLRelease(_attributes);
    CLRelease(_namespaces);
    CLRelease(_children);
    XMLNode::dealloc();
}

XMLElement* XMLElement::retain() {
    return static_cast<XMLElement*>(CLObject::retain());
}

XMLElement* XMLElement::autorelease() {
    return static_cast<XMLElement*>(CLObject::autorelease());
}

uint64_t XMLElement::childCount() {
    return children()->count();
}

// The list is replaced after a change to the children, so a caller that keeps it across edits must
// retain it. Building it needs a bound element.
CLArray* XMLElement::children() {
    if (!_children)
        _rebuildChildren();
    return _children;
}

XMLNode* XMLElement::childAtIndex(uint64_t index) {
    return static_cast<XMLNode*>(children()->objectAtIndex(index));
}

void XMLElement::xmlPtrAttach(void* x) {
    XMLNode::xmlPtrAttach(x);
    CL_PARAMETER_ASSERT(XMLPtrSupport::typeOf(x) == XML_ELEMENT_NODE, "x->type == XML_ELEMENT_NODE");
}

void XMLElement::xmlPtrDetach() {
    // The lists go first: the base method may free the structure, and the child, attribute and
    // namespace structures with it.
    _unbindLists();
    XMLNode::xmlPtrDetach();
}

// Building the missing lists binds an object to each structure in them, so a child or attribute
// that had no object yet can be found too. Text and comments are in none of the lists and give
// null.
XMLNode* XMLElement::nodeByXmlPtr(void* x) {
    if (!_children)
        _rebuildChildren();
    if (!_attributes)
        _rebuildAttributes();
    if (!_namespaces)
        _rebuildNamespaces();
    if (XMLNode* node = nodeByXmlPtrFromArray(_children, x))
        return node;
    if (XMLNode* node = nodeByXmlPtrFromArray(_attributes, x))
        return node;
    return nodeByXmlPtrFromArray(_namespaces, x);
}

// The new structure has no parent, so this object owns it until it is added to a tree. A null name
// becomes the empty name.
XMLElement* XMLElement::initWithName(cl_string name) {
    init();
    XMLPtrSupport::initialize();
    xmlNodePtr node = xmlNewNode(nullptr, _xml(name.isNull() ? "" : name.cstr()));
    xmlPtrAttach(node);
    return this;
}

XMLElement* XMLElement::initWithNameURI(cl_string name, cl_string URI) {
    CL_INIT_PARAMETER_ASSERT(!name.isNull(), "name");
    CL_INIT_PARAMETER_ASSERT(!URI.isNull(), "URI");
    initWithName(name);
    try {
        setURI(URI);
    } catch (...) {
        // On a throw the caller gets no pointer to release, so the reference from alloc() is
        // dropped here.
        release();
        throw;
    }
    return this;
}

XMLElement* XMLElement::initWithNameStringValue(cl_string name, cl_string value) {
    CL_INIT_PARAMETER_ASSERT(!name.isNull(), "name");
    CL_INIT_PARAMETER_ASSERT(!value.isNull(), "aString");
    initWithName(name);
    // Runs after the structure is bound, so the value goes straight into the tree as escaped text,
    // not into the object's cache.
    setStringValue(value);
    return this;
}

XMLElement* XMLElement::initWithXMLStringError(cl_string, CLError**) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

// Deep copy with its own structure and no parent. The caller owns the returned reference.
XMLElement* XMLElement::copyElement() {
    return copyNode(true);
}

// Looks at direct children, in document order. Names are compared with their prefix, so "item"
// does not match <x:item>. The result is borrowed from the children list.
XMLElement* XMLElement::firstElementForName(cl_string name) {
    CLArray* list = children();
    for (size_t i = 0; i < list->count(); ++i) {
        auto* child = static_cast<XMLElement*>(list->objectAtIndex(i));
        if (child->name()->isEqualToString(name))
            return child;
    }
    return nullptr;
}

// No match gives an empty array, not null.
CLMutableArray* XMLElement::elementsForName(cl_string name) {
    CLArray* list = children();
    CLMutableArray* result = CLMutableArray::arrayWithCapacity(list->count());
    for (size_t i = 0; i < list->count(); ++i) {
        auto* child = static_cast<XMLElement*>(list->objectAtIndex(i));
        if (child->name()->isEqualToString(name))
            result->addObject(child);
    }
    return result;
}

CLArray* XMLElement::elementsForLocalNameURI(cl_string, cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

// Takes a free attribute, whose name and value still live in the object, and gives it a structure
// in this element. An attribute of the same name is replaced, and the new one goes to the end.
void XMLElement::addAttribute(XMLNode* attribute) {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    CL_PARAMETER_ASSERT(attribute, "attribute");
    CL_PARAMETER_ASSERT(attribute->parent() == nullptr, "attribute->parent() == NULL");
    // xmlNewProp() does not look for an existing attribute, so without this step the element would
    // carry the name twice.
    removeAttributeForName(attribute->name());
    // Read before attaching, since xmlPtrAttach() clears the object's cached name and value.
    CLString* name = attribute->name();
    CLString* value = attribute->stringValue();
    xmlAttrPtr x = xmlNewProp(static_cast<xmlNodePtr>(_ptr), _xml(name ? name->UTF8String() : ""),
                              _xml(value ? value->UTF8String() : ""));
    CL_PARAMETER_ASSERT(x, "x");
    attribute->xmlPtrAttach(x);
    // The rebuild finds `attribute` bound to the new structure and lists that same object.
    _rebuildAttributes();
}

void XMLElement::removeAttributeForName(cl_string name) {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    CL_PARAMETER_ASSERT(!name.isNull(), "name");
    const char* text = name.cstr();
    for (xmlAttrPtr x = static_cast<xmlNodePtr>(_ptr)->properties; x; x = x->next) {
        CL_PARAMETER_ASSERT(x->type == XML_ATTRIBUTE_NODE, "x->type == XML_ATTRIBUTE_NODE");
        if (strcmp(reinterpret_cast<const char*>(x->name), text) != 0)
            continue;
        // xmlRemoveProp() frees the structure, so its object must let go before that. An attribute
        // object still held elsewhere is left without name and value.
        if (XMLNode* node = XMLPtrSupport::objectOf(x))
            node->xmlPtrDetach();
        xmlRemoveProp(x);
        _rebuildAttributes();
        // The freed `x` has no readable `next`, so the walk has to end here.
        return;
    }
}

// Adds to what is there: an attribute with the same name is replaced, others stay. Entries before
// a refused one have been added by then.
void XMLElement::setAttributes(CLArray* attributes) {
    for (size_t i = 0; attributes && i < attributes->count(); ++i) {
        auto* attribute = dynamic_cast<XMLNode*>(attributes->objectAtIndex(i));
        if (attribute && attribute->kind() == XMLAttributeKind)
            addAttribute(attribute);
        else
            CL_ASSERTION_FAILURE("setAttributes receive broken object as attribute");
    }
}

void XMLElement::setAttributesAsDictionary(CLDictionary*) {
    CL_NOT_IMPLEMENTED();
}

CLArray* XMLElement::attributes() {
    if (!_attributes)
        _rebuildAttributes();
    return _attributes;
}

// Compares the full name with its prefix, as in "xlink:href". Returns null when nothing matches.
XMLNode* XMLElement::attributeForName(cl_string name) {
    CLArray* list = attributes();
    for (size_t i = 0; list && i < list->count(); ++i) {
        auto* attribute = static_cast<XMLNode*>(list->objectAtIndex(i));
        if (attribute->name()->isEqualToString(name))
            return attribute;
    }
    return nullptr;
}

XMLNode* XMLElement::attributeForLocalNameURI(cl_string, cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

// Declares a prefix on this element. `ns` must be unbound and carry both a prefix as its name and
// a URI as its value.
void XMLElement::addNamespace(XMLNode* ns) {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    CL_PARAMETER_ASSERT(ns, "ns");
    CL_PARAMETER_ASSERT(ns->_xmlPtr() == nullptr, "ns->_xmlPtr == NULL");
    CLString* prefix = ns->name();
    CLString* uri = ns->stringValue();
    CL_PARAMETER_ASSERT(prefix && prefix->UTF8String(), "nsname");
    CL_PARAMETER_ASSERT(uri && uri->UTF8String(), "nsuri");
    auto* node = static_cast<xmlNodePtr>(_ptr);
    // The search covers this element and its ancestors. If the prefix is already in scope,
    // whatever its URI, nothing is declared and `ns` stays unbound.
    if (!xmlSearchNs(node->doc, node, _xml(prefix->UTF8String()))) {
        xmlNsPtr x = xmlNewNs(node, _xml(uri->UTF8String()), _xml(prefix->UTF8String()));
        CL_PARAMETER_ASSERT(x, "x");
        ns->xmlPtrAttach(x);
    }
    _rebuildNamespaces();
}

void XMLElement::removeNamespaceForPrefix(cl_string) {
    CL_NOT_IMPLEMENTED();
}

void XMLElement::setNamespaces(CLArray*) {
    CL_NOT_IMPLEMENTED();
}

CLArray* XMLElement::namespaces() {
    if (!_namespaces)
        _rebuildNamespaces();
    return _namespaces;
}

// The empty name finds a default declaration, because XMLNode::name() gives "" for one. An unbound
// element gives null, not a failed assertion.
XMLNode* XMLElement::namespaceForPrefix(cl_string name) {
    CL_PARAMETER_ASSERT(!name.isNull(), "name");
    if (!_ptr)
        return nullptr;
    CLArray* list = namespaces();
    for (size_t i = 0; i < list->count(); ++i) {
        auto* ns = static_cast<XMLNode*>(list->objectAtIndex(i));
        if (ns->name()->isEqualToString(name))
            return ns;
    }
    return nullptr;
}

XMLNode* XMLElement::resolveNamespaceForName(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* XMLElement::resolvePrefixForNamespaceURI(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

// The index counts child elements, not text or comments. In <a>text<b/><c/></a>, index 1 puts the
// new element right before <c/>. An index at or past the count appends after everything, trailing
// text included.
void XMLElement::insertChildAtIndex(XMLNode* child, uint64_t index) {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    auto* el = dynamic_cast<XMLElement*>(child);
    CL_PARAMETER_ASSERT(el, "el");
    // An element in a tree must be detached first, otherwise its old parent would keep it in its
    // list.
    CL_PARAMETER_ASSERT(el->parent() == nullptr, "el->parent() == NULL");
    CL_PARAMETER_ASSERT(el->_ptr, "el->_xmlPtr");
    auto* x = static_cast<xmlNodePtr>(el->_ptr);
    CL_PARAMETER_ASSERT(x->type == XML_ELEMENT_NODE, "x->type == XML_ELEMENT_NODE");
    CL_PARAMETER_ASSERT(!_isSelfOrDescendantOf(x), "!isDescendant(self, el)");
    xmlNodePtr added;
    // childCount() also builds a missing list, which is why `_children` can be read directly
    // below.
    if (index < childCount()) {
        auto* prev = static_cast<XMLNode*>(_children->objectAtIndex(index));
        CL_PARAMETER_ASSERT(prev->_xmlPtr(), "prev->_xmlPtr");
        added = xmlAddPrevSibling(static_cast<xmlNodePtr>(prev->_xmlPtr()), x);
    } else {
        added = xmlAddChild(static_cast<xmlNodePtr>(_ptr), x);
    }
    // libxml2 may merge an added node into a neighbour and return that one instead. An element
    // must come back as itself, or `el` would point at the wrong structure.
    CL_PARAMETER_ASSERT(added == x, "x == el->_xmlPtr");
    _rebuildChildren();
}

// Adding j keeps the given order: two nodes at index 1 land at 1 and 2. Nodes inserted before a
// failing one stay in.
void XMLElement::insertChildrenAtIndex(CLArray* children, uint64_t index) {
    for (size_t j = 0; children && j < children->count(); ++j)
        insertChildAtIndex(static_cast<XMLNode*>(children->objectAtIndex(j)), index + j);
}

void XMLElement::removeChildAtIndex(uint64_t index) {
    XMLNode* node = childAtIndex(index);
    CL_PARAMETER_ASSERT(node->parent() == this, "node->parent() == this");
    // detach() rebuilds this element's list and thereby drops the old one, which may hold the last
    // reference. Without the extra one the node could be destroyed while its own method runs.
    node->retain();
    try {
        node->detach();
    } catch (...) {
        node->release();
        throw;
    }
    node->release();
}

// Replaces the child elements, while text and comments stay and the new elements follow them. A
// current child may appear in the new array: with children a and b, passing b and a swaps them, as
// both are unlinked before being added again.
void XMLElement::setChildren(CLArray* children) {
    CL_PARAMETER_ASSERT(children, "children");
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    // Checked before anything is unlinked, so a refused array leaves the children as they were.
    for (size_t i = 0; i < children->count(); ++i) {
        auto* x = static_cast<xmlNodePtr>(static_cast<XMLNode*>(children->objectAtIndex(i))->_xmlPtr());
        CL_PARAMETER_ASSERT(x, "x");
        CL_PARAMETER_ASSERT(!_isSelfOrDescendantOf(x), "!isDescendant(self, el)");
    }
    CLArray* current = this->children();
    for (size_t i = 0; i < current->count(); ++i) {
        void* x = static_cast<XMLNode*>(current->objectAtIndex(i))->_xmlPtr();
        CL_PARAMETER_ASSERT(x, "x");
        // The same three steps as in XMLNode::detach(), with one rebuild at the end instead of one
        // per child. The old list keeps these children alive until then.
        xmlUnlinkNode(static_cast<xmlNodePtr>(x));
        XMLPtrSupport::ownNamespaces(static_cast<xmlNodePtr>(x));
        // Cuts the tie to the document, which may be freed before the unlinked child.
        xmlSetTreeDoc(static_cast<xmlNodePtr>(x), nullptr);
    }
    for (size_t i = 0; i < children->count(); ++i) {
        auto* node = static_cast<XMLNode*>(children->objectAtIndex(i));
        auto* x = static_cast<xmlNodePtr>(node->_xmlPtr());
        CL_PARAMETER_ASSERT(x, "x");
        CL_PARAMETER_ASSERT(x->type == XML_ELEMENT_NODE, "x->type == XML_ELEMENT_NODE");
        CL_PARAMETER_ASSERT(x->parent == nullptr, "x->parent == NULL");
        CL_PARAMETER_ASSERT(xmlAddChild(static_cast<xmlNodePtr>(_ptr), x) == x, "x == node->_xmlPtr");
    }
    // Dropping the old list releases the replaced children. One that nobody else holds is freed
    // with its structure, as it has no parent now.
    _rebuildChildren();
}

void XMLElement::addChild(XMLNode* child) {
    insertChildAtIndex(child, childCount());
}

// Removal moves later children down by one, so the same index fits the new node. With a, b, c and
// index 1, removing b leaves a, c, and the node goes before c.
void XMLElement::replaceChildAtIndexWithNode(uint64_t index, XMLNode* node) {
    removeChildAtIndex(index);
    insertChildAtIndex(node, index);
}

void XMLElement::normalizeAdjacentTextNodesPreservingCDATA(bool) {
    CL_NOT_IMPLEMENTED();
}

CLString* XMLElement::stringValueForAttributeName(cl_string name) {
    return stringValueForAttributeName(name, nullptr);
}

// The default applies to a missing attribute. One that is present but empty gives the empty
// string.
CLString* XMLElement::stringValueForAttributeName(cl_string name, cl_string defaultValue) {
    if (XMLNode* attribute = attributeForName(name))
        return attribute->stringValue();
    return defaultValue.isNull() ? nullptr : defaultValue.clString();
}

// An existing attribute keeps its object and its place among the others. Note that the value comes
// before the name.
void XMLElement::setStringValueForAttributeName(cl_string value, cl_string name) {
    if (XMLNode* attribute = attributeForName(name))
        attribute->setStringValue(value);
    else
        addAttribute(XMLNode::attributeWithNameStringValue(name, value));
}

// Walks up from this element to the top of its tree. With a > b > c, asking c about a gives true,
// so a cannot be put under c.
bool XMLElement::_isSelfOrDescendantOf(void* x) {
    // Adding an element under itself or its own descendant would make the tree a cycle.
    for (auto* at = static_cast<xmlNodePtr>(_ptr); at; at = at->parent) {
        if (at == x)
            return true;
    }
    return false;
}

void XMLElement::_rebuildChildren() {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    CLMutableArray* list = CLMutableArray::alloc()->init();
    for (xmlNodePtr child = static_cast<xmlNodePtr>(_ptr)->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            _addBound(list, child, XMLElementKind);
    }
    // Released after the new list is filled, so objects in both lists survive. The other way round
    // they could be destroyed and bound afresh, and lose their identity.
    CLRelease(_children);
    _children = list;
}

void XMLElement::_rebuildAttributes() {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    CLMutableArray* list = CLMutableArray::alloc()->init();
    for (xmlAttrPtr x = static_cast<xmlNodePtr>(_ptr)->properties; x; x = x->next) {
        CL_PARAMETER_ASSERT(x->type == XML_ATTRIBUTE_NODE, "x->type == XML_ATTRIBUTE_NODE");
        _addBound(list, x, XMLAttributeKind);
    }
    CLRelease(_attributes);
    _attributes = list;
}

// With no namespace in use on the element, the list is empty but not null, so it is not built
// again at the next read.
void XMLElement::_rebuildNamespaces() {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    CLMutableArray* list = CLMutableArray::alloc()->init();
    for (xmlNsPtr x = static_cast<xmlNodePtr>(_ptr)->ns; x; x = x->next) {
        CL_PARAMETER_ASSERT(x->type == XML_NAMESPACE_DECL, "x->type == XML_NAMESPACE_DECL");
        _addBound(list, x, XMLNamespaceKind);
    }
    CLRelease(_namespaces);
    _namespaces = list;
}

// Must cope with a null pointer and null lists, as dealloc() gets here twice.
void XMLElement::_unbindLists() {
    _unbindAll(_attributes);
    // Declarations of ancestors stay bound: they live on with the ancestor.
    auto* node = static_cast<xmlNodePtr>(_ptr);
    // The list starts at the namespace in use, which an ancestor may have declared, so an entry is
    // unbound once it is found among this element's own declarations.
    for (size_t i = 0; node && _namespaces && i < _namespaces->count(); ++i) {
        auto* ns = static_cast<XMLNode*>(_namespaces->objectAtIndex(i));
        for (xmlNsPtr declared = node->nsDef; declared; declared = declared->next) {
            if (declared == ns->_xmlPtr()) {
                ns->xmlPtrDetach();
                break;
            }
        }
    }
    _unbindAll(_children);
    CLRelease(_attributes);
    CLRelease(_namespaces);
    CLRelease(_children);
}

// Called before libxml2 frees the old content, so that objects bound to child elements do not keep
// pointers to freed structures. Dropping the list makes the next children() call read the new
// content.
void XMLElement::_willReplaceContent() {
    for (xmlNodePtr child = static_cast<xmlNodePtr>(_ptr)->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            XMLPtrSupport::detachXmlNode(child);
    }
    CLRelease(_children);
}
