/*
 * Implements identity, dirty state, ownership and XML loading for stored objects. The manager is
 * involved throughout: it registers the object, decides on dirtying, creates copies and owned
 * objects, and resolves owner ids. Without a manager, copying and creating return null.
 */
#include "winimport/QXPersistentObject.h"

#include "winimport/QXPersistentObjectManager.h"

#include "platform/foundation/Exception.h"

void QXPersistentObject::initializeWithPOM(QXPersistentObjectManager* pom, const std::optional<std::string>& objectId) {
    m_pom = pom;
    if (objectId && !objectId->empty() && *objectId != kID_NULL_OBJECT) {
        m_objectId = *objectId;
    } else {
        auto own = createObjectId();
        // The class's own id passes the same test as the given one, so an empty or null id falls
        // through to the manager's generator.
        m_objectId = own && !own->empty() && *own != kID_NULL_OBJECT ? *own : QXPersistentObjectManager::createObjectId();
    }
    if (m_pom)
        m_pom->addObject(shared_from_this());
}

void QXPersistentObject::setDirty(bool dirty) {
    if (!dirty) {
        m_dirty = false;
        return;
    }
    if (m_dirty)
        return;
    // When the manager answers no, the object stays clean and the next call asks again.
    m_dirty = m_pom ? m_pom->dirtyObject(*this) : true;
}

void QXPersistentObject::setOwner(const std::shared_ptr<QXPersistentObject>& owner) {
    if (owner == m_owner.lock())
        return;
    // Dirtying comes before the assignment, so the manager still sees the old owner during
    // dirtyObject.
    setDirty(true);
    m_owner = owner;
}

std::shared_ptr<QXPersistentObject> QXPersistentObject::copy() const {
    if (!m_pom)
        return nullptr;
    auto object = m_pom->createObjectWithType(className(), std::nullopt);
    if (object) {
        if (m_originalStorageLabel)
            object->setOriginalStorageLabel(*m_originalStorageLabel);
        object->setDirty(true);
    }
    return object;
}

std::shared_ptr<QXPersistentObject> QXPersistentObject::createDefWithType(const std::string& storageLabel) {
    if (!m_pom)
        return nullptr;
    auto object = m_pom->createObjectWithStorageLabel(storageLabel, std::nullopt);
    if (object)
        object->setOwner(shared_from_this());
    return object;
}

bool QXPersistentObject::saveToXMLElement(platform::XMLElement& element, bool) {
    element.setAttribute("OId", m_objectId);
    if (auto owner = m_owner.lock())
        element.setAttribute("Owner", owner->objectId());
    return true;
}

bool QXPersistentObject::loadFromXMLElement(const platform::XMLElement& element) {
    auto ownerId = element.attributeValue("Owner");
    if (!ownerId)
        return true;
    auto owner = m_pom ? m_pom->getObjectById(*ownerId) : nullptr;
    PLATFORM_PARAMETER_ASSERT(owner != nullptr);
    setOwner(owner);
    return true;
}

std::shared_ptr<QXPersistentObject>
QXPersistentObject::persistentObjectWithXMLElement(const platform::XMLElement& element, QXPersistentObjectManager* pom) {
    if (!element || !pom)
        return nullptr;
    const std::string objectId = element.attributeValue("OId").value_or("");
    if (!pom->beginLoading(objectId))
        return nullptr;
    // The guard exists only after beginLoading succeeded, so a refused load ends nothing, and
    // endLoading runs on every exit, exceptions included.
    struct Leave {
        QXPersistentObjectManager* pom;
        const std::string& objectId;
        ~Leave() { pom->endLoading(objectId); }
    } leave{pom, objectId};
    auto object = pom->createObjectWithStorageLabel(element.name(), element.attributeValue("OId"));
    if (object)
        object->loadFromXMLElement(element);
    return object;
}
