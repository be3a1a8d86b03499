// plexmora-metadata FILE: prints the search attributes of a document as JSON.
#include "plugins/QXMetadataJSON.h"
#include "plugins/QXSpotlightImporter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

// The type identifier of a document by its file extension; empty for other files.
std::string contentTypeForPath(const std::string& path) {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return {};
    std::string extension = path.substr(dot + 1);
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == "zvd")
        return PlexmoraDocumentFormat;
    if (extension == "qxd")
        return QuennixDocumentFormat;
    if (extension == "zvdx")
        return PlexmoraWinDocumentFormat;
    return {};
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: plexmora-metadata FILE\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string type = contentTypeForPath(path);
    if (type.empty()) {
        std::fprintf(stderr, "plexmora-metadata: '%s' is not a .zvd, .qxd or .zvdx document\n", path.c_str());
        return 2;
    }
    QXMetadataAttributes attributes;
    if (!GetMetadataForFile(attributes, type, path)) {
        std::fprintf(stderr, "plexmora-metadata: cannot read '%s'\n", path.c_str());
        return 1;
    }
    std::fputs(QXMetadataJSON(attributes).c_str(), stdout);
    return 0;
}
