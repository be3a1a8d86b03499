#pragma once

#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <memory>
#include <string>
#include <vector>

class QXPersistentObject;
class QXPersistentObjectManager;

// The XML form of a graph of persistent objects: under the root "Document" one element per object, named
// by its storage label, with "OId", "Owner" and the object's own fields as attributes. Lookups by id search
// the root's direct children and take the last match.

platform::XMLElement elementForObjectId(const platform::XMLDocument& document, const std::string& objectId);
// A new object made from the element of that id; none when there is no such element.
std::shared_ptr<QXPersistentObject> persistentObjectForObjectId(const platform::XMLDocument& document,
                                                                const std::string& objectId,
                                                                QXPersistentObjectManager* pom);
// Replaces the object's element (if any) by a new last child of the root and lets the object write itself.
// A class without a storage label is an assertion failure.
void storePersistentObject(platform::XMLDocument& document, QXPersistentObject& object, QXPersistentObjectManager* pom,
                           bool recursive);

// References through the element's root document. No object writes no attribute.
void saveObjectRef(platform::XMLElement& element, QXPersistentObject* object, const std::string& attributeName,
                   QXPersistentObjectManager* pom, bool recursive);
std::shared_ptr<QXPersistentObject> loadObjectRefForAttributeName(const platform::XMLElement& element,
                                                                  const std::string& attributeName,
                                                                  QXPersistentObjectManager* pom);
// "id;id;..." of the persistent members, in order; the empty text for none.
void saveArray(platform::XMLElement& element, const std::vector<std::shared_ptr<QXPersistentObject>>& array,
               const std::string& attributeName, QXPersistentObjectManager* pom, bool recursive);
// The objects of the listed ids that have elements; empty pieces and unknown ids add nothing.
std::vector<std::shared_ptr<QXPersistentObject>> loadArrayForAttributeName(const platform::XMLElement& element,
                                                                           const std::string& attributeName,
                                                                           QXPersistentObjectManager* pom);
