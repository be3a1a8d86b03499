#pragma once

#include "platform/foundation/Error.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

// Ownership of libxml2 trees behind the XML handles.
//
// Every libxml2 document the platform makes belongs to exactly one XMLStorage, which frees it. A storage
// may also hold one loose tree: a node made standalone or detached, whose `doc` is the storage's document
// but which is not linked under it. Handles (XMLNode and its subclasses) hold a shared XMLNodeRef, the one
// record of a node, found through the node's `_private` field; the record keeps the node's storage alive.
// Linking a loose tree under another node moves it into that node's document and points the records of
// its nodes at the new storage; detaching does the reverse into a fresh storage. A node is never freed
// while a handle refers to it: a removed subtree with handles inside becomes loose in a storage of its own.
// Documents are parsed without a dictionary so that nodes can move between documents freely.
namespace platform::detail {

class XMLStorage {
public:
    explicit XMLStorage(xmlDocPtr doc) : m_doc(doc) { m_doc->_private = nullptr; }
    ~XMLStorage();
    XMLStorage(const XMLStorage&) = delete;
    XMLStorage& operator=(const XMLStorage&) = delete;

    // A new, empty document of version 1.0 encoded as UTF-8.
    static std::shared_ptr<XMLStorage> make();

    xmlDocPtr doc() const { return m_doc; }
    // The loose tree kept beside the document, if any.
    xmlNodePtr loose = nullptr;

private:
    xmlDocPtr m_doc;
};

class XMLNodeRef : public std::enable_shared_from_this<XMLNodeRef> {
public:
    XMLNodeRef(std::shared_ptr<XMLStorage> storage, xmlNodePtr node);
    ~XMLNodeRef();
    XMLNodeRef(const XMLNodeRef&) = delete;
    XMLNodeRef& operator=(const XMLNodeRef&) = delete;

    std::shared_ptr<XMLStorage> storage;
    xmlNodePtr node;
};

// The record of `node` (made on first use); `storage` owns the node's document.
std::shared_ptr<XMLNodeRef> refFor(xmlNodePtr node, const std::shared_ptr<XMLStorage>& storage);
// Handle records inside a subtree (the node, its attributes and descendants).
bool subtreeHasRefs(xmlNodePtr node);
// Clears `_private` throughout a copied tree.
void clearPrivate(xmlNodePtr node);

// Makes `node` (already unlinked from `from`'s tree) the loose tree of a new storage when handles refer
// into it; frees it otherwise.
void releaseUnlinked(xmlNodePtr node, const std::shared_ptr<XMLStorage>& from);
// Unlinks `node` from its parent and releases it as above.
void removeNode(xmlNodePtr node, const std::shared_ptr<XMLStorage>& from);
// Links the loose tree `child` of `childStorage` under `parent` (owned by `parentStorage`), before
// `before` or at the end when it is null, then resolves its prefixed names in the new scope.
void linkChild(xmlNodePtr parent, const std::shared_ptr<XMLStorage>& parentStorage, xmlNodePtr child,
               const std::shared_ptr<XMLStorage>& childStorage, xmlNodePtr before);
// Links `child`, a new text-like node of `parent`'s document without handles, under `parent` before
// `before` or at the end when it is null; adjacent text nodes are not merged.
void linkNode(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before);
// Gives elements and attributes named "prefix:local" without a namespace the namespace that the prefix
// names in scope, where there is one.
void resolvePrefixes(xmlNodePtr node);

// Kinds of node listed as children: elements, text, comments, processing instructions, entity references.
bool isChildNode(xmlNodePtr node);
// "prefix:local" split at its colon; no prefix when there is none (or either side would be empty).
std::pair<std::string, std::string> splitName(const std::string& name);
// The same as views into `name`; inline, as the text writer splits every attribute's name.
inline std::pair<std::string_view, std::string_view> splitName(std::string_view name) {
    size_t colon = 0;
    while (colon < name.size() && name[colon] != ':')
        ++colon;
    if (colon == name.size() || colon == 0 || colon + 1 == name.size())
        return {{}, name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}
// The name of an element or attribute with its namespace prefix.
std::string qualifiedName(xmlNodePtr node);
// Whether qualifiedName(node) is `name`, without making it.
bool hasQualifiedName(xmlNodePtr node, std::string_view name);

// libxml2 and libxslt set up once: parser, EXSLT, XSLT security preferences and a document loader that
// reads local files only.
void initializeXML();

// The messages that libxml2 or libxslt report during one operation.
class XMLErrorLog {
public:
    void add(const xmlError* error);
    void addText(const std::string& text);
    bool hasErrors() const { return !m_first.empty(); }
    const std::string& firstMessage() const { return m_first; }
    int code() const { return m_code; }
    // An error in the XML domain with `description` and the first message as its reason.
    Error makeError(const std::string& description) const;

    // Callbacks: `data` is the XMLErrorLog.
    static void structured(void* data, xmlErrorPtr error);
    static void generic(void* data, const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::string m_first;
    std::string m_pending;
    int m_code = 0;
};

// Domain of every XML error.
inline constexpr const char* XMLErrorDomain = "NSXMLParserErrorDomain";

// The text of a string that libxml2 allocated, which is freed.
std::string takeString(xmlChar* text);
// The text of an element, attribute or other node, as xmlNodeGetContent gives it.
std::string contentString(xmlNodePtr node);
inline std::string toString(const xmlChar* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}
inline const xmlChar* xmlText(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

} // namespace platform::detail
