/*
 * Keeps storages in a list in the order they were added, and beside it a table from object id to
 * position in that list; the two have to change together, or lookups would reach the wrong
 * storage. The objects themselves come from the object manager, which is asked by id. Loading an
 * object may lead back here for the objects it refers to, so the loads in progress are tracked in
 * a set that ends cycles and limits nesting.
 */
#include "winimport/QXBasePersistentStorageManager.h"

#include "winimport/QXBasePersistentStorage.h"
#include "winimport/QXPersistentObject.h"
#include "winimport/QXPersistentObjectManager.h"

#include "platform/foundation/Exception.h"

bool QXBasePersistentStorageManager::loadFromData(const platform::Data&, bool, std::string*) {
    platform::assertionFailure("Not implemented!");
}

bool QXBasePersistentStorageManager::restore() {
    platform::assertionFailure("Not implemented!");
}

std::optional<platform::Data> QXBasePersistentStorageManager::saveToData() {
    platform::assertionFailure("Not implemented!");
}

std::shared_ptr<QXBasePersistentStorage> QXBasePersistentStorageManager::getStorageForId(const std::string&) const {
    platform::assertionFailure("Not implemented!");
}

std::shared_ptr<QXBasePersistentStorage>
QXBasePersistentStorageManager::createStorageForPersistentObject(QXPersistentObject&) {
    platform::assertionFailure("Not implemented!");
}

std::vector<std::shared_ptr<QXPersistentObject>>
QXBasePersistentStorageManager::getObjectsByType(const std::string&) const {
    platform::assertionFailure("Not implemented!");
}

// The list size stands for not found, since it is one past the last valid position; callers
// compare against it.
size_t QXBasePersistentStorageManager::storageIndexForId(const std::string& objectId) const {
    auto found = m_storageIndex.find(objectId);
    return found != m_storageIndex.end() ? found->second : m_storageMap.size();
}

std::shared_ptr<QXPersistentObject> QXBasePersistentStorageManager::getObjectById(const std::string& objectId) const {
    return m_pom ? m_pom->getObjectById(objectId) : nullptr;
}

bool QXBasePersistentStorageManager::removeStorageObjectForId(const std::string& objectId) {
    const size_t index = storageIndexForId(objectId);
    if (index == m_storageMap.size())
        return false;
    m_storageMap.erase(m_storageMap.begin() + static_cast<std::ptrdiff_t>(index));
    m_storageIndex.erase(objectId);
    // Entries behind the removed one move up by one place: with A, B, C at 0, 1, 2, removing B
    // takes C from 2 to 1.
    for (auto& [id, position] : m_storageIndex)
        if (position > index)
            --position;
    return true;
}

std::vector<std::string> QXBasePersistentStorageManager::getContainedObjects() const {
    std::vector<std::string> ids;
    for (const auto& [id, storage] : m_storageMap)
        ids.push_back(id);
    return ids;
}

std::shared_ptr<QXPersistentObject>
QXBasePersistentStorageManager::getContainedObjectByID(const std::string& objectId) const {
    // An object that the object manager knows but that has no storage here counts as not
    // contained.
    return storageIndexForId(objectId) < m_storageMap.size() ? getObjectById(objectId) : nullptr;
}

bool QXBasePersistentStorageManager::cleanUp() {
    m_storageMap.clear();
    m_storageIndex.clear();
    return true;
}

std::string QXBasePersistentStorageManager::getRemappedId(const std::string& objectId) const {
    if (m_remapList.empty())
        return objectId;
    auto found = m_remapList.find(objectId);
    return found != m_remapList.end() ? found->second : kID_NULL_OBJECT;
}

void QXBasePersistentStorageManager::addStorage(const std::shared_ptr<QXBasePersistentStorage>& storage,
                                                const std::string& objectId) {
    const size_t index = storageIndexForId(objectId);
    if (index < m_storageMap.size())
        m_storageMap[index].second = storage;
    else {
        // The position is the size before the append, so this has to precede emplace_back.
        m_storageIndex.emplace(objectId, m_storageMap.size());
        m_storageMap.emplace_back(objectId, storage);
    }
}

std::optional<std::string>
QXBasePersistentStorageManager::getObjectIdFromStorage(const QXBasePersistentStorage& storage) const {
    for (const auto& [id, kept] : m_storageMap)
        if (kept.get() == &storage)
            return id;
    return std::nullopt;
}

std::shared_ptr<QXPersistentObject>
QXBasePersistentStorageManager::getObjectFromStorage(const QXBasePersistentStorage& storage) const {
    auto id = getObjectIdFromStorage(storage);
    return id ? getObjectById(*id) : nullptr;
}

bool QXBasePersistentStorageManager::loadObjectFromStorage(QXPersistentObject& object,
                                                           QXBasePersistentStorage& storage) {
    // The set holds one entry per load in progress, so its size is the nesting depth: 64 loads can
    // run inside one another, and the next is skipped with yes.
    if (m_loading.contains(&object) || m_loading.size() >= MaximumLoadDepth)
        return true;
    m_loading.insert(&object);
    bool loaded = false;
    try {
        loaded = object.loadFromStorage(storage);
    } catch (...) {
        // Without this an exception would leave the object marked as loading, and later loads of
        // it would be skipped yet answer yes.
        m_loading.erase(&object);
        throw;
    }
    m_loading.erase(&object);
    return loaded;
}
