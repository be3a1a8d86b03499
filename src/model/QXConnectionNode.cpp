/*
 * Resolves a connection's target, keeps it at hand and follows it when the connection is opened.
 * The target reference is the lasting value; m_targetNode is only a weak shortcut to the node it
 * resolves to, filled by targetNode() and dropped when the reference changes, the node is detached
 * or the connection leaves its document. With a related link, execute() looks up the same
 * reference in the other document after opening it. Related links set, read or copied here are
 * marked as references.
 */
#include "model/QXConnectionNode.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceHost.h"
#include "model/QXStyleNode.h"
#include "utilities/HSBroadcaster.h"

QXConnectionNode::QXConnectionNode() {
    setStoredType(QXReferenceConnection);
}

// The style attributes are handed over explicitly, and the copied link is marked again so that the
// copy too refers to the other document instead of packing it.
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

// The mark is set after the path, so it holds whatever setting the path does to the link.
void QXConnectionNode::setFilePath(const std::string& path) {
    if (!relatedLink())
        return;
    relatedLink()->setFilePath(path);
    relatedLink()->setPackAsReference(true);
}

// Only a found node is remembered. A miss is looked up again at the next call, so a target that
// joins the document later is still found.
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

// The remembered node is dropped before anyone is told, so an observer that asks for targetNode()
// during the announcement gets the new target. The owner is then told of "connection.targetRef";
// other keys stop at the connection's own observers.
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

// A detached node can live on, for instance in the list an undo step holds, so the weak pointer
// alone would keep answering it.
void QXConnectionNode::notifiedOfNodeDetach(QXNode* node) {
    if (node && node == m_targetNode.lock().get())
        releaseTarget();
}

void QXConnectionNode::attachToDocumentNode(QXDocumentNode* document) {
    QXReferenceNode::attachToDocumentNode(document);
    restoreStyleAttributes();
}

// Styles are saved while the document can still be reached, and attaching restores them after the
// base class has attached. The early return keeps a second detach from saving again without a
// document.
void QXConnectionNode::detachFromDocumentNode() {
    if (!documentNode())
        return;
    saveStyleAttributes();
    releaseTarget();
    QXReferenceNode::detachFromDocumentNode();
}

namespace {

// Expands the branch's ancestors, not the branch itself.
void expandAncestors(const std::shared_ptr<QXNode>& node) {
    // A null node or one that is not a branch gives no ancestors, so nothing is expanded.
    auto* branch = dynamic_cast<QXBranchNode*>(node.get());
    for (QXBranchNode* ancestor = branch ? branch->parentBranch() : nullptr; ancestor;
         ancestor = ancestor->parentBranch())
        if (auto style = ancestor->style())
            style->setBranchCollapsed(false);
}

} // namespace

QXReferenceOpener::Result QXConnectionNode::execute() {
    using Result = QXReferenceOpener::Result;
    // With a link the order matters: the path must exist, access must be granted, and only then is
    // the document opened. A refusal gives Declined; a missing path or a document that does not
    // open gives Nothing.
    if (auto link = relatedLink()) {
        auto value = link->targetValue();
        auto* path = std::get_if<std::string>(&value);
        if (!path || path->empty())
            return Result::Nothing;
        auto& host = QXReferenceNode::host();
        if (!host.grantAccessToReference(link))
            return Result::Declined;
        QXDocumentNode* document = host.openDocumentAtPath(*path);
        if (!document)
            return Result::Nothing;
        auto target = targetValueWithDocumentNode(document);
        std::shared_ptr<QXNode> node;
        if (auto* found = std::get_if<std::shared_ptr<QXNode>>(&target))
            node = *found;
        // The target is not in the opened document, yet opening it was still a success, so only
        // the selection is skipped.
        if (std::holds_alternative<std::monostate>(target))
            return Result::Opened;
        expandAncestors(node);
        host.selectNodeInDocument(document, node);
        return Result::Opened;
    }
    auto value = targetValue();
    auto* node = std::get_if<std::shared_ptr<QXNode>>(&value);
    // Only branches are expanded to and selected here; other targets are left to the base class.
    if (!node || !dynamic_cast<QXBranchNode*>(node->get()))
        return QXReferenceNode::execute();
    expandAncestors(*node);
    host().selectNode(*node);
    return Result::Opened;
}
