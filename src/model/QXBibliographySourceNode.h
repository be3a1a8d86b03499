#pragma once

#include "model/QXNode.h"

#include <map>
#include <memory>
#include <string>

// A bibliography source (book, journal article, internet site, film). Its element is kept as it was read and
// written back unchanged; its kind and attribute values are read out of it. The bibliography subsystem brings
// editing on top of this.
class QXBibliographySourceNode : public QXNode {
public:
    QXBibliographySourceNode() = default;
    QXBibliographySourceNode(const QXBibliographySourceNode& other);
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<QXBibliographySourceNode>(*this); }

    static std::shared_ptr<QXBibliographySourceNode>
    withParentXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error = nullptr) {
        return readNode<QXBibliographySourceNode>(parent, element, error);
    }
    // A "source" element: "n" is the kind; each "source.<name>" property an attribute; "source.id" (else the
    // element's "Id") the identifier.
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    // A copy of the element as read.
    platform::XMLElement XMLElement() const override;
    bool isBibliography() const override { return true; }

    const std::string& type() const { return m_type; }
    // Attribute values by name, without the "source." prefix.
    const std::map<std::string, std::string>& allAttributes() const { return m_attributes; }

private:
    platform::XMLElement m_element;
    std::string m_type;
    std::map<std::string, std::string> m_attributes;
};
