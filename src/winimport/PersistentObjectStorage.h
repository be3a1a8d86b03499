#pragma once

#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <memory>
#include <string>
#include <vector>

class QXPersistentObject;
class QXPersistentObjectManager;

// The XML form of a graph of persistent objects: under the root element "Document" one element per object,
// named by its storage label, its fields as attributes and references to other objects as ids.

// The last direct child of the root whose "OId" is the id (compared as text, never put into a query).
platform::XMLElement elementForObjectId(const platform::XMLDocument& document, const std::string& objectId);
std::shared_ptr<QXPersistentObject> persistentObjectForObjectId(const platform::XMLDocument& document,
                                                                const std::string& objectId,
                                                                QXPersistentObjectManager* pom);
// Replaces the object's element (if any) by a new one at the end of the root and writes the object into it.
// A class without a storage label is an internal inconsistency.
void storePersistentObject(platform::XMLDocument& document, QXPersistentObject& object,
                           QXPersistentObjectManager* pom, bool recursive);

// Attributes of an element that refer to objects, stored and looked up through the element's document.
void saveObjectRef(platform::XMLElement& element, QXPersistentObject* object, const std::string& attributeName,
                   QXPersistentObjectManager* pom, bool recursive);
std::shared_ptr<QXPersistentObject> loadObjectRefForAttributeName(const platform::XMLElement& element,
                                                                  const std::string& attributeName,
                                                                  QXPersistentObjectManager* pom);
// The ids in order, each followed by ";".
void saveArray(platform::XMLElement& element, const std::vector<std::shared_ptr<QXPersistentObject>>& objects,
               const std::string& attributeName, QXPersistentObjectManager* pom, bool recursive);
std::vector<std::shared_ptr<QXPersistentObject>> loadArrayForAttributeName(const platform::XMLElement& element,
                                                                           const std::string& attributeName,
                                                                           QXPersistentObjectManager* pom);
