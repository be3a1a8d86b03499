#pragma once

#include "model/QXNode.h"
#include "platform/foundation/Data.h"
#include "platform/xml/XMLDocument.h"

#include <memory>
#include <string>
#include <vector>

class QXFilterNode;

// A document's named filters, kept in "document.filters.xml": the sub-filters of one root group.
class QXFilterSetNode : public QXNode {
public:
    QXFilterSetNode() = default;
    QXFilterSetNode(const QXFilterSetNode& other);
    ~QXFilterSetNode() override;
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<QXFilterSetNode>(*this); }

    // A set without a parent from the part's bytes; null for empty or unreadable data.
    static std::shared_ptr<QXFilterSetNode> filterSetFromData(const platform::Data& data,
                                                              platform::Error* error = nullptr);
    // The document's set read from its part: an empty set when there is no part, null when it cannot be read.
    static std::shared_ptr<QXFilterSetNode> withDocument(QXDocumentNode& document);

    static std::shared_ptr<QXFilterSetNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                                 platform::Error* error = nullptr) {
        return readNode<QXFilterSetNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override;
    platform::XMLDocument XMLDocument() const;

    const std::shared_ptr<QXFilterNode>& rootFilter() const { return m_filter; }
    std::vector<std::shared_ptr<QXFilterNode>> filters() const;
    // Makes the root group when there is none.
    void addFilter(const std::shared_ptr<QXFilterNode>& filter);
    void removeFilter(const std::shared_ptr<QXFilterNode>& filter);

    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;

    void notifyPropertyChange(const std::string& key);
    // Only "filters" travels on.
    void notifyPropertyChangeOfSubfilter(const std::string& key, QXFilterNode* subfilter);

private:
    void makeRootFilter();

    std::shared_ptr<QXFilterNode> m_filter;
};
