#include "window/QXZipXMLSuggesionSource.h"

#include "platform/foundation/Data.h"
#include "utilities/HSZipArchive.h"

namespace {

// An entry that inflates to more than this is not read.
constexpr uint64_t MaximumPartSize = 64 * 1024 * 1024;

} // namespace

std::optional<platform::Data> QXZipXMLSuggesionSource::xmlData() {
    const std::string path = filepath(), entry = part();
    if (path.empty() || entry.empty())
        return std::nullopt;
    auto archive = HSZipArchive::withFilePath(path);
    if (!archive)
        return std::nullopt;
    // The declared size is checked first; the archive refuses to inflate beyond what an entry declares.
    const auto* item = archive->itemByFilePath(entry);
    if (!item || item->fileHeader()->DataDescriptor.UncompressedSize > MaximumPartSize)
        return std::nullopt;
    return archive->dataByPath(entry);
}
