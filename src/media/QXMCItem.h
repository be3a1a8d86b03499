#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QXMCPackage;
class QXMCStorage;

// One node of the media catalog: a section, smart folder, connected folder, link, picture or media file. Items
// hold no children: the storage owns every item and finds children by their parent's id. Attributes may be read
// from the worker threads while the main thread writes them, so they sit behind a lock of their own.
class QXMCItem : public std::enable_shared_from_this<QXMCItem> {
public:
    using Dictionary = platform::PropertyValue::Dictionary;
    static constexpr int64_t NoOrder = 2147483647;

    // An item of a storage entry ("Parent", "Type", "UserItem", "Attributes"); null for an unknown type.
    static std::shared_ptr<QXMCItem> itemWithIdPlistBundle(const std::string& identifier, const Dictionary& plist,
                                                           std::shared_ptr<QXMCPackage> bundle);
    QXMCItem(std::string identifier, Dictionary attributes, std::optional<std::string> parentId,
             std::shared_ptr<QXMCPackage> bundle);
    virtual ~QXMCItem() = default;
    QXMCItem(const QXMCItem&) = delete;
    QXMCItem& operator=(const QXMCItem&) = delete;

    const std::string& uniqueId() const { return m_uid; }
    std::optional<std::string> parentId() const;
    void setParentId(std::optional<std::string> parentId);
    std::shared_ptr<QXMCItem> parent() const;
    const std::shared_ptr<QXMCPackage>& bundle() const { return m_bundle; }

    virtual std::optional<platform::PropertyValue> attribute(const std::string& key) const;
    virtual Dictionary attributes() const;
    virtual void setAttributeValue(const std::string& key, const platform::PropertyValue& value);
    virtual void setAttributes(const Dictionary& attributes);

    std::string name() const;
    void setName(const std::string& name) { setAttributeValue("Name", name); }
    int64_t order() const;
    void setOrder(int64_t order) { setAttributeValue("Order", order); }
    virtual std::optional<std::string> filePath() const;
    void setFilePath(const std::string& path) { setAttributeValue("FileName", path); }
    std::string stringAttribute(const std::string& key) const;
    bool isUserItem() const { return m_userItem; }
    void setUserItem(bool user) { m_userItem = user; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Order numbers, then names (plain byte comparison): <0, 0, >0.
    int compare(const QXMCItem& other) const;
    bool descendantOf(const QXMCItem& item) const;
    virtual bool isExternalItem() const { return !m_bundle; }

    virtual bool isFolder() const { return false; }
    virtual bool isLink() const { return false; }
    virtual bool isImage() const { return false; }
    virtual bool isSystemFolder() const { return false; }
    virtual bool isSmartFolder() const { return false; }

    virtual std::optional<platform::Image> icon() const { return std::nullopt; }
    virtual std::optional<platform::Image> altIcon() const { return icon(); }
    virtual std::optional<platform::Image> image() const { return std::nullopt; }
    virtual std::optional<platform::Image> previewWithSize(platform::Size) const { return std::nullopt; }
    virtual std::optional<platform::Image> thumbnailImage() const { return std::nullopt; }
    virtual bool isThumbnailLoaded() const { return false; }

    // Resolves "FileName" or "Thumbnail" against the bundle (inside it only) or takes it as an absolute path.
    std::optional<std::string> resolvedPath(const std::string& key) const;

protected:
    QXMCStorage& storage() const { return *m_storage; }
    // The raw attribute of this item, without a link's redirection.
    std::optional<platform::PropertyValue> ownAttribute(const std::string& key) const;
    void setOwnAttribute(const std::string& key, const platform::PropertyValue& value);
    void replaceOwnAttributes(const Dictionary& attributes);
    Dictionary ownAttributes() const;

private:
    std::string m_uid;
    std::optional<std::string> m_parentId;
    std::shared_ptr<QXMCPackage> m_bundle;
    Dictionary m_attributes;
    bool m_userItem = false;
    bool m_readOnly = false;
    QXMCStorage* m_storage;
    mutable std::mutex m_mutex;
};
