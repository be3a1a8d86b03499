#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <memory>

class HSOfficePackage;
class QXDocumentNode;

// A presentation (PPTX) read into a map: every slide a branch, fitted into a tree by matching slide titles
// with the bullets of earlier slides; this system's export tags bring back pictures, floating pictures
// and comments, attachments, buttons, connections, notes and comments.
class QXPPTDocumentImporter {
public:
    // Null with the error "failed to open PowerPoint zip arhcive" when the bytes are no package.
    static std::unique_ptr<QXPPTDocumentImporter> importerWithPPTXMLDocumentData(const platform::Data& data,
                                                                                 platform::Error* error);
    ~QXPPTDocumentImporter();
    // A new document; a package without a presentation part gives a document without branches.
    std::shared_ptr<QXDocumentNode> generateDocumentNode();

private:
    explicit QXPPTDocumentImporter(std::shared_ptr<HSOfficePackage> package) : _wordPackage(std::move(package)) {}
    std::shared_ptr<HSOfficePackage> _wordPackage;
};
