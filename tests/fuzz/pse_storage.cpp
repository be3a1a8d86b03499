// The PSE storage converter: an object stream or repository read into PSE XML, its tree built, written back,
// and the timeline fix-up that reads it when a Windows document opens.
#include "FuzzSupport.h"
#include "model/QXDocumentNode.h"
#include "winimport/QXPSEConverter.h"
#include "winimport/QXPSEExtension.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    const platform::Data bytes(data, size);
    if (auto document = documentFromPSEStorage(bytes))
        pseBinaryStorage(document);
    auto node = std::make_shared<QXDocumentNode>();
    pseFixVZImportForData(*node, bytes);
    return 0;
}
