/*
 * Keeps objects as child elements of a "Document" root, found by their "OId" attribute, and
 * references to them as ids in attributes of other elements. Saving a reference or an array writes
 * the ids and, when recursive, also stores the objects in the same document. Loading goes from id
 * to element through elementForObjectId, then has QXPersistentObject build the object with the
 * manager.
 */
#include "winimport/PersistentObjectStorage.h"

#include "winimport/QXPersistentObject.h"
#include "winimport/QXPersistentObjectManager.h"

#include "platform/foundation/Exception.h"

platform::XMLElement elementForObjectId(const platform::XMLDocument& document, const std::string& objectId) {
    auto root = document ? document.rootElement() : platform::XMLElement();
    if (!root || root.name() != "Document")
        return {};
    platform::XMLElement found;
    // The search runs to the end, so of several children with the same id the last one is
    // returned.
    for (auto& child : root.childElements())
        if (child.attributeValue("OId") == objectId)
            found = child;
    return found;
}

std::shared_ptr<QXPersistentObject> persistentObjectForObjectId(const platform::XMLDocument& document,
                                                                const std::string& objectId,
                                                                QXPersistentObjectManager* pom) {
    auto element = elementForObjectId(document, objectId);
    return element ? QXPersistentObject::persistentObjectWithXMLElement(element, pom) : nullptr;
}

void storePersistentObject(platform::XMLDocument& document, QXPersistentObject& object,
                           QXPersistentObjectManager* pom, bool recursive) {
    auto root = document.rootElement();
    // Storing an object again replaces its earlier element, and the new one goes to the end of the
    // root.
    if (auto existing = elementForObjectId(document, object.objectId()))
        existing.detach();
    // The label becomes the element's name, so storing needs a manager that has a label for the
    // object's class.
    auto label = pom ? pom->storageLabelForClassName(object.className()) : std::nullopt;
    if (!label)
        platform::assertionFailure("");
    platform::XMLElement element(*label);
    // The element joins the tree before the object writes into it, because saveObjectRef and
    // saveArray reach the document through the element they are given.
    root.addChild(element);
    object.saveToXMLElement(element, recursive);
}

void saveObjectRef(platform::XMLElement& element, QXPersistentObject* object, const std::string& attributeName,
                   QXPersistentObjectManager* pom, bool recursive) {
    if (!object)
        return;
    // A null object leaves no attribute at all, while an object with an empty id is written as
    // kID_NULL_OBJECT.
    element.setAttribute(attributeName, object->objectId().empty() ? kID_NULL_OBJECT : object->objectId());
    if (recursive) {
        auto document = element.rootDocument();
        storePersistentObject(document, *object, pom, true);
    }
}

std::shared_ptr<QXPersistentObject> loadObjectRefForAttributeName(const platform::XMLElement& element,
                                                                  const std::string& attributeName,
                                                                  QXPersistentObjectManager* pom) {
    auto objectId = element.attributeValue(attributeName);
    if (!objectId)
        return nullptr;
    return persistentObjectForObjectId(element.rootDocument(), *objectId, pom);
}

void saveArray(platform::XMLElement& element, const std::vector<std::shared_ptr<QXPersistentObject>>& objects,
               const std::string& attributeName, QXPersistentObjectManager* pom, bool recursive) {
    std::string text;
    auto document = element.rootDocument();
    for (const auto& object : objects) {
        if (!object)
            continue;
        // Each id is followed by a semicolon, so two objects give "a;b;". Null entries are skipped
        // and their positions are lost.
        text += object->objectId() + ";";
        if (recursive)
            storePersistentObject(document, *object, pom, true);
    }
    element.setAttribute(attributeName, text);
}

std::vector<std::shared_ptr<QXPersistentObject>> loadArrayForAttributeName(const platform::XMLElement& element,
                                                                           const std::string& attributeName,
                                                                           QXPersistentObjectManager* pom) {
    std::vector<std::shared_ptr<QXPersistentObject>> objects;
    auto text = element.attributeValue(attributeName);
    if (!text || text->empty())
        return objects;
    auto document = element.rootDocument();
    size_t start = 0;
    // For "a;b;" the pieces end at 1 and 3; start then equals the size, 4, which yields an empty
    // piece that is skipped, and 5 ends the loop.
    while (start <= text->size()) {
        size_t end = text->find(';', start);
        if (end == std::string::npos)
            end = text->size();
        // An id for which no object can be loaded is left out, so the result may be shorter than
        // the list; the order is kept.
        if (end > start)
            if (auto object = persistentObjectForObjectId(document, text->substr(start, end - start), pom))
                objects.push_back(std::move(object));
        start = end + 1;
    }
    return objects;
}
