// contents.xml alone in a package: open and save. Nothing may escape as an exception.
#include "FuzzSupport.h"
#include "model/QXDocumentNode.h"
#include "utilities/HSZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    HSZipArchive package;
    package.setDataForFilePath(platform::Data(data, size), "contents.xml");
    platform::Error error;
    auto document = QXDocumentNode::withZipData(package.getZipData().take(), &error);
    if (document)
        document->zipData(&error);
    return 0;
}
