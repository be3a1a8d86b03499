/*
 * Maps an object's identity and ownership to XML attributes and rebuilds the object from them.
 * Creation goes through the manager, which takes the element's name as storage label, and the
 * virtual load then lets the created class read its own fields.
 */
#include "winimport/QXPersistentObject.h"

#include "winimport/QXPersistentObjectManager.h"

#include "utilities/QXCustomXMLAttributes.h"

#include "platform/foundation/Exception.h"

bool QXPersistentObject::saveToXMLElement(platform::XMLElement& element, bool /*recursive*/) {
    setStringValueForAttribute(element, m_objectId, "OId");
    if (auto ownerObject = owner())
        setStringValueForAttribute(element, ownerObject->objectId(), "Owner");
    return true;
}

bool QXPersistentObject::loadFromXMLElement(const platform::XMLElement& element) {
    auto ownerId = element.attributeValue("Owner");
    if (!ownerId)
        return true;
    // Owners are found by id among the manager's objects, so an owner has to exist before what it
    // owns is loaded.
    auto ownerObject = m_pom ? m_pom->getObjectById(*ownerId) : nullptr;
    if (!ownerObject)
        platform::assertionFailure("Invalid parameter not satisfying: owner != nil");
    setOwner(ownerObject);
    return true;
}

std::shared_ptr<QXPersistentObject>
QXPersistentObject::persistentObjectWithXMLElement(const platform::XMLElement& element,
                                                   QXPersistentObjectManager* pom) {
    if (!pom || !element)
        return nullptr;
    auto object = pom->createObjectWithStorageLabel(element.name(), element.attributeValue("OId"));
    if (object)
        object->loadFromXMLElement(element);
    return object;
}
