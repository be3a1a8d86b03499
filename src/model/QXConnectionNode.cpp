#include "model/QXConnectionNode.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "utilities/HSBroadcaster.h"

QXConnectionNode::QXConnectionNode() {
    setStoredType(QXReferenceConnection);
}

QXConnectionNode::QXConnectionNode(const QXConnectionNode& other) : QXReferenceNode(other) {
    setStyleAttributes(styleAttributesOf(other));
    if (relatedLink())
        relatedLink()->setPackAsReference(true);
}

std::shared_ptr<QXNode> QXConnectionNode::copy() const {
    auto node = std::make_shared<QXConnectionNode>(*this);
    node->adoptCopiedChildren();
    return node;
}

bool QXConnectionNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXReferenceNode::readFromXMLElement(parent, element, error))
        return false;
    setStoredType(QXReferenceConnection);
    if (relatedLink())
        relatedLink()->setPackAsReference(true);
    return true;
}

void QXConnectionNode::setRelatedLink(const std::shared_ptr<QXReferenceNode>& link) {
    if (link)
        link->setPackAsReference(true);
    QXReferenceNode::setRelatedLink(link);
}

void QXConnectionNode::setFilePath(const std::string& path) {
    if (!relatedLink())
        return;
    relatedLink()->setFilePath(path);
    relatedLink()->setPackAsReference(true);
}

std::shared_ptr<QXNode> QXConnectionNode::targetNode() {
    if (auto held = m_targetNode.lock())
        return held;
    if (relatedLink())
        return nullptr;
    auto value = targetValue();
    auto* node = std::get_if<std::shared_ptr<QXNode>>(&value);
    if (!node || !*node)
        return nullptr;
    // The connection hears every detach as a document-wide observer (see QXReferenceNode::attachToDocumentNode).
    m_targetNode = *node;
    return *node;
}

void QXConnectionNode::setTargetNode(const QXNode* node) {
    if (!node) {
        setTargetRef({});
        return;
    }
    setTargetRef(*targetRefWithLocationReference(QXTargetBranch, node->uniqueId()));
}

void QXConnectionNode::releaseTarget() {
    m_targetNode.reset();
}

void QXConnectionNode::notifyPropertyChange(const std::string& key) {
    if (key == "targetRef")
        releaseTarget();
    QXReferenceNode::notifyPropertyChange(key);
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfConnectionNodeDidChangeProperty, this, key);
    if (key != "targetRef")
        return;
    QXNode* parent = parentNode();
    if (auto* picture = dynamic_cast<QXPictureNode*>(parent))
        picture->notifyPropertyChange("connection." + key);
    else if (auto* comment = dynamic_cast<QXCommentNode*>(parent))
        comment->notifyPropertyChange("connection." + key);
    else if (auto* branch = dynamic_cast<QXBranchNode*>(parent))
        branch->notifyPropertyChange("connection." + key);
}

void QXConnectionNode::notifiedOfNodeDetach(QXNode* node) {
    if (node && node == m_targetNode.lock().get())
        releaseTarget();
}

void QXConnectionNode::attachToDocumentNode(QXDocumentNode* document) {
    QXReferenceNode::attachToDocumentNode(document);
    restoreStyleAttributes();
}

void QXConnectionNode::detachFromDocumentNode() {
    if (!documentNode())
        return;
    saveStyleAttributes();
    releaseTarget();
    QXReferenceNode::detachFromDocumentNode();
}
