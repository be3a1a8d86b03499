/*
 * Turns storage labels into live objects and keeps them findable by id. A label is mapped to a
 * class name through the optional dictionary, the class name to a factory in a process-wide table
 * guarded by one mutex, and the new object is then initialized with this manager. Registrations
 * sit in a vector in order, while an index maps each id to its position there, so whatever moves
 * vector entries must renumber the index too. The mutex covers the class table only, not a
 * manager's own registrations.
 */
#include "winimport/QXPersistentObjectManager.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/UUID.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex& classesLock() {
    static std::mutex lock;
    return lock;
}

// Built on first use, so classes can be registered from static initializers in other translation
// units. Callers hold classesLock() while they touch the table. The base class is entered at once
// because classNameForStorageLabel falls back to it.
std::map<std::string, QXPersistentObjectManager::ClassFactory>& classes() {
    static std::map<std::string, QXPersistentObjectManager::ClassFactory> table = [] {
        std::map<std::string, QXPersistentObjectManager::ClassFactory> initial;
        initial["QXPersistentObject"] = [] { return std::make_shared<QXPersistentObject>(); };
        return initial;
    }();
    return table;
}

} // namespace

QXPersistentObjectManager::QXPersistentObjectManager(std::optional<FactoryDictionary> factory, bool ownsObjects)
    : m_factory(std::move(factory)), m_ownsObjects(ownsObjects) {
    m_objects.reserve(128);
}

QXPersistentObjectManager::~QXPersistentObjectManager() {
    // Children first let go of what they own; then the registry releases every object it owns.
    for (const auto& object : m_owned)
        object->removeAllChildren();
}

void QXPersistentObjectManager::registerClass(const std::string& className, ClassFactory factory) {
    std::lock_guard guard(classesLock());
    classes()[className] = std::move(factory);
}

bool QXPersistentObjectManager::isClassRegistered(const std::string& className) {
    std::lock_guard guard(classesLock());
    return classes().contains(className);
}

std::string QXPersistentObjectManager::createObjectId() {
    return "{" + platform::UUID().string() + "}";
}

std::shared_ptr<QXPersistentObject>
QXPersistentObjectManager::createObjectWithStorageLabel(const std::string& label,
                                                        const std::optional<std::string>& objectId) {
    auto object = createObjectWithType(classNameForStorageLabel(label), objectId);
    if (object)
        object->setOriginalStorageLabel(label);
    return object;
}

std::shared_ptr<QXPersistentObject>
QXPersistentObjectManager::createObjectWithType(const std::string& className,
                                                const std::optional<std::string>& objectId) {
    // The factory is copied under the lock but run after its release: the mutex is not recursive,
    // so a factory that itself registers or creates a class would otherwise deadlock.
    ClassFactory factory;
    {
        std::lock_guard guard(classesLock());
        auto found = classes().find(className);
        if (found != classes().end())
            factory = found->second;
    }
    if (!factory)
        platform::assertionFailure("");
    // The result is used without a null check, so a registered factory must return an object.
    auto object = factory();
    object->initializeWithPOM(this, objectId);
    return object;
}

std::string QXPersistentObjectManager::classNameForStorageLabel(const std::string& label) const {
    if (!m_factory)
        return label;
    auto found = m_factory->find(label);
    return found != m_factory->end() ? found->second : "QXPersistentObject";
}

std::optional<std::string> QXPersistentObjectManager::storageLabelForClassName(const std::string& className) const {
    if (!m_factory)
        return className;
    std::optional<std::string> label;
    for (const auto& [key, value] : *m_factory)
        if (value == className)
            label = key;
    return label;
}

bool QXPersistentObjectManager::addObject(const std::shared_ptr<QXPersistentObject>& object) {
    if (!object)
        return false;
    // Sweeping must come before the lookup, since it renumbers the positions held in the index.
    if (!m_ownsObjects && m_objects.size() >= m_sweepAt)
        sweep();
    if (auto found = m_index.find(object->objectId()); found != m_index.end()) {
        // The id of a released object is free again.
        if (!m_objects[found->second].expired())
            return false;
        // The new object takes over the old position in the order. Only a manager that does not
        // own its objects gets here, as m_owned keeps the others from expiring, so m_owned needs
        // no update.
        m_objects[found->second] = object;
        return true;
    }
    m_index.emplace(object->objectId(), m_objects.size());
    m_objects.push_back(object);
    if (m_ownsObjects)
        m_owned.push_back(object);
    return true;
}

void QXPersistentObjectManager::sweep() {
    std::vector<std::weak_ptr<QXPersistentObject>> live;
    m_index.clear();
    for (auto& registered : m_objects)
        if (auto object = registered.lock()) {
            m_index.emplace(object->objectId(), live.size());
            live.push_back(std::move(registered));
        }
    m_objects = std::move(live);
    // Doubling keeps sweeps rare as the graph grows: 300 survivors put the next sweep at 600
    // registrations, 10 survivors at 256.
    m_sweepAt = std::max<size_t>(256, 2 * m_objects.size());
}

bool QXPersistentObjectManager::removeObject(const QXPersistentObject& object) {
    auto found = m_index.find(object.objectId());
    if (found == m_index.end())
        return false;
    const size_t position = found->second;
    m_index.erase(found);
    // Holds the object until the function returns, because m_owned may have the last reference to
    // it and the caller passed only a plain reference.
    auto removed = m_owned.empty() ? nullptr : std::move(m_owned[position]);
    m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(position));
    if (!m_owned.empty())
        m_owned.erase(m_owned.begin() + static_cast<std::ptrdiff_t>(position));
    // Closes the gap in the index: after removing position 1 of 0, 1, 2, the id at 2 must point to
    // 1. This makes removal linear in the number of registrations.
    for (auto& [id, index] : m_index)
        if (index > position)
            --index;
    return true;
}

std::shared_ptr<QXPersistentObject> QXPersistentObjectManager::getObjectById(const std::string& objectId) const {
    auto found = m_index.find(objectId);
    return found != m_index.end() ? m_objects[found->second].lock() : nullptr;
}

std::vector<std::shared_ptr<QXPersistentObject>> QXPersistentObjectManager::getAllObjects() const {
    std::vector<std::shared_ptr<QXPersistentObject>> objects;
    // Released objects are skipped, so the result can be shorter than size().
    for (const auto& registered : m_objects)
        if (auto object = registered.lock())
            objects.push_back(std::move(object));
    return objects;
}

bool QXPersistentObjectManager::dirtyObject(QXPersistentObject& /*object*/) {
    return true;
}
