#pragma once

#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLWriter.h"

#include <memory>
#include <vector>

struct _xmlNode;

namespace platform {

namespace detail {
class XMLStorage;
}

// Builds an XMLDocument from what it receives, node by node straight into one libxml2 tree, without handles
// for the nodes it makes and without text to parse. The tree is the one that XMLElement calls give for the
// same input (a child is in its parent's scope from its start), with adjacent texts joined as parsing joins
// them; it is written as XMLTextWriter writes the same input. Misuse (an attribute after content, closing
// with nothing open, a second root) is an internal inconsistency, as it is for XMLTextWriter.
class XMLDocumentBuilder final : public XMLWriter {
public:
    XMLDocumentBuilder();
    ~XMLDocumentBuilder() override;
    XMLDocumentBuilder(const XMLDocumentBuilder&) = delete;
    XMLDocumentBuilder& operator=(const XMLDocumentBuilder&) = delete;

    void startElement(const std::string& name) override;
    void addAttribute(const std::string& name, const std::string& value, const std::string& URI = {}) override;
    void addNamespace(const std::string& prefix, const std::string& URI) override;
    void addText(const std::string& text) override;
    void addElement(const XMLElement& element) override;
    void endElement() override;

    // The document, once its root element is closed; the builder is spent afterwards.
    XMLDocument document();

private:
    enum class State { Prolog, Root, Done, Spent };

    _xmlNode* open(const char* operation) const;
    // The open element, still before its content.
    _xmlNode* pendingTag(const char* operation) const;
    // A handle to the open element, for what is not built here directly.
    XMLElement handle(_xmlNode* element) const;

    std::shared_ptr<detail::XMLStorage> m_storage;
    std::vector<_xmlNode*> m_open;
    bool m_pending = false;
    State m_state = State::Prolog;
};

} // namespace platform
