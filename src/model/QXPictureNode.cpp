#include "model/QXPictureNode.h"

#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "utilities/HSBroadcaster.h"

#include <algorithm>
#include <cmath>

QXPictureNode::QXPictureNode() {
    setStoredType(QXReferencePicture);
}

QXPictureNode::QXPictureNode(const QXPictureNode& other) = default;

std::shared_ptr<QXNode> QXPictureNode::copy() const {
    auto node = std::make_shared<QXPictureNode>(*this);
    node->adoptCopiedChildren();
    return node;
}

bool QXPictureNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXReferenceNode::readFromXMLElement(parent, element, error))
        return false;
    setStoredType(QXReferencePicture);
    readConnection(element, error);
    return true;
}

void QXPictureNode::writeXMLElement(platform::XMLWriter& writer, const std::string& name) const {
    writer.startElement(name.empty() ? "picture" : name);
    writeReferenceAttributes(writer);
    writeRelatedLink(writer);
    if (connection() && isFloating())
        connection()->writeXMLElement(writer);
    writer.endElement();
}

void QXPictureNode::setFloatingTargetNode(QXNode* node) {
    if (node && !connection())
        addConnection();
    if (connection())
        connection()->setTargetNode(node);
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
