#pragma once

#include "FuzzSupport.h"
#include "importexport/QXDocumentImporter.h"
#include "importexport/QXImporters.h"
#include "model/QXDocumentNode.h"

#include <cstdint>

namespace fuzz {

// The importer registry over the bytes as a file of that type: the first importer that takes them builds a
// document, which is then saved. Nothing may escape as an exception.
inline void importThroughRegistry(const uint8_t* data, size_t size, const char* type) {
    silenceLog();
    static const bool registered = [] {
        registerImporters();
        return true;
    }();
    (void)registered;
    platform::Error error;
    auto importer = QXDocumentImporter::importerWithDocumentData(platform::Data(data, size), type, &error);
    if (!importer)
        return;
    if (auto document = importer->generateDocumentNode())
        document->zipData(&error);
}

} // namespace fuzz
