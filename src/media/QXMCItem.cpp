/*
 * Builds catalog nodes from stored entries and gives access to their id, parent and attributes.
 * Reads such as name() and order() go through the virtual attribute(), so a subclass can redirect
 * them, while the own-attribute methods touch this item's dictionary alone, under its lock. Writes
 * through setAttributeValue() are also reported to the storage, which in turn resolves the parent
 * ids that parent() and descendantOf() follow.
 */
#include "media/QXMCItem.h"

#include "media/QXMCFolder.h"
#include "media/QXMCImage.h"
#include "media/QXMCLink.h"
#include "media/QXMCMedia.h"
#include "media/QXMCPackage.h"
#include "media/QXMCSmartFolder.h"
#include "media/QXMCStorage.h"
#include "media/QXMCSystemFolder.h"
#include "platform/foundation/Exception.h"

using platform::PropertyValue;

std::shared_ptr<QXMCItem> QXMCItem::itemWithIdPlistBundle(const std::string& identifier, const Dictionary& plist,
                                                          std::shared_ptr<QXMCPackage> bundle) {
    // The constructor gives an item without an id a new one; a stored entry must bring its own, so
    // an empty id throws here.
    if (identifier.empty())
        throw platform::InternalInconsistencyException("The required parameter is nil");
    // A value that is not a string counts as absent, so a malformed entry yields a missing parent
    // or type rather than an error.
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = plist.find(key);
        if (it == plist.end() || !it->second.isString())
            return std::nullopt;
        return it->second.stringValue();
    };
    Dictionary attributes;
    if (auto it = plist.find("Attributes"); it != plist.end() && it->second.isDictionary())
        attributes = it->second.dictionaryValue();
    auto parent = text("Parent");
    const std::string type = text("Type").value_or("");
    std::shared_ptr<QXMCItem> item;
    if (type == "Section")
        item = std::make_shared<QXMCFolder>(identifier, attributes, parent, bundle);
    else if (type == "SmartSection")
        item = std::make_shared<QXMCSmartFolder>(identifier, attributes, parent, bundle);
    else if (type == "SystemFolder")
        item = std::make_shared<QXMCSystemFolder>(identifier, attributes, parent, bundle);
    else if (type == "Link")
        item = std::make_shared<QXMCLink>(identifier, attributes, parent, bundle);
    else if (type == "Image")
        item = std::make_shared<QXMCImage>(identifier, attributes, parent, bundle);
    else if (type == "Media")
        item = std::make_shared<QXMCMedia>(identifier, attributes, parent, bundle);
    if (!item)
        return nullptr;
    // Without a numeric flag the item keeps its default, false.
    if (auto it = plist.find("UserItem"); it != plist.end() && it->second.isNumber())
        item->setUserItem(it->second.boolValue());
    return item;
}

QXMCItem::QXMCItem(std::string identifier, Dictionary attributes, std::optional<std::string> parentId,
                   std::shared_ptr<QXMCPackage> bundle)
    : m_uid(identifier.empty() ? QXMCStorage::uniqueId() : std::move(identifier)), m_parentId(std::move(parentId)),
      m_bundle(std::move(bundle)), m_attributes(std::move(attributes)), m_storage(&QXMCStorage::sharedInstance()) {}

std::optional<std::string> QXMCItem::parentId() const {
    std::lock_guard lock(m_mutex);
    // Returned by value, because a reference would outlive the lock.
    return m_parentId;
}

void QXMCItem::setParentId(std::optional<std::string> parentId) {
    std::lock_guard lock(m_mutex);
    m_parentId = std::move(parentId);
}

std::shared_ptr<QXMCItem> QXMCItem::parent() const {
    auto identifier = parentId();
    return identifier ? storage().itemForId(*identifier) : nullptr;
}

std::optional<PropertyValue> QXMCItem::ownAttribute(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    auto it = m_attributes.find(key);
    if (it == m_attributes.end())
        return std::nullopt;
    return it->second;
}

void QXMCItem::setOwnAttribute(const std::string& key, const PropertyValue& value) {
    std::lock_guard lock(m_mutex);
    m_attributes[key] = value;
}

void QXMCItem::replaceOwnAttributes(const Dictionary& attributes) {
    std::lock_guard lock(m_mutex);
    m_attributes = attributes;
}

QXMCItem::Dictionary QXMCItem::ownAttributes() const {
    std::lock_guard lock(m_mutex);
    return m_attributes;
}

std::optional<PropertyValue> QXMCItem::attribute(const std::string& key) const {
    return ownAttribute(key);
}

QXMCItem::Dictionary QXMCItem::attributes() const {
    return ownAttributes();
}

void QXMCItem::setAttributeValue(const std::string& key, const PropertyValue& value) {
    setOwnAttribute(key, value);
    // The lock was released when setOwnAttribute returned, so the storage can read the item during
    // the notification without a deadlock on the non-recursive mutex.
    storage().notifiedOfItemPropertyChangeValue(*this, key, value);
}

void QXMCItem::setAttributes(const Dictionary& attributes) {
    // Merges: keys that are not in the argument keep their values, and each written key brings its
    // own notification.
    for (const auto& [key, value] : attributes)
        setAttributeValue(key, value);
}

std::string QXMCItem::stringAttribute(const std::string& key) const {
    auto value = attribute(key);
    return value && value->isString() ? value->stringValue() : std::string();
}

std::string QXMCItem::name() const {
    return stringAttribute("Name");
}

int64_t QXMCItem::order() const {
    auto value = attribute("Order");
    // An item without a numeric order gets NoOrder and so sorts behind those with a smaller
    // number.
    return value && value->isNumber() ? value->integerValue() : NoOrder;
}

std::optional<std::string> QXMCItem::resolvedPath(const std::string& key) const {
    std::string relative = stringAttribute(key);
    if (relative.empty())
        return std::nullopt;
    // The bundle is this item's own, which is why a link asks its target for filePath() instead of
    // resolving the target's file name here.
    if (!bundle())
        return relative;
    return bundle()->pathForResource(relative);
}

std::optional<std::string> QXMCItem::filePath() const {
    return resolvedPath("FileName");
}

int QXMCItem::compare(const QXMCItem& other) const {
    const int64_t mine = order(), theirs = other.order();
    // Order decides first: 2 against 5 gives -1 whatever the names are; names count only between
    // equal orders.
    if (mine != theirs)
        return mine < theirs ? -1 : 1;
    return name().compare(other.name());
}

bool QXMCItem::descendantOf(const QXMCItem& item) const {
    auto current = parentId();
    // The walk ends at an item without a parent or at a parent id the storage cannot find; the
    // guard ends it after 10000 steps if the parents form a loop.
    for (int guard = 0; current && guard < 10000; ++guard) {
        if (*current == item.uniqueId())
            return true;
        auto parentItem = storage().itemForId(*current);
        current = parentItem ? parentItem->parentId() : std::nullopt;
    }
    return false;
}
