#include "core/XMLDocument.h"

#include "core/CLAssertionHandler.h"
#include "core/CLError.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLString.h"
#include "core/XMLElement.h"
#include "core/XMLPtrSupport.h"

#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The parser's failure in our words, by libxml2's code; its own texts advise on its options.
std::string _failureText(const xmlError* error) {
    if (!error)
        return "the text is not well-formed XML";
    const std::string message = error->message ? error->message : "";
    switch (error->code) {
    case XML_ERR_DOCUMENT_EMPTY:
        return "the part is empty";
    case XML_ERR_INTERNAL_ERROR:
        if (message.find("depth") != std::string::npos)
            return "elements are nested more than " + std::to_string(xmlParserMaxDepth) + " levels deep";
        if (message.find("uge") != std::string::npos)
            return "a text or value of the part is too long to read";
        break;
    case XML_ERR_NO_MEMORY:
        return "the part is too large to read";
    case XML_ERR_UNSUPPORTED_ENCODING:
        return "the text's encoding is not supported";
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
        return "the text holds characters that XML does not allow";
    default:
        break;
    }
    return "the text is not well-formed XML";
}

// Whether the document type declares general or parameter entities.
bool _hasEntityDeclarations(xmlDocPtr doc) {
    for (xmlDtdPtr dtd : {doc->intSubset, doc->extSubset})
        if (dtd && ((dtd->entities && xmlHashSize(static_cast<xmlHashTablePtr>(dtd->entities)) > 0) ||
                    (dtd->pentities && xmlHashSize(static_cast<xmlHashTablePtr>(dtd->pentities)) > 0)))
            return true;
    return false;
}

// The parsed document; where there is none, the reason ("line 3: the text is not well-formed XML") in `reason`.
xmlDocPtr _parse(const void* bytes, uint64_t length, std::string& reason) {
    XMLPtrSupport::initialize();
    if (length > INT32_MAX) {
        reason = "the document is larger than 2 GB";
        return nullptr;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        reason = "out of memory";
        return nullptr;
    }
    xmlDocPtr doc = xmlCtxtReadMemory(context, static_cast<const char*>(bytes), static_cast<int>(length), nullptr,
                                      nullptr, XMLPtrSupport::kParseOptions);
    if (!doc) {
        const xmlError* last = xmlCtxtGetLastError(context);
        const std::string text = _failureText(last);
        reason = last && last->line > 0 ? "line " + std::to_string(last->line) + ": " + text : text;
    }
    xmlFreeParserCtxt(context);
    return doc;
}

// Transformations may read local documents but never write files, make folders or use the network.
xsltSecurityPrefsPtr _securityPrefs() {
    static xsltSecurityPrefsPtr prefs = [] {
        xsltSecurityPrefsPtr made = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(made, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(made, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(made, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(made, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        // Imports are loaded while the style sheet is parsed, under the process-wide preferences.
        if (!xsltGetDefaultSecurityPrefs())
            xsltSetDefaultSecurityPrefs(made);
        return made;
    }();
    return prefs;
}

} // namespace

uint64_t XMLDocument::StripNoValidXMLCharacters(char* buffer, uint64_t length) {
    uint64_t replaced = 0;
    for (uint64_t i = 0; i < length; ++i) {
        auto byte = static_cast<unsigned char>(buffer[i]);
        if (byte < 0x20 && byte != 0x09 && byte != 0x0A && byte != 0x0D) {
            buffer[i] = ' ';
            ++replaced;
        }
    }
    return replaced;
}

XMLDocument* XMLDocument::alloc() {
    return new XMLDocument();
}

XMLDocument* XMLDocument::init() {
    XMLNode::init();
    _kind = XMLDocumentKind;
    return this;
}

void XMLDocument::dealloc() {
    xmlPtrDetach();
    CLRelease(_children);
    CLRelease(_userInfo);
    XMLNode::dealloc();
}

XMLDocument* XMLDocument::retain() {
    return static_cast<XMLDocument*>(CLObject::retain());
}

XMLDocument* XMLDocument::autorelease() {
    return static_cast<XMLDocument*>(CLObject::autorelease());
}

CLArray* XMLDocument::children() {
    if (!_children)
        _rebuildChildren();
    return _children;
}

void XMLDocument::xmlPtrAttach(void* x) {
    XMLNode::xmlPtrAttach(x);
    CL_PARAMETER_ASSERT(XMLPtrSupport::typeOf(x) == XML_DOCUMENT_NODE, "doc->type == XML_DOCUMENT_NODE");
}

void XMLDocument::xmlPtrDetach() {
    for (size_t i = 0; _children && i < _children->count(); ++i)
        static_cast<XMLNode*>(_children->objectAtIndex(i))->xmlPtrDetach();
    CLRelease(_children);
    XMLNode::xmlPtrDetach();
}

XMLNode* XMLDocument::nodeByXmlPtr(void* x) {
    return nodeByXmlPtrFromArray(children(), x);
}

XMLDocument* XMLDocument::initWithXMLStringOptionsError(cl_string string, uint64_t options, CLError** error) {
    CLData* data = string.isNull() ? nullptr : string.clString()->dataUsingEncoding(CLUTF8StringEncoding);
    return initWithDataOptionsError(data, options, error);
}

XMLDocument* XMLDocument::initWithDataOptionsError(CLData* data, uint64_t, CLError** error) {
    init();
    std::string reason = "no data";
    xmlDocPtr doc = data ? _parse(data->bytes(), data->length(), reason) : nullptr;
    if (!doc && data && data->length() > 0) {
        std::vector<char> cleaned(static_cast<const char*>(data->bytes()),
                                  static_cast<const char*>(data->bytes()) + data->length());
        std::string ignored;
        const uint64_t replaced = StripNoValidXMLCharacters(cleaned.data(), cleaned.size());
        if (replaced > 0 && (doc = _parse(cleaned.data(), cleaned.size(), ignored)))
            _replacedCharacters = replaced;
    }
    if (!doc) {
        // The parser's reason for the first attempt, under the failure-reason key.
        if (error)
            *error = CLError::errorWithDomainCodeUserInfo(
                XMLErrorDomain.clString(), XMLDocumentContentError,
                CLDictionary::dictionaryWithObjectsAndKeys(CLString::stringWithUTF8String(reason.c_str()),
                                                           CLLocalizedFailureReasonErrorKey.clString(), nullptr));
        release();
        return nullptr;
    }
    _declaresEntities = _hasEntityDeclarations(doc);
    xmlPtrAttach(doc);
    return this;
}

XMLDocument* XMLDocument::initWithRootElement(XMLElement* element) {
    CL_INIT_PARAMETER_ASSERT(element, "element");
    CL_INIT_PARAMETER_ASSERT(element->_xmlPtr(), "element->_xmlPtr");
    init();
    XMLPtrSupport::initialize();
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlDocSetRootElement(doc, static_cast<xmlNodePtr>(element->_xmlPtr()));
    xmlPtrAttach(doc);
    return this;
}

void XMLDocument::setCharacterEncoding(cl_string) {
    CL_NOT_IMPLEMENTED();
}

CLString* XMLDocument::characterEncoding() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void XMLDocument::setVersion(cl_string) {
    CL_NOT_IMPLEMENTED();
}

CLString* XMLDocument::version() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void XMLDocument::setStandalone(bool) {
    CL_NOT_IMPLEMENTED();
}

bool XMLDocument::isStandalone() {
    CL_NOT_IMPLEMENTED();
    return false;
}

void XMLDocument::setDocumentContentKind(XMLDocumentContentKind) {
    CL_NOT_IMPLEMENTED();
}

XMLDocumentContentKind XMLDocument::documentContentKind() {
    CL_NOT_IMPLEMENTED();
    return 0;
}

void XMLDocument::setMIMEType(cl_string) {
    CL_NOT_IMPLEMENTED();
}

CLString* XMLDocument::MIMEType() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void XMLDocument::setRootElement(XMLElement* root) {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    CL_PARAMETER_ASSERT(root, "root");
    CL_PARAMETER_ASSERT(root->parent() == nullptr, "root->parent() == NULL");
    CL_PARAMETER_ASSERT(root->_xmlPtr(), "root->_xmlPtr");
    xmlNodePtr old = xmlDocSetRootElement(static_cast<xmlDocPtr>(_ptr), static_cast<xmlNodePtr>(root->_xmlPtr()));
    if (old) {
        xmlSetTreeDoc(old, nullptr);
        // An old root without an object has no owner left.
        if (!XMLPtrSupport::objectOf(old)) {
            XMLPtrSupport::detachXmlNode(old);
            xmlFreeNode(old);
        }
    }
    _rebuildChildren();
}

XMLElement* XMLDocument::rootElement() {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    CLArray* list = children();
    CL_PARAMETER_ASSERT(list->count() == 1, "_children->count()==1");
    return static_cast<XMLElement*>(list->objectAtIndex(0));
}

void XMLDocument::insertChildAtIndex(XMLNode*, uint64_t) {
    CL_NOT_IMPLEMENTED();
}

void XMLDocument::insertChildrenAtIndex(CLArray*, uint64_t) {
    CL_NOT_IMPLEMENTED();
}

void XMLDocument::removeChildAtIndex(uint64_t) {
    CL_NOT_IMPLEMENTED();
}

void XMLDocument::setChildren(CLArray*) {
    CL_NOT_IMPLEMENTED();
}

void XMLDocument::addChild(XMLNode*) {
    CL_NOT_IMPLEMENTED();
}

void XMLDocument::replaceChildAtIndexWithNode(uint64_t, XMLNode*) {
    CL_NOT_IMPLEMENTED();
}

CLData* XMLDocument::XMLData() {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    xmlChar* buffer = nullptr;
    int length = 0;
    xmlDocDumpMemory(static_cast<xmlDocPtr>(_ptr), &buffer, &length);
    CL_PARAMETER_ASSERT(buffer, "buf");
    CLData* data = CLData::dataWithBytesLength(buffer, static_cast<uint64_t>(length));
    xmlFree(buffer);
    return data;
}

CLData* XMLDocument::XMLDataWithOptions(uint64_t) {
    return XMLData();
}

XMLDocument* XMLDocument::objectByApplyingXSLTArgumentsError(CLData* xslt, CLDictionary* arguments, CLError**) {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    if (!xslt)
        return nullptr;
    xsltSecurityPrefsPtr prefs = _securityPrefs();
    std::string reason;
    xmlDocPtr sheetDoc = _parse(xslt->bytes(), xslt->length(), reason);
    if (!sheetDoc)
        return nullptr;
    std::unique_ptr<xsltStylesheet, decltype(&xsltFreeStylesheet)> sheet(xsltParseStylesheetDoc(sheetDoc),
                                                                         xsltFreeStylesheet);
    if (!sheet) {
        xmlFreeDoc(sheetDoc);
        return nullptr;
    }
    std::vector<const char*> parameters;
    CLMutableArray* keys = arguments ? arguments->allKeys() : nullptr;
    for (size_t i = 0; keys && i < keys->count(); ++i) {
        auto* key = dynamic_cast<CLString*>(keys->objectAtIndex(i));
        auto* value = key ? dynamic_cast<CLString*>(arguments->objectForKey(key)) : nullptr;
        if (!value)
            continue;
        parameters.push_back(key->UTF8String());
        parameters.push_back(value->UTF8String());
    }
    parameters.push_back(nullptr);
    // libxslt works on a copy, so no node of this document carries its bookkeeping.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> input(xmlCopyDoc(static_cast<xmlDocPtr>(_ptr), 1), xmlFreeDoc);
    std::unique_ptr<xsltTransformContext, decltype(&xsltFreeTransformContext)> context(
        input ? xsltNewTransformContext(sheet.get(), input.get()) : nullptr, xsltFreeTransformContext);
    if (!context)
        return nullptr;
    xsltSetCtxtSecurityPrefs(prefs, context.get());
    xsltSetCtxtParseOptions(context.get(), XMLPtrSupport::kParseOptions);
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> result(
        xsltApplyStylesheetUser(sheet.get(), input.get(), parameters.data(), nullptr, nullptr, context.get()),
        xmlFreeDoc);
    if (!result || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED)
        return nullptr;
    xmlChar* buffer = nullptr;
    int length = 0;
    xmlDocDumpMemory(result.get(), &buffer, &length);
    if (!buffer)
        return nullptr;
    CLData* bytes = CLData::dataWithBytesLength(buffer, static_cast<uint64_t>(length));
    xmlFree(buffer);
    XMLDocument* document = XMLDocument::alloc()->initWithDataOptionsError(bytes, 0, nullptr);
    return document ? document->autorelease() : nullptr;
}

XMLDocument* XMLDocument::objectByApplyingXSLTStringArgumentsError(cl_string xslt, CLDictionary* arguments,
                                                                   CLError** error) {
    CLData* data = xslt.isNull() ? nullptr : xslt.clString()->dataUsingEncoding(CLUTF8StringEncoding);
    return objectByApplyingXSLTArgumentsError(data, arguments, error);
}

bool XMLDocument::validateAndReturnError(CLError**) {
    CL_NOT_IMPLEMENTED();
    return false;
}

CLMutableDictionary* XMLDocument::userInfo() {
    if (!_userInfo)
        _userInfo = CLMutableDictionary::alloc()->init();
    return _userInfo;
}

void XMLDocument::_rebuildChildren() {
    CL_PARAMETER_ASSERT(_ptr, "_xmlPtr");
    xmlNodePtr x = xmlDocGetRootElement(static_cast<xmlDocPtr>(_ptr));
    CL_PARAMETER_ASSERT(x, "x");
    CL_PARAMETER_ASSERT(x->type == XML_ELEMENT_NODE, "x->type == XML_ELEMENT_NODE");
    CLMutableArray* list = CLMutableArray::alloc()->init();
    if (XMLNode* existing = XMLPtrSupport::objectOf(x)) {
        list->addObject(existing);
    } else {
        XMLElement* element = XMLElement::alloc()->init();
        element->xmlPtrAttach(x);
        list->addObject(element);
        element->release();
    }
    CLRelease(_children);
    _children = list;
}
