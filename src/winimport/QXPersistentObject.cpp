#include "winimport/QXPersistentObject.h"

#include "winimport/QXBasePersistentStorage.h"
#include "winimport/QXPersistentObjectManager.h"

#include "platform/foundation/Exception.h"

void QXPersistentObject::initializeWithPOM(QXPersistentObjectManager* pom, const std::optional<std::string>& objectId) {
    m_pom = pom;
    if (objectId && !objectId->empty() && *objectId != kID_NULL_OBJECT) {
        m_objectId = *objectId;
    } else {
        auto own = createObjectId();
        m_objectId =
            own && !own->empty() && *own != kID_NULL_OBJECT ? *own : QXPersistentObjectManager::createObjectId();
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
    m_dirty = m_pom ? m_pom->dirtyObject(*this) : true;
}

void QXPersistentObject::setOwner(const std::shared_ptr<QXPersistentObject>& owner) {
    if (owner == m_owner.lock())
        return;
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

bool QXPersistentObject::saveToStorage(QXBasePersistentStorage& storage) {
    return saveToStorageRecursive(storage, false);
}

bool QXPersistentObject::saveToStorageRecursive(QXBasePersistentStorage& /*storage*/, bool /*recursive*/) {
    platform::assertionFailure("Not implemented!");
}

bool QXPersistentObject::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto owner = storage.loadObjectRefWithPropertyName("Owner"))
        setOwner(owner);
    return true;
}
