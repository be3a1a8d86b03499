#pragma once

#include "platform/foundation/Data.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QXBasePersistentStorage;
class QXPersistentObject;
class QXPersistentObjectManager;

// Keeps the storages read for the objects of one object manager, by object id, so that loaders can look
// them up again; optionally gives loaded objects new ids. The storage-form operations are abstract
// ("Not implemented!").
class QXBasePersistentStorageManager {
public:
    explicit QXBasePersistentStorageManager(QXPersistentObjectManager* pom) : m_pom(pom) {}
    QXBasePersistentStorageManager(const QXBasePersistentStorageManager&) = delete;
    QXBasePersistentStorageManager& operator=(const QXBasePersistentStorageManager&) = delete;
    virtual ~QXBasePersistentStorageManager() = default;

    QXPersistentObjectManager* pom() const { return m_pom; }

    virtual bool loadFromData(const platform::Data& data, bool remapOIds, std::string* failure = nullptr);
    // Makes an object for every kept storage whose id is unknown, then loads every known object.
    virtual bool restore();
    virtual std::optional<platform::Data> saveToData();
    virtual std::shared_ptr<QXBasePersistentStorage> getStorageForId(const std::string& objectId) const;
    virtual std::shared_ptr<QXBasePersistentStorage> createStorageForPersistentObject(QXPersistentObject& object);
    // The objects whose storages carry the label.
    virtual std::vector<std::shared_ptr<QXPersistentObject>> getObjectsByType(const std::string& label) const;

    std::shared_ptr<QXPersistentObject> getObjectById(const std::string& objectId) const;
    bool removeStorageObjectForId(const std::string& objectId);
    std::vector<std::string> getContainedObjects() const;
    std::shared_ptr<QXPersistentObject> getContainedObjectByID(const std::string& objectId) const;
    virtual bool cleanUp();
    bool remapIds() const { return m_remapIds; }
    // The id unchanged when nothing was remapped; else the new id, or kID_NULL_OBJECT for an unknown one.
    std::string getRemappedId(const std::string& objectId) const;
    void setDeleteStorageIfNotCreated(bool flag) { m_deleteStorage = flag; }
    void addStorage(const std::shared_ptr<QXBasePersistentStorage>& storage, const std::string& objectId);
    std::optional<std::string> getObjectIdFromStorage(const QXBasePersistentStorage& storage) const;
    std::shared_ptr<QXPersistentObject> getObjectFromStorage(const QXBasePersistentStorage& storage) const;

    // Loads the object from the storage unless that object is being loaded already (a reference cycle), or
    // loads are nested too deep for outside data; answers the loader's result, yes when skipped.
    bool loadObjectFromStorage(QXPersistentObject& object, QXBasePersistentStorage& storage);
    static constexpr size_t MaximumLoadDepth = 64;

protected:
    // Storages in the order they were read.
    std::vector<std::pair<std::string, std::shared_ptr<QXBasePersistentStorage>>> m_storageMap;
    std::unordered_map<std::string, size_t> m_storageIndex;
    bool m_remapIds = false;
    std::map<std::string, std::string> m_remapList;
    bool m_deleteStorage = true;

    size_t storageIndexForId(const std::string& objectId) const;

private:
    QXPersistentObjectManager* m_pom;
    std::set<const QXPersistentObject*> m_loading;
};
