#include "winimport/PersistentObjectStorage.h"

#include "winimport/QXPersistentObject.h"
#include "winimport/QXPersistentObjectManager.h"

#include "utilities/QXCustomXMLAttributes.h"

#include "platform/foundation/Exception.h"

platform::XMLElement elementForObjectId(const platform::XMLDocument& document, const std::string& objectId) {
    // The children are compared directly: an id is outside text and never becomes part of an expression.
    platform::XMLElement found;
    if (!document)
        return found;
    auto root = document.rootElement();
    if (!root || root.name() != "Document")
        return found;
    for (const auto& child : root.childElements())
        if (child.attributeValue("OId") == objectId)
            found = child;
    return found;
}

namespace {

// References load depth first; a file whose references form a cycle would otherwise never end.
constexpr int MaximumReferenceDepth = 256;
thread_local int referenceDepth = 0;

} // namespace

std::shared_ptr<QXPersistentObject> persistentObjectForObjectId(const platform::XMLDocument& document,
                                                                const std::string& objectId,
                                                                QXPersistentObjectManager* pom) {
    auto element = elementForObjectId(document, objectId);
    if (!element || referenceDepth >= MaximumReferenceDepth)
        return nullptr;
    ++referenceDepth;
    struct Leave {
        ~Leave() { --referenceDepth; }
    } leave;
    return QXPersistentObject::persistentObjectWithXMLElement(element, pom);
}

void storePersistentObject(platform::XMLDocument& document, QXPersistentObject& object, QXPersistentObjectManager* pom,
                           bool recursive) {
    auto root = document.rootElement();
    if (auto existing = elementForObjectId(document, object.objectId()))
        root.removeChild(existing);
    auto label = pom ? pom->storageLabelForClassName(object.className()) : std::nullopt;
    if (!label || label->empty())
        platform::assertionFailure("");
    platform::XMLElement element(*label);
    root.addChild(element);
    object.saveToXMLElement(element, recursive);
}

void saveObjectRef(platform::XMLElement& element, QXPersistentObject* object, const std::string& attributeName,
                   QXPersistentObjectManager* pom, bool recursive) {
    if (!object)
        return;
    setStringValueForAttribute(element, object->objectId().empty() ? kID_NULL_OBJECT : object->objectId(),
                               attributeName);
    if (recursive) {
        auto document = element.rootDocument();
        storePersistentObject(document, *object, pom, true);
    }
}

std::shared_ptr<QXPersistentObject> loadObjectRefForAttributeName(const platform::XMLElement& element,
                                                                  const std::string& attributeName,
                                                                  QXPersistentObjectManager* pom) {
    if (attributeName.empty())
        return nullptr;
    auto id = element.attributeValue(attributeName);
    if (!id)
        return nullptr;
    return persistentObjectForObjectId(element.rootDocument(), *id, pom);
}

void saveArray(platform::XMLElement& element, const std::vector<std::shared_ptr<QXPersistentObject>>& array,
               const std::string& attributeName, QXPersistentObjectManager* pom, bool recursive) {
    std::string list;
    for (const auto& object : array) {
        if (!object)
            continue;
        list += object->objectId() + ";";
        if (recursive) {
            auto document = element.rootDocument();
            storePersistentObject(document, *object, pom, true);
        }
    }
    setStringValueForAttribute(element, list, attributeName);
}

std::vector<std::shared_ptr<QXPersistentObject>> loadArrayForAttributeName(const platform::XMLElement& element,
                                                                           const std::string& attributeName,
                                                                           QXPersistentObjectManager* pom) {
    std::vector<std::shared_ptr<QXPersistentObject>> objects;
    if (attributeName.empty())
        return objects;
    auto list = element.attributeValue(attributeName);
    if (!list || list->empty())
        return objects;
    const auto document = element.rootDocument();
    size_t start = 0;
    while (start <= list->size()) {
        size_t end = list->find(';', start);
        if (end == std::string::npos)
            end = list->size();
        if (end > start)
            if (auto object = persistentObjectForObjectId(document, list->substr(start, end - start), pom))
                objects.push_back(std::move(object));
        start = end + 1;
    }
    return objects;
}
