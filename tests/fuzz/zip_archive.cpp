// The platform zip reader: open, read every entry, report damage, write back and read again.
#include "FuzzSupport.h"
#include "utilities/HSZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    auto archive = HSZipArchive::withData(platform::Data(data, size));
    if (!archive)
        return 0;
    for (const auto& item : archive->archiveItems())
        archive->dataByPath(item->name());
    archive->damagedItems();
    archive->firstFileMatch("\\.xml$");
    archive->filePathsByFileExtension("xml");
    if (archive->archiveItems().size() < 64)
        HSZipArchive::withData(archive->getZipData().take());
    return 0;
}
