#pragma once

#include "model/QXReferenceNode.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>

// A custom icon item of a document: branches list it by its identifier among their icon names. Copies keep the
// identifier, and the image bytes travel with the item between documents.
class QXIconNode : public QXReferenceNode {
public:
    QXIconNode();
    QXIconNode(const QXIconNode& other);
    std::shared_ptr<QXNode> copy() const override;

    static std::shared_ptr<QXIconNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                            platform::Error* error = nullptr) {
        return readNode<QXIconNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override { return writtenElement(); }
    void writeXMLElement(platform::XMLWriter& writer, const std::string& name = {}) const override {
        writeReferenceElement(writer, name.empty() ? "iconitem" : name);
    }

    bool isPicture() const override { return true; }
    // No undo, no announcement.
    void setUniqueId(const std::string& identifier);

    std::optional<platform::Image> image();
    void addPictureDataWithPictureName(const platform::Data& data, const std::string& name);

    void notifyPropertyChange(const std::string& key) override;
    // Attached: the image bytes under "QXIconImageData"; detached: the saved data.
    QXSavedData dependedResources() const override;
    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;

private:
    std::optional<platform::Image> m_image;
};
