#include "model/QXFloatingReferenceNode.h"

#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"

QXFloatingReferenceNode::QXFloatingReferenceNode(const QXFloatingReferenceNode& other) : QXReferenceNode(other) {
    if (other.m_connection)
        m_connection = std::static_pointer_cast<QXConnectionNode>(other.m_connection->copy());
    setStyleAttributes(styleAttributesOf(other));
}

void QXFloatingReferenceNode::adoptCopiedChildren() {
    QXReferenceNode::adoptCopiedChildren();
    if (m_connection)
        m_connection->setParentNode(this);
}

void QXFloatingReferenceNode::readConnection(const platform::XMLElement& element, platform::Error* error) {
    auto connections = element.elementsForName("connection");
    if (!connections.empty())
        m_connection = QXConnectionNode::withParentXMLElement(this, connections.back(), error);
}

bool QXFloatingReferenceNode::isFloating() const {
    QXNode* parent = parentNode();
    return parent && parent->isDocument();
}

void QXFloatingReferenceNode::setConnection(const std::shared_ptr<QXConnectionNode>& connection) {
    if (connection == m_connection)
        return;
    registerUndo(connectionUndoName(), this,
                 [old = m_connection](QXFloatingReferenceNode& node) { node.setConnection(old); });
    if (auto old = std::exchange(m_connection, connection))
        old->setParentNode(nullptr);
    if (connection)
        connection->setParentNode(this);
    notifyPropertyChange("connection");
}

std::shared_ptr<QXConnectionNode> QXFloatingReferenceNode::addConnection() {
    if (!m_connection)
        setConnection(std::make_shared<QXConnectionNode>());
    return m_connection;
}

QXNode* QXFloatingReferenceNode::floatingTargetNode() {
    return m_connection ? m_connection->targetNode().get() : nullptr;
}

void QXFloatingReferenceNode::detachChildNode(QXNode* child) {
    if (m_connection && m_connection.get() == child)
        m_connection.reset();
    else
        QXReferenceNode::detachChildNode(child);
}

void QXFloatingReferenceNode::attachToDocumentNode(QXDocumentNode* document) {
    QXReferenceNode::attachToDocumentNode(document);
    if (m_connection)
        m_connection->attachToDocumentNode(document);
    restoreStyleAttributes();
}

void QXFloatingReferenceNode::detachFromDocumentNode() {
    if (!documentNode())
        return;
    saveStyleAttributes();
    if (m_connection)
        m_connection->detachFromDocumentNode();
    QXReferenceNode::detachFromDocumentNode();
}
