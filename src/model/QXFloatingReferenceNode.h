#pragma once

#include "model/QXReferenceNode.h"

#include <memory>

class QXConnectionNode;

// What pictures and comments share: they may float on the map as nodes of the document, tied to the node they
// belong to by a connection that they own.
class QXFloatingReferenceNode : public QXReferenceNode {
public:
    QXFloatingReferenceNode() = default;
    // Copies the connection and the style attributes.
    QXFloatingReferenceNode(const QXFloatingReferenceNode& other);

    // Floating: the parent is the document node.
    bool isFloating() const override;

    const std::shared_ptr<QXConnectionNode>& connection() const { return m_connection; }
    void setConnection(const std::shared_ptr<QXConnectionNode>& connection);
    std::shared_ptr<QXConnectionNode> addConnection();
    QXNode* floatingTargetNode() override;

    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void detachChildNode(QXNode* child) override;

protected:
    void adoptCopiedChildren() override;
    // Reads the last "connection" child of the element.
    void readConnection(const platform::XMLElement& element, platform::Error* error);
    // The undo action name of setConnection.
    virtual const char* connectionUndoName() const = 0;

private:
    std::shared_ptr<QXConnectionNode> m_connection;
};
