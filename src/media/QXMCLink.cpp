/*
 * Forwards questions and writes to the item whose id is stored under "Target", looked up in the
 * storage on each call, so no pointer to it is kept. The link's own dictionary is reached through
 * the own-attribute methods, since the virtual ones redirect. Without a target, redirected
 * attribute reads come back empty and redirected writes do nothing.
 */
#include "media/QXMCLink.h"

#include "media/QXMCStorage.h"

using platform::PropertyValue;

namespace {

bool isOwnKey(const std::string& key) {
    return key == "Target" || key == "Order";
}

} // namespace

std::shared_ptr<QXMCItem> QXMCLink::representedItem() const {
    auto target = ownAttribute("Target");
    // A link naming itself counts as having no target; following it would call this link again
    // without end.
    if (!target || !target->isString() || target->stringValue() == uniqueId())
        return nullptr;
    return storage().itemForId(target->stringValue());
}

void QXMCLink::setRepresentedItem(const QXMCItem& item) {
    auto target = ownAttribute("Target");
    if (target && target->isString() && target->stringValue() == item.uniqueId())
        return;
    setOwnAttribute("Target", item.uniqueId());
}

std::optional<PropertyValue> QXMCLink::attribute(const std::string& key) const {
    if (isOwnKey(key))
        return ownAttribute(key);
    auto target = representedItem();
    return target ? target->attribute(key) : std::nullopt;
}

QXMCItem::Dictionary QXMCLink::attributes() const {
    auto target = representedItem();
    Dictionary merged = target ? target->attributes() : Dictionary();
    // Own entries are written last and win, so a link's "Order" replaces the target's.
    for (const auto& [key, value] : ownAttributes())
        merged[key] = value;
    return merged;
}

void QXMCLink::setAttributeValue(const std::string& key, const PropertyValue& value) {
    if (isOwnKey(key)) {
        setOwnAttribute(key, value);
        return;
    }
    if (auto target = representedItem())
        target->setAttributeValue(key, value);
}

void QXMCLink::setAttributes(const Dictionary& attributes) {
    // Replaces the link's own dictionary whole; unlike the base method it neither merges nor
    // passes anything on to the target.
    replaceOwnAttributes(attributes);
}

std::optional<std::string> QXMCLink::filePath() const {
    auto target = representedItem();
    return target ? target->filePath() : std::nullopt;
}

bool QXMCLink::isExternalItem() const {
    auto target = representedItem();
    return !target || !target->bundle();
}

bool QXMCLink::isFolder() const {
    auto target = representedItem();
    // True for a link to a folder, yet the link is no QXMCFolder: a cast to that type still fails.
    return target && target->isFolder();
}

bool QXMCLink::isImage() const {
    auto target = representedItem();
    return target && target->isImage();
}

std::optional<platform::Image> QXMCLink::image() const {
    auto target = representedItem();
    return target && target->isImage() ? target->image() : std::nullopt;
}

std::optional<platform::Image> QXMCLink::previewWithSize(platform::Size size) const {
    auto target = representedItem();
    return target ? target->previewWithSize(size) : std::nullopt;
}

std::optional<platform::Image> QXMCLink::thumbnailImage() const {
    auto target = representedItem();
    return target ? target->thumbnailImage() : std::nullopt;
}

bool QXMCLink::isThumbnailLoaded() const {
    auto target = representedItem();
    return target && target->isThumbnailLoaded();
}
