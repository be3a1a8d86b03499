#include "platform/xml/XMLDocument.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLStorage.h"

#include <libxml/SAX2.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

using detail::refFor;
using detail::XMLStorage;
using detail::xmlText;

namespace {

// Outside input: no network, no DTD, no entity expansion. Names go into the document's dictionary (a tree that
// moves to another document takes its strings out of it, see moveTree). The huge mode stays off, as it would
// lift the bounds on entity expansion; the depth is bounded by checkedStartElement below libxml2's own limit,
// which initializeXML raises.
constexpr int parseOptions = XML_PARSE_NONET | XML_PARSE_BIG_LINES;

struct ParseState {
    detail::XMLErrorLog log;
    bool tooDeep = false;
    // A parse that hands the root's children over: the callback, the storage of the document being built (made
    // at the first child handed over) and the child last handed over and dropped, still to leave the tree.
    const XMLDocument::ChildRead* childRead = nullptr;
    size_t depth = 1; // how many levels below the root are handed over
    std::shared_ptr<XMLStorage> storage;
    xmlNodePtr dropped = nullptr;
};

// Takes the dropped child out of the tree once it is no longer its parent's last child, or at once when `now`:
// the tree builder appends text to the last child it made when that is text, so a last child that left could
// give an older text node in its place.
void removeDropped(ParseState& state, bool now) {
    xmlNodePtr node = state.dropped;
    if (!node || (!now && node->parent && node->parent->last == node))
        return;
    state.dropped = nullptr;
    detail::removeNode(node, state.storage);
}

void parserError(void* context, xmlErrorPtr error) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* state = static_cast<ParseState*>(parser->_private);
    if (!state->tooDeep)
        state->log.add(error);
}

// The text being parsed, handed to the parser a part at a time: one buffer, or a list of parts read in turn (each
// dropped once read when `consume`).
struct ParseInput {
    const char* bytes;
    size_t left;
    std::vector<Data>* parts = nullptr;
    size_t nextPart = 0;
    bool consume = false;
};

int readParseInput(void* context, char* buffer, int length) {
    auto* input = static_cast<ParseInput*>(context);
    while (input->left == 0 && input->parts && input->nextPart < input->parts->size()) {
        if (input->consume && input->nextPart > 0)
            (*input->parts)[input->nextPart - 1] = Data();
        const Data& part = (*input->parts)[input->nextPart++];
        input->bytes = reinterpret_cast<const char*>(part.bytes());
        input->left = part.length();
    }
    const size_t count = std::min(input->left, static_cast<size_t>(std::max(length, 0)));
    // An empty text has no bytes at all: memcpy from a null pointer is undefined even for no bytes.
    if (count == 0)
        return 0;
    std::memcpy(buffer, input->bytes, count);
    input->bytes += count;
    input->left -= count;
    return static_cast<int>(count);
}

// The tree builder's start of an element, after a check of the depth (the open ancestors).
void checkedStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI,
                         int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                         const xmlChar** attributes) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* state = static_cast<ParseState*>(parser->_private);
    if (static_cast<size_t>(std::max(parser->nodeNr, 0)) >= XMLDocumentMaximumDepth) {
        state->tooDeep = true;
        xmlStopParser(parser);
        return;
    }
    xmlSAX2StartElementNs(context, localName, prefix, URI, namespaceCount, namespaces, attributeCount, defaultedCount,
                          attributes);
    if (state->dropped)
        removeDropped(*state, false);
}

// The tree builder's end of an element; an element as near the root as asked is then handed over.
void handingEndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* URI) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* state = static_cast<ParseState*>(parser->_private);
    xmlNodePtr node = parser->node;
    xmlSAX2EndElementNs(context, localName, prefix, URI);
    xmlDocPtr doc = parser->myDoc;
    if (!node || !doc || node->type != XML_ELEMENT_NODE || !node->parent)
        return;
    if (node->parent == reinterpret_cast<xmlNodePtr>(doc)) {
        // The root is closed: no text can follow the child dropped last.
        removeDropped(*state, true);
        return;
    }
    // Nothing more comes into an element that is closed: a child dropped last leaves it now.
    if (state->dropped && state->dropped->parent == node)
        removeDropped(*state, true);
    if (doc->intSubset || doc->extSubset)
        return;
    size_t depth = 0;
    for (xmlNodePtr above = node->parent; above && above != reinterpret_cast<xmlNodePtr>(doc); above = above->parent)
        if (above->type != XML_ELEMENT_NODE || ++depth > state->depth)
            return;
    if (!state->storage)
        state->storage = std::make_shared<XMLStorage>(doc);
    if ((*state->childRead)(XMLElement(refFor(node, state->storage)))) {
        removeDropped(*state, true);
        state->dropped = node;
    }
}

// While a schema is read and applied, external resources come only from the schema's folder. The entity
// loader is process-wide, so validations take turns.
std::mutex schemaMutex;
std::filesystem::path schemaFolder;

xmlParserInputPtr schemaFolderLoader(const char* URL, const char* ID, xmlParserCtxtPtr context) {
    std::string location = URL ? URL : "";
    if (location.starts_with("file://"))
        location.erase(0, 7);
    std::error_code ignored;
    const bool inside = location.find("://") == std::string::npos && !location.empty() &&
                        std::filesystem::weakly_canonical(location, ignored).parent_path() == schemaFolder;
    // Refused: libxml2 reports the resource that failed to load.
    if (!inside)
        return nullptr;
    return xmlNoNetExternalEntityLoader(location.c_str(), ID, context);
}

class SchemaFolderScope {
public:
    explicit SchemaFolderScope(const std::string& schemaPath) : m_lock(schemaMutex) {
        std::error_code ignored;
        schemaFolder = std::filesystem::weakly_canonical(schemaPath, ignored).parent_path();
        m_previous = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(schemaFolderLoader);
    }
    ~SchemaFolderScope() { xmlSetExternalEntityLoader(m_previous); }
    SchemaFolderScope(const SchemaFolderScope&) = delete;
    SchemaFolderScope& operator=(const SchemaFolderScope&) = delete;

private:
    std::lock_guard<std::mutex> m_lock;
    xmlExternalEntityLoader m_previous;
};

} // namespace

XMLDocument::XMLDocument(const XMLElement& rootElement) {
    auto storage = XMLStorage::make();
    m_ref = refFor(reinterpret_cast<xmlNodePtr>(storage->doc()), storage);
    setRootElement(rootElement);
}

XMLDocument XMLDocument::parse(const char* bytes, size_t length, const std::string& url, unsigned options,
                               Error* error, const ChildRead* childRead, size_t depth) {
    ParseInput input{bytes, length};
    return parse(&input, length, url, options, error, childRead, depth);
}

XMLDocument XMLDocument::parse(void* inputContext, size_t length, const std::string& url, unsigned options,
                               Error* error, const ChildRead* childRead, size_t depth) {
    ParseInput& input = *static_cast<ParseInput*>(inputContext);
    detail::initializeXML();
    if (length > INT_MAX) {
        setError(error, Error(detail::XMLErrorDomain, 1, "The XML text is too large."));
        return {};
    }
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!parser) {
        setError(error, Error(detail::XMLErrorDomain, 1, "The XML parser cannot be created."));
        return {};
    }
    ParseState state;
    auto& log = state.log;
    parser->_private = &state;
    parser->sax->serror = parserError;
    parser->sax->startElementNs = checkedStartElement;
    int flags = parseOptions | ((options & XMLDocumentTidyXML) ? XML_PARSE_RECOVER : 0);
    // Read through a callback, not from memory: libxml2 copies a memory input whole into a buffer it grows by
    // doubling (twice the text at worst, beside the text and the tree), while read input is buffered a part at
    // a time.
    xmlDocPtr doc = nullptr;
    if (!childRead) {
        doc = xmlCtxtReadIO(parser.get(), readParseInput, nullptr, &input, url.empty() ? nullptr : url.c_str(),
                            nullptr, flags);
    } else {
        // Parsed here rather than by xmlCtxtReadIO, which frees a document that is not well-formed itself: the
        // document belongs to the storage of the handles given to the callback once there is one.
        state.childRead = childRead;
        state.depth = std::max<size_t>(depth, 1);
        parser->sax->endElementNs = handingEndElement;
        // Short texts (attribute values most of all) are kept inside their node instead of a block of their own:
        // a large text read this way is mostly elements with a few short attributes.
        flags |= XML_PARSE_COMPACT;
        xmlParserInputBufferPtr buffer =
            xmlParserInputBufferCreateIO(readParseInput, nullptr, &input, XML_CHAR_ENCODING_NONE);
        xmlParserInputPtr stream = buffer ? xmlNewIOInputStream(parser.get(), buffer, XML_CHAR_ENCODING_NONE) : nullptr;
        if (!stream) {
            if (buffer)
                xmlFreeParserInputBuffer(buffer);
            setError(error, Error(detail::XMLErrorDomain, 1, "The XML parser cannot be created."));
            return {};
        }
        inputPush(parser.get(), stream);
        xmlCtxtUseOptions(parser.get(), flags);
        xmlParseDocument(parser.get());
        doc = parser->myDoc;
        parser->myDoc = nullptr;
        removeDropped(state, true);
        if (!parser->wellFormed && !(flags & XML_PARSE_RECOVER)) {
            if (!state.storage)
                xmlFreeDoc(doc);
            doc = nullptr;
        }
    }
    // The storage made while parsing owns the document and frees it when dropped.
    std::shared_ptr<XMLStorage> storage = std::move(state.storage);
    auto freeDoc = [&storage, &doc] {
        if (storage)
            storage.reset();
        else
            xmlFreeDoc(doc);
        doc = nullptr;
    };
    bool wellFormed = parser->wellFormed;
    if (state.tooDeep) {
        freeDoc();
        setError(error, Error(detail::XMLErrorDomain, XMLDocumentTooDeepError, "The XML text cannot be read.",
                              format("Elements are nested more than %zu levels deep.", XMLDocumentMaximumDepth)));
        return {};
    }
    if (!doc) {
        setError(error, log.makeError("The XML text cannot be read."));
        return {};
    }
    if (!wellFormed) {
        // Repairs that leave no element at all give no document.
        if (!(options & XMLDocumentTidyXML) || !xmlDocGetRootElement(doc)) {
            freeDoc();
            setError(error, log.makeError("The XML text cannot be read."));
            return {};
        }
        setError(error, log.makeError("The XML text was repaired."));
    }
    if (!storage) {
        detail::clearPrivate(reinterpret_cast<xmlNodePtr>(doc));
        storage = std::make_shared<XMLStorage>(doc);
    }
    return XMLDocument(refFor(reinterpret_cast<xmlNodePtr>(doc), storage));
}

XMLDocument XMLDocument::withData(const Data& data, unsigned options, Error* error) {
    return parse(reinterpret_cast<const char*>(data.bytes()), data.length(), {}, options, error);
}

XMLDocument XMLDocument::withData(const Data& data, unsigned options, Error* error, const ChildRead& childRead,
                              size_t depth) {
    return parse(reinterpret_cast<const char*>(data.bytes()), data.length(), {}, options, error, &childRead, depth);
}

XMLDocument XMLDocument::withParts(std::vector<Data>& parts, bool consume, unsigned options, Error* error,
                                   const ChildRead& childRead) {
    size_t length = 0;
    for (const auto& part : parts)
        length += part.length();
    ParseInput input{nullptr, 0, &parts, 0, consume};
    XMLDocument document = parse(&input, length, {}, options, error, childRead ? &childRead : nullptr);
    if (consume)
        parts.clear();
    return document;
}

XMLDocument XMLDocument::withXMLString(const std::string& xml, unsigned options, Error* error) {
    return parse(xml.data(), xml.size(), {}, options, error);
}

XMLDocument XMLDocument::withContentsOfFile(const std::string& path, unsigned options, Error* error) {
    Data data;
    if (!Data::readFile(path, data, false, error))
        return {};
    return parse(reinterpret_cast<const char*>(data.bytes()), data.length(), path, options, error);
}

XMLElement XMLDocument::rootElement() const {
    if (!m_ref)
        return {};
    xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(m_ref->node));
    return root ? XMLElement(refFor(root, m_ref->storage)) : XMLElement();
}

void XMLDocument::setRootElement(const XMLElement& root) {
    PLATFORM_PARAMETER_ASSERT(m_ref && root);
    xmlNodePtr node = root.xmlNode();
    const auto& rootStorage = root.m_ref->storage;
    if (rootStorage->loose != node)
        assertionFailure("Cannot add a child that has a parent; detach or copy first");
    xmlNodePtr docNode = m_ref->node;
    if (xmlNodePtr old = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(docNode))) {
        xmlNodePtr next = old->next;
        detail::removeNode(old, m_ref->storage);
        detail::linkChild(docNode, m_ref->storage, node, rootStorage, next);
        return;
    }
    detail::linkChild(docNode, m_ref->storage, node, rootStorage, nullptr);
}

std::string XMLDocument::version() const {
    return m_ref ? detail::toString(reinterpret_cast<xmlDocPtr>(m_ref->node)->version) : std::string();
}

void XMLDocument::setVersion(const std::string& version) {
    if (!m_ref)
        return;
    auto doc = reinterpret_cast<xmlDocPtr>(m_ref->node);
    xmlFree(const_cast<xmlChar*>(doc->version));
    doc->version = xmlStrdup(xmlText(version));
}

Data XMLDocument::XMLData(unsigned options) const {
    return Data(XMLString(options));
}

bool XMLDocument::isSoleHandle() const {
    // Every handle into the tree holds the storage through its node's record.
    return m_ref && m_ref.use_count() == 1 && m_ref->storage.use_count() == 1;
}

bool XMLDocument::usesEntities() const {
    PLATFORM_PARAMETER_ASSERT(m_ref);
    auto* doc = reinterpret_cast<xmlDocPtr>(m_ref->node);
    if (doc->intSubset && doc->intSubset->entities && xmlHashSize(static_cast<xmlHashTablePtr>(doc->intSubset->entities)) > 0)
        return true;
    // The parser makes a reference node only for an entity a document type declares or may declare (an external
    // subset): without one the tree holds none, and a large tree is not walked.
    if (!doc->intSubset && !doc->extSubset)
        return false;
    // An iterative walk: trees may be nested far deeper than the stack allows recursion.
    for (xmlNodePtr node = doc->children; node;) {
        if (node->type == XML_ENTITY_REF_NODE)
            return true;
        if (node->type == XML_ELEMENT_NODE)
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
                for (xmlNodePtr value = attribute->children; value; value = value->next)
                    if (value->type == XML_ENTITY_REF_NODE)
                        return true;
        if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        while (node && !node->next)
            node = node->parent && node->parent != reinterpret_cast<xmlNodePtr>(doc) ? node->parent : nullptr;
        if (node)
            node = node->next;
    }
    return false;
}

bool XMLDocument::validate(const std::string& schemaPath, Error* error) const {
    PLATFORM_PARAMETER_ASSERT(m_ref);
    if (usesEntities()) {
        setError(error, Error(detail::XMLErrorDomain, 1, "The XML document is not valid.",
                              "It uses XML entities, which are not read."));
        return false;
    }
    auto* doc = reinterpret_cast<xmlDocPtr>(m_ref->node);
    return validateWith(schemaPath, error,
                        [doc](xmlSchemaValidCtxtPtr validator) { return xmlSchemaValidateDoc(validator, doc) == 0; });
}

bool XMLDocument::validateData(const Data& data, const std::string& schemaPath, Error* error) {
    std::vector<Data> parts{data};
    return validateParts(parts, schemaPath, error);
}

bool XMLDocument::validateParts(const std::vector<Data>& parts, const std::string& schemaPath, Error* error) {
    size_t length = 0;
    for (const auto& part : parts)
        length += part.length();
    if (length > INT_MAX) {
        setError(error, Error(detail::XMLErrorDomain, 1, "The XML text is too large."));
        return false;
    }
    return validateWith(schemaPath, error, [&parts](xmlSchemaValidCtxtPtr validator) {
        // Read through a callback, as parse reads (a buffer over the text itself misreads it). The validator's
        // parser takes the buffer and frees it.
        ParseInput text{nullptr, 0, const_cast<std::vector<Data>*>(&parts), 0, false};
        xmlParserInputBufferPtr input =
            xmlParserInputBufferCreateIO(readParseInput, nullptr, &text, XML_CHAR_ENCODING_NONE);
        return input && xmlSchemaValidateStream(validator, input, XML_CHAR_ENCODING_NONE, nullptr, nullptr) == 0;
    });
}

bool XMLDocument::validateWith(const std::string& schemaPath, Error* error,
                               const std::function<bool(xmlSchemaValidCtxtPtr)>& run) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(schemaPath, ignored)) {
        setError(error, Error(detail::XMLErrorDomain, 1, "The schema cannot be read.", "No such file."));
        return false;
    }
    detail::initializeXML();
    SchemaFolderScope scope(schemaPath);
    detail::XMLErrorLog log;
    // A compiled schema is kept for the life of the process (while its file stays the same): compiling it
    // costs far more than most validations. It is only read while validating, under the schema lock.
    struct CompiledSchema {
        std::filesystem::file_time_type modified;
        uintmax_t size = 0;
        xmlSchemaPtr schema = nullptr;
    };
    // Never destroyed, so the schemas stay reachable to the end of the process instead of leaking from a freed map.
    static auto& compiled = *new std::map<std::string, CompiledSchema>;
    const auto modified = std::filesystem::last_write_time(schemaPath, ignored);
    const auto size = std::filesystem::file_size(schemaPath, ignored);
    auto cached = compiled.find(schemaPath);
    if (cached == compiled.end() || cached->second.modified != modified || cached->second.size != size) {
        std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parser(
            xmlSchemaNewParserCtxt(schemaPath.c_str()), xmlSchemaFreeParserCtxt);
        if (!parser) {
            setError(error, Error(detail::XMLErrorDomain, 1, "The schema cannot be read."));
            return false;
        }
        xmlSchemaSetParserStructuredErrors(parser.get(), detail::XMLErrorLog::structured, &log);
        xmlSchemaPtr schema = xmlSchemaParse(parser.get());
        if (!schema) {
            setError(error, log.makeError("The schema cannot be read."));
            return false;
        }
        if (cached != compiled.end())
            xmlSchemaFree(cached->second.schema);
        cached = compiled.insert_or_assign(schemaPath, CompiledSchema{modified, size, schema}).first;
    }
    xmlSchemaPtr schema = cached->second.schema;
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validator(
        xmlSchemaNewValidCtxt(schema), xmlSchemaFreeValidCtxt);
    if (!validator) {
        setError(error, Error(detail::XMLErrorDomain, 1, "The schema cannot be read."));
        return false;
    }
    xmlSchemaSetValidStructuredErrors(validator.get(), detail::XMLErrorLog::structured, &log);
    if (!run(validator.get())) {
        setError(error, log.makeError("The XML document is not valid."));
        return false;
    }
    return true;
}

} // namespace platform
