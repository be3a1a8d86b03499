#pragma once

#include "winimport/QXPersistentObject.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The registry of one object graph: makes objects from a storage label through its factory (label to class
// name), hands out ids and resolves them. The registry does not keep objects alive: each graph is held by
// its root (a parent holds its children), and an object that goes away leaves the registry with it. Objects
// keep a plain pointer to their manager, which must outlive them.
class QXPersistentObjectManager {
public:
    using FactoryDictionary = std::map<std::string, std::string>;
    using ClassFactory = std::function<std::shared_ptr<QXPersistentObject>()>;

    explicit QXPersistentObjectManager(std::optional<FactoryDictionary> factory = std::nullopt);
    QXPersistentObjectManager(const QXPersistentObjectManager&) = delete;
    QXPersistentObjectManager& operator=(const QXPersistentObjectManager&) = delete;
    virtual ~QXPersistentObjectManager() = default;

    // Classes are found by name: every class a factory names registers a maker once per process.
    static void registerClass(const std::string& className, ClassFactory factory);
    static bool isClassRegistered(const std::string& className);

    // A new braced upper-case UUID.
    static std::string createObjectId();

    size_t size() const { return getAllObjects().size(); }
    // The class for the label, a new instance of it, and the label recorded in it.
    std::shared_ptr<QXPersistentObject> createObjectWithStorageLabel(const std::string& label,
                                                                     const std::optional<std::string>& objectId);
    // A new registered instance of the class; an unknown class name is an assertion failure.
    std::shared_ptr<QXPersistentObject> createObjectWithType(const std::string& className,
                                                             const std::optional<std::string>& objectId);
    // A hook for managers that track changes; answers yes.
    virtual bool dirtyObject(QXPersistentObject& object);
    std::vector<std::shared_ptr<QXPersistentObject>> getAllObjects() const;
    template <typename T> std::vector<std::shared_ptr<T>> getObjectsByType() const {
        std::vector<std::shared_ptr<T>> result;
        for (auto& object : getAllObjects())
            if (auto typed = std::dynamic_pointer_cast<T>(object))
                result.push_back(std::move(typed));
        return result;
    }
    std::shared_ptr<QXPersistentObject> getObjectById(const std::string& objectId) const;

    // No when an object is registered under the id already.
    bool addObject(const std::shared_ptr<QXPersistentObject>& object);
    // Removes the entry of the object's id; no when there is none.
    bool removeObject(const QXPersistentObject& object);

    std::string classNameForStorageLabel(const std::string& label) const;
    std::optional<std::string> storageLabelForClassName(const std::string& className) const;

    const std::optional<FactoryDictionary>& factoryDictionary() const { return m_factoryDictionary; }
    static const FactoryDictionary& htmlExportFactory();

    // Guards for reading outside files: objects being loaded (a reference back to one of them is a cycle and
    // resolves to nothing) and a limit on the objects one load may make.
    bool beginLoading(const std::string& objectId);
    void endLoading(const std::string& objectId);
    static constexpr size_t MaximumLoadedObjects = 100000;

private:
    std::optional<FactoryDictionary> m_factoryDictionary;
    mutable std::map<std::string, std::weak_ptr<QXPersistentObject>> m_mapROT;
    std::vector<std::string> m_loading;
    size_t m_loadedObjects = 0;
};
