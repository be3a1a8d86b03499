#include "platform/xml/XMLStorage.h"

#include "platform/foundation/Format.h"
#include "platform/xml/XMLDocument.h"

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/valid.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform::detail {

XMLStorage::~XMLStorage() {
    if (loose)
        xmlFreeNode(loose);
    xmlFreeDoc(m_doc);
}

std::shared_ptr<XMLStorage> XMLStorage::make() {
    initializeXML();
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
    return std::make_shared<XMLStorage>(doc);
}

XMLNodeRef::XMLNodeRef(std::shared_ptr<XMLStorage> storage, xmlNodePtr node) : storage(std::move(storage)), node(node) {
    node->_private = this;
}

XMLNodeRef::~XMLNodeRef() {
    if (node->_private == this)
        node->_private = nullptr;
}

namespace {

XMLNodeRef* existingRef(xmlNodePtr node) {
    auto* ref = static_cast<XMLNodeRef*>(node->_private);
    return ref && ref->node == node ? ref : nullptr;
}

// Visits the node, its attributes and its descendants in document order, without recursion (trees may nest
// deeply); an entity reference's content belongs to its declaration and is not visited.
template <typename Visit> void forEachNode(xmlNodePtr tree, Visit&& visit) {
    std::vector<xmlNodePtr> pending{tree};
    std::vector<xmlNodePtr> below;
    while (!pending.empty()) {
        xmlNodePtr node = pending.back();
        pending.pop_back();
        visit(node);
        below.clear();
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
                below.push_back(reinterpret_cast<xmlNodePtr>(attr));
        }
        if (node->type != XML_ENTITY_REF_NODE) {
            for (xmlNodePtr child = node->children; child; child = child->next)
                below.push_back(child);
        }
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
}

bool isMember(xmlNsPtr ns, xmlNsPtr list) {
    for (; list; list = list->next) {
        if (list == ns)
            return true;
    }
    return false;
}

// Whether a name is prefixed ("prefix:local") and so may need resolving in a new scope.
bool hasPrefixedName(xmlNodePtr node) {
    return node->name && std::strchr(reinterpret_cast<const char*>(node->name), ':');
}

// The "xml" namespace, in scope everywhere without a declaration.
bool isXMLNamespace(xmlNsPtr ns) {
    return xmlStrEqual(ns->prefix, BAD_CAST "xml");
}

// What of namespaces a tree holds.
struct NamespaceUse {
    bool bound = false;      // a declaration, or a name in a namespace other than "xml"
    bool unresolved = false; // a prefixed name without a namespace
};

// Moves a loose or unlinked tree from its document into `to`'s document and points its handle records
// at `to`. Namespace references must already lie inside the tree, except the document-wide "xml" one.

NamespaceUse moveTree(xmlNodePtr tree, const std::shared_ptr<XMLStorage>& to) {
    xmlDocPtr from = tree->doc;
    xmlDocPtr doc = to->doc();
    xmlDictPtr oldDict = from ? from->dict : nullptr;
    NamespaceUse uses;
    // The old storages (and the old document) must outlive the walk.
    std::vector<std::shared_ptr<XMLStorage>> previous;
    forEachNode(tree, [&](xmlNodePtr node) {
        if (XMLNodeRef* ref = existingRef(node)) {
            previous.push_back(std::move(ref->storage));
            ref->storage = to;
        }
        const bool named = node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
        if (named) {
            uses.bound = uses.bound || (node->ns && !isXMLNamespace(node->ns)) ||
                         (node->type == XML_ELEMENT_NODE && node->nsDef);
            uses.unresolved = uses.unresolved || (!node->ns && hasPrefixedName(node));
        }
        if (from == doc)
            return;
        if (node->type == XML_ATTRIBUTE_NODE) {
            auto* attr = reinterpret_cast<xmlAttrPtr>(node);
            if (attr->atype == XML_ATTRIBUTE_ID && from)
                xmlRemoveID(from, attr);
        }
        if (node->type == XML_ENTITY_REF_NODE)
            node->children = node->last = nullptr; // pointed at the old document's declaration
        if (named && node->ns && from && isMember(node->ns, from->oldNs))
            node->ns = xmlSearchNs(doc, node, BAD_CAST "xml");
        if (oldDict && oldDict != doc->dict) {
            // Names and short texts may live in the old document's dictionary; the new document must own them.
            auto owned = [&](const xmlChar* text) {
                if (!text || !xmlDictOwns(oldDict, text))
                    return const_cast<xmlChar*>(text);
                return doc->dict ? const_cast<xmlChar*>(xmlDictLookup(doc->dict, text, -1)) : xmlStrdup(text);
            };
            node->name = owned(node->name);
            if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE)
                node->content = owned(node->content);
        }
        node->doc = doc;
    });
    return uses;
}

// Whether `node` or one of its ancestors declares a namespace.
bool scopeDeclares(xmlNodePtr node) {
    for (; node; node = node->parent) {
        if (node->type == XML_ELEMENT_NODE && node->nsDef)
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<XMLNodeRef> refFor(xmlNodePtr node, const std::shared_ptr<XMLStorage>& storage) {
    if (XMLNodeRef* ref = existingRef(node)) {
        if (auto shared = ref->weak_from_this().lock())
            return shared;
    }
    return std::make_shared<XMLNodeRef>(storage, node);
}

bool subtreeHasRefs(xmlNodePtr tree) {
    // The nodes forEachNode visits, found through the tree's own links without a work list: the walk runs for every
    // subtree that leaves a tree, most of them a few nodes.
    for (xmlNodePtr node = tree; node;) {
        if (existingRef(node))
            return true;
        if (node->type == XML_ELEMENT_NODE)
            for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
                if (subtreeHasRefs(reinterpret_cast<xmlNodePtr>(attr)))
                    return true;
        if (node->type != XML_ENTITY_REF_NODE && node->children) {
            node = node->children;
            continue;
        }
        while (node != tree && !node->next)
            node = node->parent;
        node = node == tree ? nullptr : node->next;
    }
    return false;
}

void clearPrivate(xmlNodePtr node) {
    forEachNode(node, [](xmlNodePtr n) { n->_private = nullptr; });
}

void releaseUnlinked(xmlNodePtr node, const std::shared_ptr<XMLStorage>& from) {
    if (!subtreeHasRefs(node)) {
        xmlFreeNode(node);
        return;
    }
    auto storage = XMLStorage::make();
    if (node->type == XML_ATTRIBUTE_NODE) {
        // An attribute cannot carry a declaration: keep its namespace in the new document.
        auto* attr = reinterpret_cast<xmlAttrPtr>(node);
        if (attr->ns && !xmlStrEqual(attr->ns->prefix, BAD_CAST "xml")) {
            xmlNsPtr ns = xmlNewNs(nullptr, attr->ns->href, attr->ns->prefix);
            ns->next = storage->doc()->oldNs;
            storage->doc()->oldNs = ns;
            attr->ns = ns;
        }
    } else if (node->type == XML_ELEMENT_NODE) {
        // Declares on the tree itself every namespace it used from its former ancestors.
        xmlReconciliateNs(from->doc(), node);
    }
    moveTree(node, storage);
    storage->loose = node;
}

void removeNode(xmlNodePtr node, const std::shared_ptr<XMLStorage>& from) {
    xmlUnlinkNode(node);
    releaseUnlinked(node, from);
}

// libxml2's XML_DOM_RECONNS_REMOVEREDUND, which its headers do not export.
constexpr int removeRedundantDeclarations = 1 << 0;

// Linked by hand: libxml2's own insertion merges adjacent text nodes and frees the one added.
void linkNode(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before) {
    child->parent = parent;
    if (before) {
        child->next = before;
        child->prev = before->prev;
        if (before->prev)
            before->prev->next = child;
        else
            parent->children = child;
        before->prev = child;
    } else {
        child->next = nullptr;
        child->prev = parent->last;
        if (parent->last)
            parent->last->next = child;
        else
            parent->children = child;
        parent->last = child;
    }
}

void linkChild(xmlNodePtr parent, const std::shared_ptr<XMLStorage>& parentStorage, xmlNodePtr child,
               const std::shared_ptr<XMLStorage>& childStorage, xmlNodePtr before) {
    childStorage->loose = nullptr;
    const NamespaceUse uses = moveTree(child, parentStorage);
    linkNode(parent, child, before);
    if (child->type != XML_ELEMENT_NODE)
        return;
    if (uses.unresolved)
        resolvePrefixes(child);
    // A loose tree refers only to its own declarations, so only declarations in the new scope can make
    // some of them redundant.
    if ((uses.bound || uses.unresolved) && scopeDeclares(parent))
        xmlDOMWrapReconcileNamespaces(nullptr, child, removeRedundantDeclarations);
}

void resolvePrefixes(xmlNodePtr tree) {
    forEachNode(tree, [](xmlNodePtr node) {
        if ((node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE) || node->ns || !hasPrefixedName(node))
            return;
        auto [prefix, local] = splitName(toString(node->name));
        xmlNodePtr scope = node->type == XML_ATTRIBUTE_NODE ? node->parent : node;
        if (prefix.empty() || !scope)
            return;
        xmlNsPtr ns = xmlSearchNs(node->doc, scope, xmlText(prefix));
        if (!ns)
            return;
        node->ns = ns;
        xmlNodeSetName(node, xmlText(local));
    });
}

bool isChildNode(xmlNodePtr node) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
        return true;
    default:
        return false;
    }
}

std::pair<std::string, std::string> splitName(const std::string& name) {
    auto [prefix, local] = splitName(std::string_view(name));
    return {std::string(prefix), std::string(local)};
}

std::string qualifiedName(xmlNodePtr node) {
    std::string local = toString(node->name);
    return node->ns && node->ns->prefix ? toString(node->ns->prefix) + ":" + local : local;
}

bool hasQualifiedName(xmlNodePtr node, std::string_view name) {
    const std::string_view local = node->name ? reinterpret_cast<const char*>(node->name) : "";
    if (!node->ns || !node->ns->prefix)
        return name == local;
    const std::string_view prefix = reinterpret_cast<const char*>(node->ns->prefix);
    return name.size() == prefix.size() + 1 + local.size() && name.starts_with(prefix) && name[prefix.size()] == ':' &&
           name.ends_with(local);
}

namespace {

// Options for documents that a stylesheet loads with document(): outside input, read like any other.
constexpr int unsafeLoadOptions =
    XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_XINCLUDE;

// libxslt's loader for stylesheets (xsl:include, xsl:import) and document(): local files only, never
// the network; documents are read without loading DTDs or expanding entities.
xmlDocPtr localDocumentLoader(const xmlChar* uri, xmlDictPtr dict, int options, void*, xsltLoadType type) {
    if (!uri)
        return nullptr;
    if (xmlURIPtr parsed = xmlParseURI(reinterpret_cast<const char*>(uri))) {
        bool local = !parsed->scheme || xmlStrEqual(BAD_CAST parsed->scheme, BAD_CAST "file");
        xmlFreeURI(parsed);
        if (!local) {
            xsltGenericError(xsltGenericErrorContext, "refusing to load %s: only local files are read\n", uri);
            return nullptr;
        }
    }
    options |= XML_PARSE_NONET;
    if (type == XSLT_LOAD_DOCUMENT)
        options &= ~unsafeLoadOptions;
    else
        options &= ~(XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        return nullptr;
    if (dict) {
        if (context->dict)
            xmlDictFree(context->dict);
        context->dict = dict;
        xmlDictReference(dict);
    }
    xmlDocPtr doc = xmlCtxtReadFile(context, reinterpret_cast<const char*>(uri), nullptr, options);
    xmlFreeParserCtxt(context);
    return doc;
}

} // namespace

void initializeXML() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // libxml2 refuses elements nested deeper than 256 levels unless this limit (process-wide) is raised
        // or its huge mode, which also lifts the bounds on entity expansion, is on. XMLDocument keeps its own
        // bound below this one.
        xmlParserMaxDepth = static_cast<unsigned>(XMLDocumentMaximumDepth) + 2;
        exsltRegisterAll();
        xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetDefaultSecurityPrefs(prefs);
        xsltSetLoaderFunc(localDocumentLoader);
    });
}

namespace {

// What a parser error means, in our words: libxml2's own texts name its internals and advise on its options.
std::string parserErrorText(const xmlError* error) {
    const std::string message = toString(reinterpret_cast<const xmlChar*>(error->message));
    if (error->domain != XML_FROM_PARSER && error->domain != XML_FROM_NAMESPACE && error->domain != XML_FROM_IO &&
        error->domain != XML_FROM_I18N && error->domain != XML_FROM_MEMORY)
        return message; // the style sheet's and the schema's own reports
    // libxml2's bounds on one text, value or name give codes of other faults ("AttValue length too long").
    for (const char* bound : {"too long", "uge text", "uge input", "too big"})
        if (message.find(bound) != std::string::npos)
            return "a text or value is longer than 10,000,000 bytes, the most one may have";
    switch (error->code) {
    case XML_ERR_DOCUMENT_EMPTY:
        // libxml2 gives one code for a text without anything and for one that does not begin with an element.
        if (message.starts_with("Start tag expected"))
            return "it is not an XML text: it does not begin with an element";
        return "the text is empty";
    case XML_ERR_DOCUMENT_END:
        return "the text does not end with the end of its root element";
    case XML_ERR_TAG_NOT_FINISHED:
        return "the text ends before its elements are closed";
    case XML_ERR_TAG_NAME_MISMATCH:
        return "an end tag does not match its start tag";
    case XML_ERR_LT_IN_ATTRIBUTE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_ATTRIBUTE_REDEFINED:
        return "an attribute is malformed";
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        return "the text refers to an entity that is not declared";
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_INVALID_ENCODING:
        return "the text holds characters that XML does not allow";
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_UNKNOWN_ENCODING:
        return "the text's encoding is not supported";
    case XML_ERR_NO_MEMORY:
        return "the text is too large to read";
    case XML_ERR_INTERNAL_ERROR:
        if (message.find("depth") != std::string::npos)
            return "elements are nested too deeply";
        break;
    default:
        break;
    }
    return "the text is not well-formed XML";
}

} // namespace

void XMLErrorLog::add(const xmlError* error) {
    if (!error || error->level < XML_ERR_ERROR)
        return;
    std::string message = parserErrorText(error);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    // A text that is no XML at all is not damaged at a line.
    if (error->line > 0 && error->code != XML_ERR_DOCUMENT_EMPTY)
        message = format("line %d: ", error->line) + message;
    if (m_first.empty()) {
        m_first = message;
        m_code = error->code;
    }
}

void XMLErrorLog::addText(const std::string& text) {
    // libxslt reports a message in several pieces; a line ends one.
    m_pending += text;
    size_t newline;
    while ((newline = m_pending.find('\n')) != std::string::npos) {
        std::string line = m_pending.substr(0, newline);
        m_pending.erase(0, newline + 1);
        if (m_first.empty() && !line.empty())
            m_first = line;
    }
}

Error XMLErrorLog::makeError(const std::string& description) const {
    std::string reason = m_first.empty() ? m_pending : m_first;
    return Error(XMLErrorDomain, m_code ? m_code : 1, description, reason);
}

void XMLErrorLog::structured(void* data, xmlErrorPtr error) {
    static_cast<XMLErrorLog*>(data)->add(error);
}

void XMLErrorLog::generic(void* data, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    static_cast<XMLErrorLog*>(data)->addText(vformat(fmt, args));
    va_end(args);
}

std::string takeString(xmlChar* text) {
    std::string result = toString(text);
    xmlFree(text);
    return result;
}

std::string contentString(xmlNodePtr node) {
    // Most elements and attributes hold one text node or none: their text is read without libxml2's buffer.
    if (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) {
        xmlNodePtr child = node->children;
        if (!child)
            return {};
        if (!child->next && (child->type == XML_TEXT_NODE ||
                             (child->type == XML_CDATA_SECTION_NODE && node->type == XML_ELEMENT_NODE)))
            return toString(child->content);
    }
    return takeString(xmlNodeGetContent(node));
}

} // namespace platform::detail
