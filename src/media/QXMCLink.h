#pragma once

#include "media/QXMCItem.h"

// Stands for another item ("Target"): it reads and writes the target's attributes, except its own "Target" and
// "Order". A link whose target is gone answers as an item without name, file or picture.
class QXMCLink : public QXMCItem {
public:
    using QXMCItem::QXMCItem;

    std::shared_ptr<QXMCItem> representedItem() const;
    void setRepresentedItem(const QXMCItem& item);

    std::optional<platform::PropertyValue> attribute(const std::string& key) const override;
    Dictionary attributes() const override;
    void setAttributeValue(const std::string& key, const platform::PropertyValue& value) override;
    void setAttributes(const Dictionary& attributes) override;
    std::optional<std::string> filePath() const override;
    bool isExternalItem() const override;

    bool isLink() const override { return true; }
    bool isFolder() const override;
    bool isImage() const override;
    std::optional<platform::Image> image() const override;
    std::optional<platform::Image> previewWithSize(platform::Size size) const override;
    std::optional<platform::Image> thumbnailImage() const override;
    bool isThumbnailLoaded() const override;
};
