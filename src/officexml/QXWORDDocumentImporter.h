#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/xml/XMLElement.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class HSOfficePackage;
class QXDocumentNode;

// A Word document (DOCX) as a map: the title paragraph is the root branch, headings become branches nested
// by level, other paragraphs text notes of the branch above them, and the objects this system's Word export
// marked with tagged bookmarks come back as what they were.
class QXWORDDocumentImporter {
public:
    // Null with the error "failed to open Word zip arhcive" when the bytes are no package.
    static std::unique_ptr<QXWORDDocumentImporter> importerWithWordXMLDocumentData(const platform::Data& data,
                                                                                   platform::Error* error);
    ~QXWORDDocumentImporter();
    std::shared_ptr<QXDocumentNode> generateDocumentNode();
    // The namespace declarations of the element and of all its element descendants, depth first.
    static void allNamespacesForXMLElement(const platform::XMLElement& element,
                                           std::vector<std::pair<platform::XMLElement, std::string>>& namespaces);

private:
    explicit QXWORDDocumentImporter(std::shared_ptr<HSOfficePackage> package) : _wordPackage(std::move(package)) {}
    std::shared_ptr<HSOfficePackage> _wordPackage;
};
