// Compound files (the older binary Office formats): the signature, the directory walk and what its names say the
// file holds, as the binary document importer reads them before any conversion. Seeds: a Word, PowerPoint and
// spreadsheet file written by LibreOffice.
#include "FuzzSupport.h"
#include "officexml/CompoundFile.h"
#include "officexml/QXOfficeBinaryDocumentImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    platform::Data bytes(data, size);
    officexml::hasCompoundFileSignature(bytes);
    if (auto names = officexml::compoundFileEntryNames(bytes))
        officexml::compoundFileContent(*names);
    platform::Error error;
    QXOfficeBinaryDocumentImporter::make()->isValidSourceData(bytes, &error);
    return 0;
}
