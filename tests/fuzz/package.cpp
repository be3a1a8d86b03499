// The native package: open, read the parts read on first use, save. Nothing may escape as an exception.
#include "FuzzSupport.h"
#include "model/QXDocumentNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    platform::Error error;
    auto document = QXDocumentNode::withZipData(platform::Data(data, size), &error);
    if (!document)
        return 0;
    document->warnings();
    document->zipData(&error);
    return 0;
}
