#include "core/XMLPtrSupport.h"

#include "core/CLException.h"
#include "core/XMLNode.h"

#include <libxml/parser.h>

#include <mutex>

void XMLPtrSupport::initialize() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

xmlElementType XMLPtrSupport::typeOf(void* x) {
    // Every libxml2 node structure, namespaces included, keeps its type in the second field.
    return static_cast<xmlNodePtr>(x)->type;
}

XMLNode* XMLPtrSupport::objectOf(void* x) {
    if (!x)
        return nullptr;
    if (typeOf(x) == XML_NAMESPACE_DECL)
        return static_cast<XMLNode*>(static_cast<xmlNsPtr>(x)->_private);
    return static_cast<XMLNode*>(static_cast<xmlNodePtr>(x)->_private);
}

void XMLPtrSupport::setObject(void* x, XMLNode* node) {
    if (typeOf(x) == XML_NAMESPACE_DECL)
        static_cast<xmlNsPtr>(x)->_private = node;
    else
        static_cast<xmlNodePtr>(x)->_private = node;
}

void XMLPtrSupport::detachXmlNode(xmlNodePtr element) {
    CL_PARAMETER_ASSERT(element->type == XML_ELEMENT_NODE, "x->type == XML_ELEMENT_NODE");
    if (XMLNode* node = objectOf(element)) {
        node->xmlPtrDetach();
        return;
    }
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        if (XMLNode* node = objectOf(attribute))
            node->xmlPtrDetach();
    }
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        if (XMLNode* node = objectOf(ns))
            node->xmlPtrDetach();
    }
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            detachXmlNode(child);
    }
}

namespace {

bool _declaredWithin(xmlNodePtr root, xmlNodePtr node, xmlNsPtr ns) {
    for (xmlNodePtr at = node; at; at = at == root ? nullptr : at->parent) {
        for (xmlNsPtr declared = at->nsDef; declared; declared = declared->next) {
            if (declared == ns)
                return true;
        }
    }
    return false;
}

xmlNsPtr _ownCopy(xmlNodePtr root, xmlNsPtr ns) {
    for (xmlNsPtr declared = root->nsDef; declared; declared = declared->next) {
        if (xmlStrEqual(declared->prefix, ns->prefix) && xmlStrEqual(declared->href, ns->href))
            return declared;
    }
    return xmlNewNs(root, ns->href, ns->prefix);
}

void _reconcile(xmlNodePtr root, xmlNodePtr node) {
    if (node->ns && !_declaredWithin(root, node, node->ns))
        node->ns = _ownCopy(root, node->ns);
    for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
        if (attribute->ns && !_declaredWithin(root, node, attribute->ns))
            attribute->ns = _ownCopy(root, attribute->ns);
    }
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            _reconcile(root, child);
    }
}

} // namespace

void XMLPtrSupport::ownNamespaces(xmlNodePtr root) {
    if (root && root->type == XML_ELEMENT_NODE)
        _reconcile(root, root);
}
