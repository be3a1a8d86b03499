#pragma once

#include "winimport/QXPersistentObject.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The registry of one object graph: makes objects from storage labels through a factory dictionary (label to
// class name), hands out ids and resolves ids to objects. An owning manager (the default) keeps every
// registered object, so a graph lives exactly as long as its manager; a manager made with `ownsObjects` false
// only finds its objects while something else holds them (a graph held by its root, which may hold the
// manager). Registered objects enumerate in the order they were registered.
class QXPersistentObjectManager {
public:
    using FactoryDictionary = std::map<std::string, std::string>;
    using ClassFactory = std::function<std::shared_ptr<QXPersistentObject>()>;

    explicit QXPersistentObjectManager(std::optional<FactoryDictionary> factory = std::nullopt,
                                       bool ownsObjects = true);
    QXPersistentObjectManager(const QXPersistentObjectManager&) = delete;
    QXPersistentObjectManager& operator=(const QXPersistentObjectManager&) = delete;
    virtual ~QXPersistentObjectManager();

    // Classes are resolved by name when an object is made. Registering a name again replaces its factory.
    static void registerClass(const std::string& className, ClassFactory factory);
    static bool isClassRegistered(const std::string& className);

    // A new braced UUID id: "{" 8-4-4-4-12 upper-case hexadecimal digits "}".
    static std::string createObjectId();

    // The class for the label, a new instance of it, and the label recorded in it.
    std::shared_ptr<QXPersistentObject> createObjectWithStorageLabel(const std::string& label,
                                                                     const std::optional<std::string>& objectId);
    // A new registered instance of the class; an unknown class name is an assertion failure.
    std::shared_ptr<QXPersistentObject> createObjectWithType(const std::string& className,
                                                             const std::optional<std::string>& objectId);

    // Without a factory the label itself; with one its entry, or "QXPersistentObject" when it has none.
    std::string classNameForStorageLabel(const std::string& label) const;
    // Without a factory the class name itself; with one the last label (in label order) mapped to it, or none.
    std::optional<std::string> storageLabelForClassName(const std::string& className) const;

    // No when an object is registered under the id already.
    bool addObject(const std::shared_ptr<QXPersistentObject>& object);
    // Removes the entry of the object's id; no when there is none.
    bool removeObject(const QXPersistentObject& object);
    std::shared_ptr<QXPersistentObject> getObjectById(const std::string& objectId) const;
    std::vector<std::shared_ptr<QXPersistentObject>> getAllObjects() const;
    // Registrations, those of released objects included until the next sweep.
    size_t size() const { return m_objects.size(); }
    bool ownsObjects() const { return m_ownsObjects; }
    // The registered objects of the class or a subclass, in registration order.
    template <class T> std::vector<std::shared_ptr<T>> getObjectsByType() const {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& registered : m_objects)
            if (auto typed = std::dynamic_pointer_cast<T>(registered.lock()))
                found.push_back(std::move(typed));
        return found;
    }
    // A hook for managers that track changes; answers yes.
    virtual bool dirtyObject(QXPersistentObject& object);

    const std::optional<FactoryDictionary>& factoryDictionary() const { return m_factory; }
    // The factories of the HTML template definitions (11 labels) and of Windows-edition documents.
    static const FactoryDictionary& htmlExportFactory();
    static const FactoryDictionary& winDocumentImportFactory();

private:
    // Forgets the registrations of released objects (a manager that does not own its objects).
    void sweep();

    std::optional<FactoryDictionary> m_factory;
    bool m_ownsObjects = true;
    std::vector<std::weak_ptr<QXPersistentObject>> m_objects;
    // Parallel to m_objects in an owning manager, empty otherwise.
    std::vector<std::shared_ptr<QXPersistentObject>> m_owned;
    size_t m_sweepAt = 256;
    std::unordered_map<std::string, size_t> m_index;
};
