#pragma once

#include "model/QXReferenceNode.h"

#include <memory>

// A relationship from a branch, a floating picture or a floating comment to another node, written as the target
// "branch:" + identifier. With a related link it leads into another document (never packed into this one).
class QXConnectionNode : public QXReferenceNode {
public:
    QXConnectionNode();
    QXConnectionNode(const QXConnectionNode& other);
    std::shared_ptr<QXNode> copy() const override;

    static std::shared_ptr<QXConnectionNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                                  platform::Error* error = nullptr) {
        return readNode<QXConnectionNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override { return writtenElement(); }
    void writeXMLElement(platform::XMLWriter& writer, const std::string& name = {}) const override {
        writeReferenceElement(writer, name.empty() ? "connection" : name);
    }

    bool isConnection() const override { return true; }

    // The link is marked pack-as-reference.
    void setRelatedLink(const std::shared_ptr<QXReferenceNode>& link) override;
    // The related link's file; nothing without a related link.
    void setFilePath(const std::string& path) override;

    // The target node in this document, held weakly and observed once resolved; null with a related link.
    std::shared_ptr<QXNode> targetNode();
    void setTargetNode(const QXNode* node);

    // Follows the connection: a branch of this document is shown with its ancestors expanded and selected; a
    // target in another document opens that document first.
    QXReferenceOpener::Result execute() override;

    void notifyPropertyChange(const std::string& key) override;
    void notifiedOfNodeDetach(QXNode* node) override;
    bool observesDocument() const override { return true; }
    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;

private:
    void releaseTarget();

    std::weak_ptr<QXNode> m_targetNode;
};
