/*
 * Implements a catalog section without a child list of its own: children are queried from the
 * storage by parent, and changes go back as order numbers, parent ids and storage calls. An icon
 * named in the attributes comes before the storage's choice.
 */
#include "media/QXMCFolder.h"

#include "media/QXMCLink.h"
#include "media/QXMCStorage.h"

#include <algorithm>

std::vector<std::shared_ptr<QXMCItem>> QXMCFolder::subitems() {
    return storage().itemsForParent(this);
}

void QXMCFolder::insertSubitemAtIndex(const std::shared_ptr<QXMCItem>& item, size_t index) {
    if (!item || item.get() == this)
        return;
    const auto oldParent = item->parentId();
    auto children = storage().itemsForParent(this);
    // Links are compared by what they stand for. A duplicate returns before anything is written,
    // so the caller can tell the refusal by the unchanged parent id.
    if (auto* link = dynamic_cast<QXMCLink*>(item.get())) {
        const std::string target = link->stringAttribute("Target");
        for (const auto& child : children)
            if (child != item && child->isLink() && dynamic_cast<QXMCLink&>(*child).stringAttribute("Target") == target)
                return;
    }
    // The item may already be a child here; taking it out makes the index count only the others.
    std::erase(children, item);
    std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    const size_t n = children.size();
    const size_t p = std::min(index, n);
    item->setOrder(int64_t(p));
    // Children from p on move up by one to leave the item's number free: at index 1 among three,
    // the others get 0, 2 and 3.
    if (index < n)
        for (size_t i = 0; i < n; ++i)
            children[i]->setOrder(int64_t(i < p ? i : i + 1));
    if (oldParent != uniqueId()) {
        item->setParentId(uniqueId());
        storage().notifiedOfItemChangeParentTo(*item, oldParent, uniqueId());
    }
}

void QXMCFolder::removeSubitem(const std::shared_ptr<QXMCItem>& item) {
    storage().removeItem(item);
}

void QXMCFolder::removeAllSubitems() {
    for (const auto& child : std::vector(storage().itemsForParent(this)))
        storage().removeItem(child);
}

bool QXMCFolder::hasFolderInSubitems() {
    return storage().hasFolderInItem(*this);
}

std::optional<platform::Image> QXMCFolder::icon() const {
    if (auto key = stringAttribute("Icon"); !key.empty())
        if (auto image = storage().iconForIconKey(key))
            return image;
    return storage().iconForItem(*this);
}

std::optional<platform::Image> QXMCFolder::altIcon() const {
    if (auto key = stringAttribute("IconAlt"); !key.empty())
        if (auto image = storage().iconForIconKey(key))
            return image;
    return storage().altIconForItem(*this);
}
