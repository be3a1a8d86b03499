/*
 * Keeps a folder's members in an in-memory list, in insertion order. Null items are turned away on
 * the way in, which lets the lookups dereference members unchecked. Members are compared by unique
 * id, not by pointer, and adding doesn't check for duplicates.
 */
#include "media/QXMCSmartFolder.h"

#include <algorithm>

// Returns a copy, so a caller can remove members while looping over it.
std::vector<std::shared_ptr<QXMCItem>> QXMCSmartFolder::subitems() {
    return m_subitems;
}

void QXMCSmartFolder::addSubitem(const std::shared_ptr<QXMCItem>& item) {
    if (item)
        m_subitems.push_back(item);
}

void QXMCSmartFolder::insertSubitemAtIndex(const std::shared_ptr<QXMCItem>& item, size_t index) {
    if (!item)
        return;
    // An index past the end appends: with three members, index 10 becomes 3.
    m_subitems.insert(m_subitems.begin() + std::ptrdiff_t(std::min(index, m_subitems.size())), item);
}

void QXMCSmartFolder::addSubitems(const std::vector<std::shared_ptr<QXMCItem>>& items) {
    for (const auto& item : items)
        addSubitem(item);
}

void QXMCSmartFolder::removeSubitem(const std::shared_ptr<QXMCItem>& item) {
    // Removes each member with that id, duplicates included; a null item removes nothing.
    std::erase_if(m_subitems, [&](const auto& member) { return item && member->uniqueId() == item->uniqueId(); });
}

void QXMCSmartFolder::removeAllSubitems() {
    m_subitems.clear();
}

bool QXMCSmartFolder::hasFolderInSubitems() {
    return std::any_of(m_subitems.begin(), m_subitems.end(), [](const auto& item) { return item->isFolder(); });
}

bool QXMCSmartFolder::containsItem(const QXMCItem& item) const {
    return std::any_of(m_subitems.begin(), m_subitems.end(),
                       [&](const auto& member) { return member->uniqueId() == item.uniqueId(); });
}
