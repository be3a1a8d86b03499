// contents.xml alone in a package: open and save. Nothing may escape as an exception.
#include "FuzzSupport.h"
#include "model/QXDocumentNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepareProcess();
    // Inputs over 4 GiB cannot be one zip entry; the fuzzer never makes them.
    if (size > 0xFFFFFFF0u)
        return 0;
    platform::Error error;
    auto document = QXDocumentNode::withZipData(fuzz::storedZip("contents.xml", data, size), &error);
    if (document)
        document->zipData(&error);
    return 0;
}
