// The platform zip reader: open, read every entry, report damage, write back and read again.
#include "FuzzSupport.h"
#include "utilities/HSZipArchive.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    auto archive = HSZipArchive::withData(platform::Data(data, size));
    if (!archive)
        return 0;
    for (const auto& item : archive->archiveItems()) {
        auto whole = archive->dataByPath(item->name());
        // Read in small parts, an entry's text is exactly the text read whole.
        auto parts = archive->textPartsByPath(item->name(), 64);
        if (whole && parts) {
            auto text = [](const platform::Data& data) {
                return data.length() ? std::string(reinterpret_cast<const char*>(data.bytes()), data.length())
                                     : std::string();
            };
            std::string joined;
            for (const auto& part : *parts)
                joined += text(part);
            if (joined != text(*whole))
                __builtin_trap();
        }
    }
    archive->damagedItems();
    archive->firstFileMatch("\\.xml$");
    archive->filePathsByFileExtension("xml");
    if (archive->archiveItems().size() < 64)
        HSZipArchive::withData(archive->getZipData().take());
    return 0;
}
