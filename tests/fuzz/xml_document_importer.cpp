// The standalone Project XML reader: the bytes through its style sheet into the intermediate XML, checked, then
// read into a document that is saved. Nothing may escape as an exception.
#include "FuzzSupport.h"
#include "importexport/QXXMLDocumentImporter.h"
#include "model/QXDocumentNode.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    platform::Error error;
    auto importer = QXXMLDocumentImporter::importerWithXMLDocumentData(platform::Data(data, size), &error);
    if (!importer)
        return 0;
    if (auto document = importer->generateDocumentNode())
        document->zipData(&error);
    return 0;
}
