/*
 * Turns a category's stored paths into template items by asking the owning storage each time, so a
 * category holds no items itself and follows what the storage currently knows.
 */
#include "shell/QXTemplateFolder.h"

#include "shell/QXTemplateStorage.h"

QXTemplateFolder::QXTemplateFolder(QXTemplateStorage& storage, std::string title, std::vector<std::string> paths)
    : m_storage(&storage), m_title(std::move(title)), m_paths(std::move(paths)) {}

// Only sub-categories are set here, so numberOfItems() is 0 and items() is empty; the storage
// expands folders() instead.
QXTemplateFolder::QXTemplateFolder(QXTemplateStorage& storage, std::string title,
                                   std::vector<std::shared_ptr<QXTemplateFolder>> folders)
    : m_storage(&storage), m_title(std::move(title)), m_folders(std::move(folders)) {}

std::shared_ptr<QXTemplateItem> QXTemplateFolder::itemAtIndex(size_t index) const {
    return index < m_paths.size() ? m_storage->itemAtPath(m_paths[index]) : nullptr;
}

std::vector<std::shared_ptr<QXTemplateItem>> QXTemplateFolder::items() const {
    std::vector<std::shared_ptr<QXTemplateItem>> items;
    for (const auto& path : m_paths)
        if (auto item = m_storage->itemAtPath(path))
            items.push_back(item);
    return items;
}

bool QXTemplateFolder::isDynamic() const {
    return m_storage->isDynamicFolder(*this);
}
