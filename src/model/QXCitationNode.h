#pragma once

#include "model/QXNode.h"

#include <memory>
#include <string>

// A citation: a link from the node that cites (owner) to a bibliography source. Its element is kept as it was
// read and written back unchanged; only the links are read out of it. The bibliography subsystem brings
// editing on top of this.
class QXCitationNode : public QXNode {
public:
    QXCitationNode() = default;
    QXCitationNode(const QXCitationNode& other);
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<QXCitationNode>(*this); }

    static std::shared_ptr<QXCitationNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                                platform::Error* error = nullptr) {
        return readNode<QXCitationNode>(parent, element, error);
    }
    // A "citation" element: "Id" becomes the identifier; "citation.source" and "citation.owner" the links.
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    // A copy of the element as read.
    platform::XMLElement XMLElement() const override;

    // The cited source's identifier and the citing node's identifier.
    const std::string& source() const { return m_source; }
    const std::string& owner() const { return m_owner; }

private:
    platform::XMLElement m_element;
    std::string m_source;
    std::string m_owner;
};
