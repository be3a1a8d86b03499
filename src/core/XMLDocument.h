#pragma once

#include "core/XMLNode.h"

class CLData;
class CLMutableDictionary;

using XMLDocumentContentKind = int32_t;
constexpr int XMLDocumentContentError = 1001;

// A document that owns its libxml2 document. Its children list holds the root element only.
class XMLDocument : public XMLNode {
public:
    static XMLDocument* alloc();

    XMLDocument* init() override;
    void dealloc() override;
    XMLDocument* retain() override;
    XMLDocument* autorelease() override;
    CLArray* children() override;
    void xmlPtrAttach(void* x) override;
    void xmlPtrDetach() override;
    XMLNode* nodeByXmlPtr(void* x) override;

    virtual XMLDocument* initWithXMLStringOptionsError(cl_string string, uint64_t options, CLError** error);
    // Parses without network access, external entities or DTD loading; bytes that do not parse are
    // parsed once more with their control characters turned into spaces.
    virtual XMLDocument* initWithDataOptionsError(CLData* data, uint64_t options, CLError** error);
    virtual XMLDocument* initWithRootElement(XMLElement* element);
    virtual void setCharacterEncoding(cl_string encoding);
    virtual CLString* characterEncoding();
    virtual void setVersion(cl_string version);
    virtual CLString* version();
    virtual void setStandalone(bool standalone);
    virtual bool isStandalone();
    virtual void setDocumentContentKind(XMLDocumentContentKind kind);
    virtual XMLDocumentContentKind documentContentKind();
    virtual void setMIMEType(cl_string type);
    virtual CLString* MIMEType();
    virtual void setRootElement(XMLElement* root);
    virtual XMLElement* rootElement();
    virtual void insertChildAtIndex(XMLNode* child, uint64_t index);
    virtual void insertChildrenAtIndex(CLArray* children, uint64_t index);
    virtual void removeChildAtIndex(uint64_t index);
    virtual void setChildren(CLArray* children);
    virtual void addChild(XMLNode* child);
    virtual void replaceChildAtIndexWithNode(uint64_t index, XMLNode* node);
    virtual CLData* XMLData();
    virtual CLData* XMLDataWithOptions(uint64_t options);
    // The style sheet may neither write files nor use the network.
    virtual XMLDocument* objectByApplyingXSLTArgumentsError(CLData* xslt, CLDictionary* arguments, CLError** error);
    virtual XMLDocument* objectByApplyingXSLTStringArgumentsError(cl_string xslt, CLDictionary* arguments,
                                                                  CLError** error);
    virtual bool validateAndReturnError(CLError** error);
    virtual CLMutableDictionary* userInfo();

    // What parsing found: whether the text declares entities (which are never expanded, so their references read
    // as nothing), and how many characters XML does not allow were replaced by spaces to read it.
    bool declaresEntities() const { return _declaresEntities; }
    uint64_t replacedCharacters() const { return _replacedCharacters; }

    void _rebuildChildren();
    // Replaces every byte 0x00-0x08, 0x0B, 0x0C and 0x0E-0x1F by a space; the number replaced.
    static uint64_t StripNoValidXMLCharacters(char* buffer, uint64_t length);

private:
    XMLDocument() = default;

    CLMutableArray* _children = nullptr;
    CLMutableDictionary* _userInfo = nullptr;
    bool _declaresEntities = false;
    uint64_t _replacedCharacters = 0;
};
