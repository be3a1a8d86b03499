// Office packages: open, read every part, its XML and relationships, import as a presentation and as a Word
// outline, save. Nothing may escape as an exception. Seeds: two small files of python-docx and python-pptx
// (MIT, see the licences in the seed folder).
#include "FuzzSupport.h"
#include "model/QXDocumentNode.h"
#include "officexml/HSOfficePackage.h"
#include "officexml/QXPPTDocumentImporter.h"
#include "officexml/QXWORDDocumentImporter.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    // Embedded objects of an import go below $HOME/Documents: keep them in a scratch folder.
    static const bool home = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "plexmora-fuzz-office-home").string();
        std::filesystem::create_directories(folder);
        return setenv("HOME", folder.c_str(), 1) == 0;
    }();
    (void)home;
    platform::Data bytes(data, size);
    auto package = HSOfficePackage::officePackageWithData(bytes);
    if (!package)
        return 0;
    for (const auto& part : package->parts()) {
        part->data();
        part->XMLPartDocument();
        part->relationships();
    }
    package->getZipData();
    platform::Error error;
    if (auto importer = QXPPTDocumentImporter::importerWithPPTXMLDocumentData(bytes, &error))
        importer->generateDocumentNode();
    if (auto importer = QXWORDDocumentImporter::importerWithWordXMLDocumentData(bytes, &error))
        importer->generateDocumentNode();
    return 0;
}
