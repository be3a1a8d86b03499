#include "model/QXPictureNode.h"

#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "utilities/HSBroadcaster.h"

#include <algorithm>
#include <cmath>

namespace {

platform::XMLElement lastElementForName(const platform::XMLElement& element, const std::string& name) {
    auto elements = element.elementsForName(name);
    return elements.empty() ? platform::XMLElement() : elements.back();
}

} // namespace

QXPictureNode::QXPictureNode() {
    setStoredType(QXReferencePicture);
}

QXPictureNode::QXPictureNode(const QXPictureNode& other) : QXReferenceNode(other) {
    if (other.m_connection)
        m_connection = std::static_pointer_cast<QXConnectionNode>(other.m_connection->copy());
    setStyleAttributes(styleAttributesOf(other));
}

std::shared_ptr<QXNode> QXPictureNode::copy() const {
    auto node = std::make_shared<QXPictureNode>(*this);
    node->adoptCopiedChildren();
    return node;
}

void QXPictureNode::adoptCopiedChildren() {
    QXReferenceNode::adoptCopiedChildren();
    if (m_connection)
        m_connection->setParentNode(this);
}

bool QXPictureNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXReferenceNode::readFromXMLElement(parent, element, error))
        return false;
    setStoredType(QXReferencePicture);
    if (auto connection = lastElementForName(element, "connection"))
        m_connection = QXConnectionNode::withParentXMLElement(this, connection, error);
    return true;
}

platform::XMLElement QXPictureNode::XMLElement() const {
    auto element = referenceElement("picture");
    if (m_connection && isFloating())
        element.addChild(m_connection->XMLElement());
    return element;
}

bool QXPictureNode::isFloating() const {
    QXNode* parent = parentNode();
    return parent && parent->isDocument();
}

void QXPictureNode::setConnection(const std::shared_ptr<QXConnectionNode>& connection) {
    if (connection == m_connection)
        return;
    registerUndo("_pictureConnection", this,
                 [old = m_connection](QXPictureNode& picture) { picture.setConnection(old); });
    if (auto old = std::exchange(m_connection, connection))
        old->setParentNode(nullptr);
    if (connection)
        connection->setParentNode(this);
    notifyPropertyChange("connection");
}

std::shared_ptr<QXConnectionNode> QXPictureNode::addConnection() {
    if (!m_connection)
        setConnection(std::make_shared<QXConnectionNode>());
    return m_connection;
}

void QXPictureNode::detachChildNode(QXNode* child) {
    if (m_connection && m_connection.get() == child)
        m_connection.reset();
    else
        QXReferenceNode::detachChildNode(child);
}

QXNode* QXPictureNode::floatingTargetNode() {
    return m_connection ? m_connection->targetNode().get() : nullptr;
}

void QXPictureNode::setFloatingTargetNode(QXNode* node) {
    if (node && !m_connection)
        addConnection();
    if (m_connection)
        m_connection->setTargetNode(node);
}

std::optional<platform::Image> QXPictureNode::image() {
    return imageFromTarget(m_image);
}

platform::Size QXPictureNode::adjustSize(platform::Size size) {
    const double width = std::clamp(size.width, minSize().width, maxSize().width);
    const double height = std::clamp(size.height, minSize().height, maxSize().height);
    auto picture = image();
    if (!picture || !m_image)
        return {width, height};
    const double w = m_image->size().width;
    const double h = m_image->size().height;
    const float scale = (static_cast<float>(width / w) + static_cast<float>(height / h)) / 2.0f;
    double resultWidth = std::ceil(w * scale);
    double resultHeight = std::ceil(h * scale);
    if (resultHeight < minSize().height) {
        resultHeight = minSize().height;
        resultWidth = std::ceil(minSize().height * w / h);
    }
    if (resultWidth < minSize().width) {
        resultWidth = minSize().width;
        resultHeight = std::ceil(minSize().width * h / w);
    }
    return {resultWidth, resultHeight};
}

void QXPictureNode::addPictureDataWithPictureName(const platform::Data& data, const std::string& name) {
    storePictureData(data, name, QXSavedResourceDataKey);
}

void QXPictureNode::notifyPropertyChange(const std::string& key) {
    if (key == "targetRef")
        m_image.reset();
    QXReferenceNode::notifyPropertyChange(key);
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfPictureNodeDidChangeProperty, this, key);
}

void QXPictureNode::attachToDocumentNode(QXDocumentNode* document) {
    QXReferenceNode::attachToDocumentNode(document);
    if (m_connection)
        m_connection->attachToDocumentNode(document);
    restoreStyleAttributes();
}

void QXPictureNode::detachFromDocumentNode() {
    if (!documentNode())
        return;
    saveStyleAttributes();
    if (m_connection)
        m_connection->detachFromDocumentNode();
    QXReferenceNode::detachFromDocumentNode();
}
