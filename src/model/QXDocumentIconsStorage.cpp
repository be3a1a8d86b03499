/*
 * Answers icon queries for one document by asking the document first and the base storage second.
 * names() lists the icons in use, which also fill the document group, while tooltips and images
 * come from the icon items looked up by name. Without a document it answers from the base storage
 * alone.
 */
#include "model/QXDocumentIconsStorage.h"

#include "model/QXDocumentNode.h"
#include "model/QXIconNode.h"

#include <algorithm>

std::vector<std::string> QXDocumentIconsStorage::names() {
    return m_document ? m_document->allIcons() : std::vector<std::string>();
}

std::string QXDocumentIconsStorage::toolTipForName(const std::string& name) {
    if (auto item = m_document ? m_document->iconItemForId(name) : nullptr)
        return item->title();
    return QXIconsStorage::toolTipForName(name);
}

bool QXDocumentIconsStorage::hasIconForName(const std::string& name) {
    auto own = names();
    return std::find(own.begin(), own.end(), name) != own.end() || QXIconsStorage::hasIconForName(name);
}

std::optional<platform::Image> QXDocumentIconsStorage::iconForName(const std::string& name) {
    // An item whose image cannot be had falls through to the library, which may know the same
    // name.
    if (auto item = m_document ? m_document->iconItemForId(name) : nullptr)
        if (auto image = item->image())
            return image;
    return QXIconsStorage::iconForName(name);
}

std::vector<std::string> QXDocumentIconsStorage::groups() {
    auto list = QXIconsStorage::groups();
    // The group is inserted only when the base list lacks it, so it never appears twice.
    if (std::find(list.begin(), list.end(), DocumentGroupName) == list.end())
        list.insert(list.begin(), DocumentGroupName);
    return list;
}

std::optional<std::vector<std::string>> QXDocumentIconsStorage::namesForGroup(const std::string& group) {
    if (group == DocumentGroupName)
        return names();
    return QXIconsStorage::namesForGroup(group);
}
