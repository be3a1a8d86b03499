#pragma once

#include "platform/xml/XMLElement.h"

#include <memory>
#include <optional>
#include <string>

class QXBasePersistentStorage;
class QXPersistentObjectManager;

// The id that names no object.
inline constexpr const char kID_NULL_OBJECT[] = "{00000000-0000-0000-0000-000000000000}";

// A model object that is stored and restored without knowing the storage's form. It has a text id fixed at
// creation, belongs to the manager that made it (a non-owning link; an owning manager holds its objects),
// may have an owner (held weakly) and remembers the storage label it was created from.
//
// Objects are made only by a manager (createObjectWithStorageLabel, createObjectWithType), which constructs
// the class through the class registry and then initializes it.
class QXPersistentObject : public std::enable_shared_from_this<QXPersistentObject> {
public:
    QXPersistentObject() = default;
    QXPersistentObject(const QXPersistentObject&) = delete;
    QXPersistentObject& operator=(const QXPersistentObject&) = delete;
    virtual ~QXPersistentObject() = default;

    // Stores the manager, chooses the id (a null or empty id, or kID_NULL_OBJECT, takes the class's own
    // createObjectId, else the manager's) and registers the object. A taken id leaves the earlier object
    // registered; this one is still usable by its creator.
    void initializeWithPOM(QXPersistentObjectManager* pom, const std::optional<std::string>& objectId);

    QXPersistentObjectManager* pom() const { return m_pom; }
    const std::string& objectId() const { return m_objectId; }
    bool isDirty() const { return m_dirty; }
    // Yes on a clean object asks the manager (dirtyObject) and keeps its answer; no clears the flag.
    void setDirty(bool dirty);
    std::shared_ptr<QXPersistentObject> owner() const { return m_owner.lock(); }
    // A different owner marks the object dirty.
    void setOwner(const std::shared_ptr<QXPersistentObject>& owner);
    const std::optional<std::string>& originalStorageLabel() const { return m_originalStorageLabel; }
    void setOriginalStorageLabel(const std::string& label) { m_originalStorageLabel = label; }

    // A new object of the same class in the same manager with a fresh id, no owner, dirty. Subclasses call
    // it and copy their own fields.
    virtual std::shared_ptr<QXPersistentObject> copy() const;
    // A new object of the label with a fresh id, owned by this object (and registered).
    std::shared_ptr<QXPersistentObject> createDefWithType(const std::string& storageLabel);

    virtual void removeAllChildren() {}
    virtual bool removeChild(QXPersistentObject* /*child*/) { return false; }

    // The class's own id for new objects; none in the base class.
    virtual std::optional<std::string> createObjectId() const { return std::nullopt; }
    // The registered class name of the object.
    virtual const char* className() const { return "QXPersistentObject"; }

    // XML storage: "OId" and "Owner". Subclasses write and read their fields and call these.
    virtual bool saveToXMLElement(platform::XMLElement& element, bool recursive);
    // Reads "Owner"; an id that names no registered object is an invalid parameter ("owner != nil").
    virtual bool loadFromXMLElement(const platform::XMLElement& element);
    // A new object made from the element's name (storage label) and "OId", loaded from the element.
    static std::shared_ptr<QXPersistentObject> persistentObjectWithXMLElement(const platform::XMLElement& element,
                                                                              QXPersistentObjectManager* pom);

    // Binary (typed property) storage. Saving is refused ("Not implemented!") unless a class offers it.
    virtual bool saveToStorage(QXBasePersistentStorage& storage);
    virtual bool saveToStorageRecursive(QXBasePersistentStorage& storage, bool recursive);
    // Reads the object reference "Owner" and answers yes.
    virtual bool loadFromStorage(QXBasePersistentStorage& storage);

    // A typed view of a shared object, null when it is of another class.
    template <class T> static std::shared_ptr<T> cast(const std::shared_ptr<QXPersistentObject>& object) {
        return std::dynamic_pointer_cast<T>(object);
    }

private:
    QXPersistentObjectManager* m_pom = nullptr;
    std::string m_objectId;
    bool m_dirty = false;
    std::weak_ptr<QXPersistentObject> m_owner;
    std::optional<std::string> m_originalStorageLabel;
};

// Declares the class name a persistent class registers under.
#define QX_PERSISTENT_CLASS(Name)                                                                                      \
    const char* className() const override {                                                                           \
        return #Name;                                                                                                  \
    }
