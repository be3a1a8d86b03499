/*
 * Declares the element object, which gives access to attributes, namespaces and child elements
 * through lists built on demand. The lists and the objects in them belong to the element, so
 * callers retain what they want to keep. Edits go through these methods because they bring the
 * lists back in line with the tree.
 */
#pragma once

#include "core/XMLNode.h"

// An element with its attribute, namespace and child-element lists, each rebuilt from libxml2 after
// every change the element makes. Text, comments, CDATA sections, processing instructions and entity
// references stay in the tree and in the output but are not in the children list.
class XMLElement : public XMLNode {
public:
    static XMLElement* alloc();

    XMLElement* init() override;
    void dealloc() override;
    XMLElement* retain() override;
    XMLElement* autorelease() override;
    uint64_t childCount() override;
    CLArray* children() override;
    XMLNode* childAtIndex(uint64_t index) override;
    void xmlPtrAttach(void* x) override;
    void xmlPtrDetach() override;
    XMLNode* nodeByXmlPtr(void* x) override;

    virtual XMLElement* initWithName(cl_string name);
    virtual XMLElement* initWithNameURI(cl_string name, cl_string URI);
    virtual XMLElement* initWithNameStringValue(cl_string name, cl_string value);
    virtual XMLElement* initWithXMLStringError(cl_string string, CLError** error);
    // The caller must release the result. The elements found by the lookups below are borrowed.
    virtual XMLElement* copyElement();
    virtual XMLElement* firstElementForName(cl_string name);
    virtual CLMutableArray* elementsForName(cl_string name);
    virtual CLArray* elementsForLocalNameURI(cl_string localName, cl_string URI);
    virtual void addAttribute(XMLNode* attribute);
    virtual void removeAttributeForName(cl_string name);
    virtual void setAttributes(CLArray* attributes);
    virtual void setAttributesAsDictionary(CLDictionary* attributes);
    virtual CLArray* attributes();
    virtual XMLNode* attributeForName(cl_string name);
    virtual XMLNode* attributeForLocalNameURI(cl_string localName, cl_string URI);
    virtual void addNamespace(XMLNode* ns);
    virtual void removeNamespaceForPrefix(cl_string name);
    virtual void setNamespaces(CLArray* namespaces);
    virtual CLArray* namespaces();
    virtual XMLNode* namespaceForPrefix(cl_string name);
    virtual XMLNode* resolveNamespaceForName(cl_string name);
    virtual CLString* resolvePrefixForNamespaceURI(cl_string namespaceURI);
    virtual void insertChildAtIndex(XMLNode* child, uint64_t index);
    virtual void insertChildrenAtIndex(CLArray* children, uint64_t index);
    virtual void removeChildAtIndex(uint64_t index);
    virtual void setChildren(CLArray* children);
    virtual void addChild(XMLNode* child);
    virtual void replaceChildAtIndexWithNode(uint64_t index, XMLNode* node);
    virtual void normalizeAdjacentTextNodesPreservingCDATA(bool preserve);
    virtual CLString* stringValueForAttributeName(cl_string name);
    virtual CLString* stringValueForAttributeName(cl_string name, cl_string defaultValue);
    // Changes the attribute if it exists and adds it otherwise.
    virtual void setStringValueForAttributeName(cl_string value, cl_string name);

    // Public because XMLNode::detach() calls it on the parent after unlinking a child.
    void _rebuildChildren();
    // True if `x` is this element or one of its ancestors. Callers use it to refuse an insertion
    // that would close a cycle.
    bool _isSelfOrDescendantOf(void* x);

protected:
    // Called by the base class just before a bound element's content is replaced.
    void _willReplaceContent() override;

private:
    // Private, so that objects come from alloc() and live by their reference count.
    XMLElement() = default;
    void _rebuildAttributes();
    void _rebuildNamespaces();
    void _unbindLists();

    // Null in these three means not built or dropped, and the getter then reads the tree again. An
    // empty list means that nothing was found.
    CLMutableArray* _attributes = nullptr;
    CLMutableArray* _namespaces = nullptr;
    CLMutableArray* _children = nullptr;
};
