#include "winimport/QXPersistentObjectManager.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/UUID.h"

#include <algorithm>
#include <mutex>

namespace {

std::map<std::string, QXPersistentObjectManager::ClassFactory>& classRegistry() {
    static std::map<std::string, QXPersistentObjectManager::ClassFactory> registry;
    return registry;
}

std::mutex& classRegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

QXPersistentObjectManager::QXPersistentObjectManager(std::optional<FactoryDictionary> factory)
    : m_factoryDictionary(std::move(factory)) {
    registerClass("QXPersistentObject", [] { return std::make_shared<QXPersistentObject>(); });
}

void QXPersistentObjectManager::registerClass(const std::string& className, ClassFactory factory) {
    std::lock_guard lock(classRegistryMutex());
    classRegistry()[className] = std::move(factory);
}

bool QXPersistentObjectManager::isClassRegistered(const std::string& className) {
    std::lock_guard lock(classRegistryMutex());
    return classRegistry().count(className) != 0;
}

std::string QXPersistentObjectManager::createObjectId() { return "{" + platform::UUID().string() + "}"; }

std::shared_ptr<QXPersistentObject>
QXPersistentObjectManager::createObjectWithStorageLabel(const std::string& label,
                                                        const std::optional<std::string>& objectId) {
    auto object = createObjectWithType(classNameForStorageLabel(label), objectId);
    if (object)
        object->setOriginalStorageLabel(label);
    return object;
}

std::shared_ptr<QXPersistentObject>
QXPersistentObjectManager::createObjectWithType(const std::string& className, const std::optional<std::string>& objectId) {
    ClassFactory maker;
    {
        std::lock_guard lock(classRegistryMutex());
        auto found = classRegistry().find(className);
        if (found != classRegistry().end())
            maker = found->second;
    }
    if (!maker)
        platform::assertionFailure("");
    auto object = maker();
    object->initializeWithPOM(this, objectId);
    return object;
}

bool QXPersistentObjectManager::dirtyObject(QXPersistentObject&) { return true; }

std::vector<std::shared_ptr<QXPersistentObject>> QXPersistentObjectManager::getAllObjects() const {
    std::vector<std::shared_ptr<QXPersistentObject>> objects;
    for (auto entry = m_mapROT.begin(); entry != m_mapROT.end();) {
        if (auto object = entry->second.lock()) {
            objects.push_back(std::move(object));
            ++entry;
        } else {
            entry = m_mapROT.erase(entry);
        }
    }
    return objects;
}

std::shared_ptr<QXPersistentObject> QXPersistentObjectManager::getObjectById(const std::string& objectId) const {
    auto found = m_mapROT.find(objectId);
    return found == m_mapROT.end() ? nullptr : found->second.lock();
}

bool QXPersistentObjectManager::addObject(const std::shared_ptr<QXPersistentObject>& object) {
    if (!object)
        return false;
    auto& entry = m_mapROT[object->objectId()];
    if (!entry.expired())
        return false;
    entry = object;
    return true;
}

bool QXPersistentObjectManager::removeObject(const QXPersistentObject& object) {
    auto found = m_mapROT.find(object.objectId());
    if (found == m_mapROT.end() || found->second.expired())
        return false;
    m_mapROT.erase(found);
    return true;
}

std::string QXPersistentObjectManager::classNameForStorageLabel(const std::string& label) const {
    if (!m_factoryDictionary)
        return label;
    auto found = m_factoryDictionary->find(label);
    return found == m_factoryDictionary->end() ? "QXPersistentObject" : found->second;
}

std::optional<std::string> QXPersistentObjectManager::storageLabelForClassName(const std::string& className) const {
    if (!m_factoryDictionary)
        return className;
    std::optional<std::string> label;
    for (const auto& [key, value] : *m_factoryDictionary)
        if (value == className)
            label = key;
    return label;
}

const QXPersistentObjectManager::FactoryDictionary& QXPersistentObjectManager::htmlExportFactory() {
    static const FactoryDictionary factory = {{"CPageDefinitionGenerator", "QXPageDefinitionGenerator"},
                                    {"CPageDef", "QXHTMLPage"},
                                    {"CBarDef", "QXHTMLBar"},
                                    {"CFileHandle", "QXFileHandle"},
                                    {"CPageItemGroupDef", "QXHTMLPageItemGroup"},
                                    {"CButtonDef", "QXHTMLButton"},
                                    {"CLinkDef", "QXHTMLLink"},
                                    {"CContentAreaDef", "QXHTMLContentArea"},
                                    {"CTextDef", "QXHTMLText"},
                                    {"CTreeListDef", "QXHTMLTreeList"},
                                    {"CLevelListDef", "QXHTMLLevelList"}};
    return factory;
}

bool QXPersistentObjectManager::beginLoading(const std::string& objectId) {
    if (m_loading.empty())
        m_loadedObjects = 0;
    if (++m_loadedObjects > MaximumLoadedObjects)
        return false;
    if (!objectId.empty() && std::find(m_loading.begin(), m_loading.end(), objectId) != m_loading.end())
        return false;
    m_loading.push_back(objectId);
    return true;
}

void QXPersistentObjectManager::endLoading(const std::string& objectId) {
    auto found = std::find(m_loading.rbegin(), m_loading.rend(), objectId);
    if (found != m_loading.rend())
        m_loading.erase(std::next(found).base());
}
