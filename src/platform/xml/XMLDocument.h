#pragma once

#include "platform/foundation/Data.h"
#include "platform/xml/XMLNode.h"

#include <functional>
#include <string>
#include <vector>

struct _xmlSchemaValidCtxt;

namespace platform {

class XMLElement;

// Elements nest at most this deep in parsed text; deeper text is refused with XMLDocumentTooDeepError, even
// in tidy mode. Far above any real document; the layer's own walks of a tree use no recursion, but copies
// (libxml2's, recursive) of trees over about 50,000 levels deep overflow the default stack.
inline constexpr size_t XMLDocumentMaximumDepth = 200000;
inline constexpr int64_t XMLDocumentTooDeepError = 111;

// A handle to an XML document. Parsing never reads the network, never loads a DTD and never expands
// external entities: an entity reference stays a reference.
class XMLDocument : public XMLNode {
public:
    XMLDocument() = default; // null
    // A new document (version "1.0", encoding UTF-8) around a standalone root element.
    explicit XMLDocument(const XMLElement& rootElement);

    // Parse; null with the error when the text is not well-formed. With XMLDocumentTidyXML malformed
    // markup is repaired where possible: the document is answered and the error, if any, still filled.
    static XMLDocument withData(const Data& data, unsigned options = XMLNodeOptionsNone, Error* error = nullptr);
    // Parses as withData does, and hands each child element of the root element to `childRead` once its end tag
    // is read: the tree then holds the root element with its attributes and its children so far. A child for
    // which the callback answers true leaves the tree and is freed (kept whole, detached, while a handle refers
    // into it), so that a large text is never held as one tree. Nothing is handed over from a text with a
    // document type declaration (which may declare entities), nor an element a repaired text left unclosed.
    // With a `depth` above 1 the elements down to that many levels below the root are handed over too, each
    // before its parent (which is then handed over without those that left).
    using ChildRead = std::function<bool(const XMLElement& child)>;
    static XMLDocument withData(const Data& data, unsigned options, Error* error, const ChildRead& childRead,
                                size_t depth = 1);
    // The same over a text in parts; with `consume` each part is dropped once the parser has read it (and the list
    // is left empty), so that the text is not held whole either.
    static XMLDocument withParts(std::vector<Data>& parts, bool consume, unsigned options, Error* error,
                                 const ChildRead& childRead);
    static XMLDocument withXMLString(const std::string& xml, unsigned options = XMLNodeOptionsNone,
                                     Error* error = nullptr);
    static XMLDocument withContentsOfFile(const std::string& path, unsigned options = XMLNodeOptionsNone,
                                          Error* error = nullptr);

    XMLElement rootElement() const;
    // Replaces the root element with a standalone element.
    void setRootElement(const XMLElement& root);
    std::string version() const;
    void setVersion(const std::string& version);

    // XMLString as bytes.
    Data XMLData(unsigned options = XMLNodeOptionsNone) const;

    // Whether this handle is the only one to the document and no handle refers to a node of its tree: then its
    // holder alone sees the tree, and a reader of its libxml2 nodes may free what it has read.
    bool isSoleHandle() const;

    // Whether the document declares entities or its tree holds an entity reference (which parsing never expands).
    bool usesEntities() const;

    // Validates against the W3C XML Schema in the file. The schema and what it includes or imports are read
    // from the schema's own folder only, never from the network; the document's own schema hints are not
    // followed. False with the error (the first problem as its reason) when the document is not valid or the
    // schema cannot be read; a document that uses entities is refused unvalidated (the validator cannot read them).
    bool validate(const std::string& schemaPath, Error* error = nullptr) const;
    // Validates the text as validate does the document it parses to, reading it a part at a time, without a tree.
    // The text must parse as withData parses it and hold no document type declaration.
    static bool validateData(const Data& data, const std::string& schemaPath, Error* error = nullptr);
    static bool validateParts(const std::vector<Data>& parts, const std::string& schemaPath, Error* error = nullptr);

    // For the platform's own use.
    explicit XMLDocument(std::shared_ptr<detail::XMLNodeRef> ref) : XMLNode(std::move(ref)) {}

private:
    static bool validateWith(const std::string& schemaPath, Error* error,
                             const std::function<bool(_xmlSchemaValidCtxt*)>& run);
    static XMLDocument parse(void* input, size_t length, const std::string& url, unsigned options, Error* error,
                             const ChildRead* childRead, size_t depth = 1);
    static XMLDocument parse(const char* bytes, size_t length, const std::string& url, unsigned options, Error* error,
                             const ChildRead* childRead = nullptr, size_t depth = 1);
};

} // namespace platform
