// The importer registry over outside XML (intermediate XML, Visual Mind, OPML, Project XML, FreeMind): the
// first importer that takes the bytes builds a document. Nothing may escape as an exception.
#include "FuzzSupport.h"
#include "importexport/QXDocumentImporter.h"
#include "importexport/QXImporters.h"
#include "model/QXDocumentNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    static const bool registered = [] {
        registerImporters();
        return true;
    }();
    (void)registered;
    platform::Error error;
    auto importer = QXDocumentImporter::importerWithDocumentData(platform::Data(data, size), QXXMLDocument, &error);
    if (!importer)
        return 0;
    if (auto document = importer->generateDocumentNode())
        document->zipData(&error);
    return 0;
}
