#include "core/XMLNodeXPath.h"

#include "core/CLError.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLString.h"
#include "core/XMLNode.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr int kUndefinedPrefixError = 1219;
constexpr size_t kLongestPrefix = 9;
constexpr int kEvaluations = 11;

void XMLNodeXPath_xmlStructuredErrorFunc(void* userData, xmlErrorPtr) {
    CL_PARAMETER_ASSERT(userData, "c");
}

const xmlChar* _xpathXML(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

} // namespace

XMLNodeXPath::XMLNodeXPath(XMLNode* node, const char* expression) {
    CL_PARAMETER_ASSERT(node && node->_xmlPtr(), "node");
    void* x = node->_xmlPtr();
    if (node->kind() == XMLDocumentKind) {
        x = xmlDocGetRootElement(static_cast<xmlDocPtr>(x));
        CL_PARAMETER_ASSERT(x, "xnode");
    }
    _node = static_cast<xmlNodePtr>(x);
    _document = _node->doc;
    CL_PARAMETER_ASSERT(_document, "xdoc");
    _root = xmlDocGetRootElement(_document);
    CL_PARAMETER_ASSERT(_root, "xroot");
    CL_PARAMETER_ASSERT(expression, "expression");
    _expression = expression;
    _context = xmlXPathNewContext(_document);
    CL_PARAMETER_ASSERT(_context, "xpath");
    _context->node = _node;
    _context->userData = this;
    _context->error = XMLNodeXPath_xmlStructuredErrorFunc;
}

XMLNodeXPath::~XMLNodeXPath() {
    if (_result)
        xmlXPathFreeObject(_result);
    xmlXPathFreeContext(_context);
}

bool XMLNodeXPath::registerNamespaces(CLDictionary* namespaces) {
    CLMutableArray* keys = namespaces->allKeys();
    for (size_t i = 0; i < keys->count(); ++i) {
        auto* prefix = static_cast<CLString*>(keys->objectAtIndex(i));
        auto* uri = static_cast<CLString*>(namespaces->objectForKey(prefix));
        if (xmlXPathRegisterNs(_context, _xpathXML(prefix->UTF8String()), _xpathXML(uri->UTF8String())) != 0)
            return false;
    }
    return true;
}

void XMLNodeXPath::_registerChain(xmlNsPtr ns) {
    for (; ns; ns = ns->next) {
        if (ns->prefix && ns->href)
            xmlXPathRegisterNs(_context, ns->prefix, ns->href);
    }
}

bool XMLNodeXPath::_registerFromRoot(const char* prefix) {
    if (xmlXPathNsLookup(_context, _xpathXML(prefix)))
        return false;
    xmlNsPtr ns = xmlSearchNs(_document, _root, _xpathXML(prefix));
    if (!ns || !ns->href)
        return false;
    return xmlXPathRegisterNs(_context, ns->prefix, ns->href) == 0;
}

bool XMLNodeXPath::evaluate() {
    _registerChain(_node->ns);
    _registerChain(_root->ns);
    if (const char* colon = strchr(_expression, ':')) {
        std::string prefix(_expression, colon);
        if (prefix.size() <= kLongestPrefix)
            _registerFromRoot(prefix.c_str());
    }
    xmlXPathObjectPtr result = nullptr;
    for (int attempt = 0; attempt < kEvaluations && !result; ++attempt) {
        xmlResetError(&_context->lastError);
        result = xmlXPathEvalExpression(_xpathXML(_expression), _context);
        if (result || _context->lastError.code != kUndefinedPrefixError)
            break;
        // The prefix is the letters before the nearest colon at or before the reported place.
        std::string text = _context->lastError.str1 ? _context->lastError.str1 : _expression;
        if (text.empty())
            break;
        size_t at = std::min<size_t>(static_cast<size_t>(std::max(_context->lastError.int1, 0)), text.size() - 1);
        size_t colon = text.rfind(':', at);
        if (colon == std::string::npos || colon == 0)
            break;
        size_t start = colon - 1;
        while (start > 0 && isalpha(static_cast<unsigned char>(text[start - 1])))
            --start;
        std::string prefix = text.substr(start, colon - start);
        if (prefix.size() > kLongestPrefix || !_registerFromRoot(prefix.c_str()))
            break;
    }
    if (!result)
        return false;
    _result = result;
    return result->type == XPATH_NODESET;
}

CLArray* XMLNodeXPath::nodes() {
    xmlNodeSetPtr set = _result ? _result->nodesetval : nullptr;
    if (!set || set->nodeNr == 0)
        return CLArray::alloc()->init()->autorelease();
    CLMutableArray* nodes = CLMutableArray::arrayWithCapacity(static_cast<size_t>(set->nodeNr));
    for (int i = 0; i < set->nodeNr; ++i) {
        XMLNode* copy = XMLNode::_unboundCopyOfXmlPtr(set->nodeTab[i]);
        nodes->addObject(copy ? copy : XMLNode::nodeFromXmlPtr(set->nodeTab[i]));
    }
    return nodes;
}

CLError* XMLNodeXPath::error() {
    const xmlError& last = _context->lastError;
    if (last.code == 0)
        return nullptr;
    CLString* reason = last.message ? CLString::stringWithUTF8String(last.message)
                                    : CLString::stringWithFormat("XML ERROR: %d", last.code);
    CLMutableDictionary* info = CLMutableDictionary::dictionaryWithCapacity(1);
    info->setObjectForKey(reason, CLLocalizedFailureReasonErrorKey.clString());
    return CLError::errorWithDomainCodeUserInfo(XMLErrorDomain.clString(), last.code, info);
}
