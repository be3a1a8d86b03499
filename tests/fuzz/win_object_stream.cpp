// The Windows edition's object stream: records read, objects created and loaded, and the document model built
// from them, as a bare stream file opens. Nothing may escape as an exception.
#include "FuzzSupport.h"
#include "model/QXDocumentNode.h"
#include "winimport/QXWINDocumentImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    platform::Error error;
    auto importer = QXWINDocumentImporter::importerWithWindowsDocumentData(platform::Data(data, size), &error);
    if (!importer)
        return 0;
    if (auto document = importer->generateDocumentNode())
        document->zipData(&error);
    return 0;
}
