/*
 * Holds an exported object as a pointer plus its id: getObject resolves the id through the manager
 * and keeps what it finds, while a failed lookup is tried again next time.
 */
#include "htmlexport/QXExportObjectStruct.h"

#include "winimport/QXPersistentObjectManager.h"

std::shared_ptr<QXPersistentObject> QXExportObjectStruct::getObject() {
    if (!m_object && pom() && !m_objectGuid.empty())
        m_object = pom()->getObjectById(m_objectGuid);
    return m_object;
}

void QXExportObjectStruct::setObject(const std::shared_ptr<QXPersistentObject>& object) {
    m_object = object;
    m_objectGuid = object ? object->objectId() : std::string();
}

std::string QXExportObjectStruct::getName() {
    auto object = getObject();
    return object ? object->className() : std::string();
}
