#pragma once

#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLWriter.h"

#include <vector>

namespace platform {

// Builds the XMLElement tree of what it receives. Each element is added to its parent as it opens, so
// attributes and children go straight into the tree.
class XMLTreeWriter final : public XMLWriter {
public:
    void startElement(const std::string& name) override;
    void addAttribute(const std::string& name, const std::string& value, const std::string& URI = {}) override;
    void addNamespace(const std::string& prefix, const std::string& URI) override;
    void addText(const std::string& text) override;
    void addElement(const XMLElement& element) override;
    void endElement() override;

    // The root element once it has been closed; null before.
    XMLElement element() const { return m_open.empty() ? m_root : XMLElement(); }

private:
    XMLElement& open();

    std::vector<XMLElement> m_open;
    XMLElement m_root;
};

} // namespace platform
