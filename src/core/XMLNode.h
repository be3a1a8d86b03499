#pragma once

#include "core/CLObject.h"
#include "core/CLStringConst.h"
#include "core/cl_string.h"

#include <cstdint>

class CLArray;
class CLDictionary;
class CLError;
class CLMutableArray;
class XMLDocument;
class XMLElement;

using XMLNodeKind = int32_t;
constexpr XMLNodeKind XMLInvalidKind = 0;
constexpr XMLNodeKind XMLDocumentKind = 1;
constexpr XMLNodeKind XMLElementKind = 2;
constexpr XMLNodeKind XMLAttributeKind = 3;
constexpr XMLNodeKind XMLNamespaceKind = 4;
constexpr XMLNodeKind XMLProcessingInstructionKind = 5;
constexpr XMLNodeKind XMLCommentKind = 6;
constexpr XMLNodeKind XMLTextKind = 7;

extern const CLStringConst XMLErrorDomain;

// A reference-counted view onto one libxml2 document, element, attribute or namespace declaration,
// bound to it in both directions. Unbound attributes and namespaces keep their name and value cached.
class XMLNode : public CLObject {
public:
    static XMLNode* alloc();
    static XMLDocument* document();
    static XMLDocument* documentWithRootElement(XMLElement* element);
    static XMLElement* elementWithName(cl_string name);
    static XMLElement* elementWithNameURI(cl_string name, cl_string URI);
    static XMLElement* elementWithNameStringValue(cl_string name, cl_string value);
    static XMLElement* elementWithNameChildrenAttributes(cl_string name, CLArray* children, CLArray* attributes);
    static XMLNode* attributeWithNameStringValue(cl_string name, cl_string value);
    static XMLNode* attributeWithNameURIStringValue(cl_string name, cl_string URI, cl_string value);
    static XMLNode* namespaceWithNameStringValue(cl_string name, cl_string value);
    static XMLNode* processingInstructionWithNameStringValue(cl_string name, cl_string value);
    static XMLNode* commentWithStringValue(cl_string value);
    static XMLNode* textWithStringValue(cl_string value);
    static XMLNode* DTDNodeWithXMLString(cl_string string);
    static CLString* localNameForName(cl_string name);
    static CLString* prefixForName(cl_string name);
    static XMLNode* predefinedNamespaceForPrefix(cl_string name);
    // The node object of a libxml2 structure, made through its parent's lists when missing.
    static XMLNode* nodeFromXmlPtr(void* x);
    static XMLNode* nodeByXmlPtrFromArray(CLArray* array, void* x);
    // An unbound node holding the kind, name and text of a libxml2 text, CDATA, comment or processing
    // instruction, which have no node objects of their own; none for another structure.
    static XMLNode* _unboundCopyOfXmlPtr(void* x);

    XMLNode* init() override;
    void dealloc() override;
    CLString* description() override;
    XMLNode* retain() override;
    XMLNode* autorelease() override;

    virtual XMLNode* initWithKind(XMLNodeKind kind);
    virtual XMLNode* initWithKindOptions(XMLNodeKind kind, uint64_t options);
    virtual XMLElement* copyNode(bool deep);
    virtual XMLNodeKind kind();
    virtual void setName(cl_string name);
    virtual CLString* name();
    virtual void setObjectValue(CLObject* value);
    virtual CLString* objectValue();
    virtual void setStringValue(cl_string value);
    virtual void setStringValueResolvingEntities(cl_string value, bool resolve);
    virtual CLString* stringValue();
    virtual uint64_t index();
    virtual uint64_t level();
    virtual XMLDocument* rootDocument();
    virtual XMLNode* parent();
    virtual uint64_t childCount();
    virtual CLArray* children();
    virtual XMLNode* childAtIndex(uint64_t index);
    virtual XMLNode* previousSibling();
    // The next element among the parent's children, text and other nodes skipped; none at the end.
    virtual XMLNode* nextSibling();
    virtual XMLNode* previousNode();
    virtual XMLNode* nextNode();
    virtual void detach();
    virtual CLString* XPath();
    virtual CLString* localName();
    virtual CLString* prefix();
    virtual void setURI(cl_string URI);
    virtual CLString* URI();
    virtual CLString* XMLString();
    virtual CLString* XMLStringWithOptions(uint64_t options);
    virtual CLString* canonicalXMLStringPreservingComments(bool comments);
    virtual CLArray* nodesForXPathError(cl_string xpath, CLError** error);
    virtual CLArray* nodesForXPathNameSpacesError(cl_string xpath, CLDictionary* namespaces, CLError** error);
    virtual CLArray* objectsForXQueryConstantsError(cl_string xquery, CLDictionary* constants, CLError** error);
    virtual CLArray* objectsForXQueryError(cl_string xquery, CLError** error);
    virtual void xmlPtrAttach(void* x);
    virtual void xmlPtrDetach();
    virtual XMLNode* nodeByXmlPtr(void* x);

    void* _xmlPtr() const { return _ptr; }

protected:
    XMLNode() = default;
    // Called before the element's content is replaced, so no node object outlives its structure.
    virtual void _willReplaceContent() {}
    void _clearCaches();

    XMLNodeKind _kind = XMLInvalidKind;
    CLString* _name = nullptr;
    CLString* _stringValue = nullptr;
    void* _ptr = nullptr;
};
