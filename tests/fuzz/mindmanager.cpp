// The MindManager importer over a zip package: "Document.xml" through its style sheet, pictures from the
// archive. Nothing may escape as an exception.
#include "ImporterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::importThroughRegistry(data, size, MindJetDocumentType);
    return 0;
}
