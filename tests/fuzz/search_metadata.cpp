// The search attributes and the thumbnail of a package, read as the desktop's services read them: from a
// file, as each of the document types. Nothing may escape as an exception.
#include "FuzzSupport.h"
#include "plugins/QXSpotlightImporter.h"
#include "plugins/QuickLookGenerator.h"

#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    char path[] = "/tmp/plexmora-fuzz-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return 0;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written) {
        for (const auto& [type, kind] : QXSpotlightImporter::utiKind()) {
            QXMetadataAttributes attributes;
            GetMetadataForFile(attributes, type, path);
        }
        GenerateThumbnailForURL(path, platform::Size{64, 64});
    }
    std::remove(path);
    return 0;
}
