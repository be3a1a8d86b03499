#pragma once

#include <libxml/tree.h>

class XMLNode;

// The glue between node objects and the libxml2 structures they stand for.
class XMLPtrSupport {
public:
    // No network, no DTD loading, no entity substitution (so no external entity is read), names owned
    // by their nodes so subtrees can move between documents.
    static constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

    // Initialises libxml2 once for the process.
    static void initialize();
    // Unbinds every node object in the element's subtree (itself, attributes, namespace declarations,
    // descendants) so that the structures can be freed.
    static void detachXmlNode(xmlNodePtr element);
    // The node object bound to a document, element, attribute or namespace structure, or none.
    static XMLNode* objectOf(void* x);
    static void setObject(void* x, XMLNode* node);
    static xmlElementType typeOf(void* x);
    // Declares on `root` every namespace that its subtree uses but that is declared outside it, so the
    // subtree stays whole once it leaves its tree.
    static void ownNamespaces(xmlNodePtr root);
};
