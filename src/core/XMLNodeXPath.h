#pragma once

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

class CLArray;
class CLDictionary;
class CLError;
class XMLNode;

// One XPath query from a node: registers the prefixes it can find in the document, retries after an
// undefined-prefix error, and turns the node set into node objects. Lives on the caller's stack.
class XMLNodeXPath {
public:
    XMLNodeXPath(XMLNode* node, const char* expression);
    ~XMLNodeXPath();
    XMLNodeXPath(const XMLNodeXPath&) = delete;
    XMLNodeXPath& operator=(const XMLNodeXPath&) = delete;

    // Registers every prefix-to-URI entry; false when libxml2 refuses one.
    bool registerNamespaces(CLDictionary* namespaces);
    // True when the expression evaluated to a node set.
    bool evaluate();
    // The node objects of the result, in document order.
    CLArray* nodes();
    // The last libxml2 error, or none.
    CLError* error();

private:
    void _registerChain(xmlNsPtr ns);
    bool _registerFromRoot(const char* prefix);

    xmlDocPtr _document = nullptr;
    xmlNodePtr _root = nullptr;
    xmlNodePtr _node = nullptr;
    const char* _expression = nullptr;
    xmlXPathContextPtr _context = nullptr;
    xmlXPathObjectPtr _result = nullptr;
};
