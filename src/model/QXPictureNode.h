#pragma once

#include "model/QXFloatingReferenceNode.h"
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>

// The picture of a branch, or a floating picture of the document tied to its node by a connection. The image
// comes from the target and is decoded once.
class QXPictureNode : public QXFloatingReferenceNode {
public:
    QXPictureNode();
    QXPictureNode(const QXPictureNode& other);
    std::shared_ptr<QXNode> copy() const override;

    static std::shared_ptr<QXPictureNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                               platform::Error* error = nullptr) {
        return readNode<QXPictureNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    // "picture"; a floating picture carries its connection.
    platform::XMLElement XMLElement() const override { return writtenElement(); }
    void writeXMLElement(platform::XMLWriter& writer, const std::string& name = {}) const override;

    bool isPicture() const override { return true; }
    // Makes the connection only for a node.
    void setFloatingTargetNode(QXNode* node) override;

    // The decoded image; the "notfound" image (not kept) when the target gives no image; none without a target.
    std::optional<platform::Image> image();
    static platform::Size minSize() { return {16, 16}; }
    static platform::Size maxSize() { return {1000, 1000}; }
    // The size at which to show the picture for a requested size, keeping the image's proportions.
    platform::Size adjustSize(platform::Size size);
    // Stores the bytes as the package entry (or kept bytes while detached) and points the target at it.
    void addPictureDataWithPictureName(const platform::Data& data, const std::string& name);

    void notifyPropertyChange(const std::string& key) override;

protected:
    const char* connectionUndoName() const override { return "_pictureConnection"; }

private:
    std::optional<platform::Image> m_image;
};
