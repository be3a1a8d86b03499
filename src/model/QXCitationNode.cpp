#include "model/QXCitationNode.h"

#include "model/QXBibliographySourceNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QuennixErrors.h"

bool QXCitationNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (element.name() != "citation") {
        platform::setError(error, errorWithFailureReason(platform::format(
                                      "QXCitationNode cannot be created from XML element with name %s",
                                      element.name().c_str())));
        return false;
    }
    setStoredId(element.attributeValue("Id").value_or(std::string()));
    auto nodes = element.nodesForXPath("properties.list/p");
    if (!nodes) {
        platform::setError(error, errorWithFailureReason("QXCitationNode hasn't properties"));
        return false;
    }
    for (const auto& node : *nodes) {
        platform::XMLElement p = node.asElement();
        if (!p)
            continue;
        const std::string name = p.attributeValue("n").value_or(std::string());
        const std::string value = p.attributeValue("v").value_or(std::string());
        if (value.empty() || !name.starts_with("citation."))
            continue;
        const std::string property = name.substr(9);
        if (property == "source")
            m_source = value;
        else if (property == "owner")
            m_owner = value;
        else if (property == "pages")
            m_pages = value;
    }
    setParentNode(parent);
    return true;
}

platform::XMLElement QXCitationNode::XMLElement() const {
    if (m_source.empty())
        return {};
    platform::XMLElement element("citation");
    platform::XMLElement list("properties.list");
    auto add = [&list](const char* name, const std::string& value, const char* type) {
        platform::XMLElement p("p");
        p.setAttribute("n", name);
        p.setAttribute("v", value);
        if (type)
            p.setAttribute("t", type);
        list.addChild(p);
    };
    add("citation.source", m_source, nullptr);
    if (!m_owner.empty())
        add("citation.owner", m_owner, "ref");
    if (m_pages)
        add("citation.pages", *m_pages, nullptr);
    element.addChild(list);
    return element;
}

void QXCitationNode::setSource(const std::string& source) {
    if (source == m_source)
        return;
    registerUndo(platform::localizedString("source"), this,
                 [old = m_source](QXCitationNode& node) { node.setSource(old); });
    m_source = source;
    notifyPropertyChange("source");
}

void QXCitationNode::setOwner(const std::string& owner) {
    if (owner == m_owner)
        return;
    registerUndo(platform::localizedString("owner"), this,
                 [old = m_owner](QXCitationNode& node) { node.setOwner(old); });
    m_owner = owner;
    notifyPropertyChange("owner");
}

void QXCitationNode::setPages(const std::optional<std::string>& pages) {
    if (pages == m_pages)
        return;
    registerUndo(platform::localizedString("pages"), this,
                 [old = m_pages](QXCitationNode& node) { node.setPages(old); });
    m_pages = pages;
    notifyPropertyChange("pages");
}

std::string QXCitationNode::citationString() const {
    std::string description;
    if (auto* document = documentNode(); document && !m_source.empty())
        if (auto source = document->bibliographySourceForId(m_source))
            description = source->shortSourceDescription();
    return "(" + description + (m_pages ? ", " + *m_pages : std::string()) + ")";
}

void QXCitationNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfCitationNodeDidChangeProperty, this, key);
}
