#pragma once

#include "platform/foundation/Data.h"

#include <optional>
#include <string>

class QXDocumentNode;
class QXNode;

// Helpers the Word and PowerPoint importers share.
namespace officexml {

// The localized warning text of the key with its "%@" replaced by the value.
std::string warningText(const std::string& key, const std::string& value = {});
// The folder for embedded objects: ~/Documents/Plexmora/<kind>/<name>, the name reduced to one safe component.
std::string embeddedObjectsFolder(const std::string& kind, const std::string& name);
// Writes the bytes atomically into the folder (created when missing) under the last component of the name;
// the written path, or none.
std::optional<std::string> saveEmbeddedObject(const platform::Data& data, const std::string& folder,
                                              const std::string& name);
// The target text after its first "://" when something follows it, else the text.
std::string textAfterScheme(const std::string& target);
// The reference location of an attachment for a hyperlink kind: 3 for mail (4), 2 for web (3), else 1.
int32_t locationForHyperlinkType(int32_t type);

// Gives every branch, reference and floating node an id, so that the document's XML names them all.
void assignUniqueIds(QXDocumentNode& document);

} // namespace officexml
