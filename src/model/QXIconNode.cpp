#include "model/QXIconNode.h"

#include "model/QXDocumentNode.h"
#include "utilities/HSBroadcaster.h"

QXIconNode::QXIconNode() {
    setStoredType(QXReferencePicture);
}

QXIconNode::QXIconNode(const QXIconNode& other) : QXReferenceNode(other) {
    setStoredId(other.storedId());
    setStyleAttributes(styleAttributesOf(other));
}

std::shared_ptr<QXNode> QXIconNode::copy() const {
    auto node = std::make_shared<QXIconNode>(*this);
    node->adoptCopiedChildren();
    return node;
}

bool QXIconNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXReferenceNode::readFromXMLElement(parent, element, error))
        return false;
    setStoredType(QXReferencePicture);
    return true;
}

void QXIconNode::setUniqueId(const std::string& identifier) {
    if (identifier != storedId())
        setStoredId(identifier);
}

std::optional<platform::Image> QXIconNode::image() {
    return imageFromTarget(m_image);
}

void QXIconNode::addPictureDataWithPictureName(const platform::Data& data, const std::string& name) {
    storePictureData(data, name, QXSavedIconImageDataKey);
}

void QXIconNode::notifyPropertyChange(const std::string& key) {
    if (key == "targetRef")
        m_image.reset();
    QXReferenceNode::notifyPropertyChange(key);
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfIconNodeDidChangeProperty, this, key);
}

QXSavedData QXIconNode::dependedResources() const {
    if (!documentNode())
        return QXNode::dependedResources();
    QXSavedData resources;
    if (auto bytes = targetData())
        resources[QXSavedIconImageDataKey] = *bytes;
    return resources;
}

void QXIconNode::attachToDocumentNode(QXDocumentNode* document) {
    QXReferenceNode::attachToDocumentNode(document);
    if (!document)
        return;
    restoreStyleAttributes();
    auto it = savedData().find(QXSavedIconImageDataKey);
    if (it == savedData().end())
        return;
    if (auto* bytes = std::get_if<platform::Data>(&it->second)) {
        const platform::Data data = *bytes;
        savedData().erase(QXSavedIconImageDataKey);
        addPictureDataWithPictureName(data, uniqueId());
    }
}

void QXIconNode::detachFromDocumentNode() {
    if (!documentNode())
        return;
    saveStyleAttributes();
    setSavedData(dependedResources());
    QXReferenceNode::detachFromDocumentNode();
}
