// The importer registry over outside XML (intermediate XML, Visual Mind, OPML, Project XML, FreeMind): the
// first importer that takes the bytes builds a document. Nothing may escape as an exception.
#include "ImporterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::importThroughRegistry(data, size, QXXMLDocument);
    return 0;
}
