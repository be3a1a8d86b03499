// plexmora-metadata FILE: prints the search attributes of a document as JSON.
#include "platform/foundation/Log.h"
#include "plugins/QXMetadataJSON.h"
#include "plugins/QXSpotlightImporter.h"
#include "utilities/QXFileRecognition.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string lowercaseExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    // A dot followed by a slash belongs to a folder name: "/a.b/file" has no extension, while
    // "/a.b/file.QXD" gives "qxd".
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return {};
    std::string extension = path.substr(dot + 1);
    // Taking unsigned char matters, because std::tolower is undefined for the negative values a
    // plain char may hold.
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

// Returns the exit status 1, so a caller can report and leave in one statement.
int cannotOpen(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "plexmora-metadata: cannot open '%s': %s\n", path.c_str(), reason.c_str());
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: plexmora-metadata FILE\n");
        return 2;
    }
    const std::string path = argv[1];
    // Told apart by content as every program tells a file apart; a native package named .qxd is the older kind.
    platform::Data data;
    platform::Error error;
    if (!platform::Data::readFile(path, data, true, &error))
        return cannotOpen(path, error.failureReason.empty() ? error.localizedDescription() : error.failureReason);
    const auto recognition = QXFileRecognition::ofData(data);
    // The importer below reads from the path, so the bytes are dropped before it starts.
    data = {};
    if (!recognition.isPlexmoraDocument())
        return cannotOpen(path, recognition.notPlexmoraDocumentReason());
    // Content is asked before the name: a cross-platform package keeps its own type even if it is
    // called .qxd.
    const std::string type = recognition.kind == QXFileKind::CrossPlatformPackage ? PlexmoraWinDocumentFormat
                             : lowercaseExtension(path) == "qxd"                  ? QuennixDocumentFormat
                                                                                  : PlexmoraDocumentFormat;
    // The reader's diagnostics follow the program's own answer, which comes first.
    std::vector<std::string> diagnostics;
    // The sink refers to the local list, so it must be taken out again before that list goes away.
    platform::setLogSink([&diagnostics](const std::string& line) { diagnostics.push_back(line); });
    QXMetadataAttributes attributes;
    const bool read = GetMetadataForFile(attributes, type, path);
    platform::setLogSink({});
    // Prints the failure before the collected diagnostics below.
    const int status = read ? 0 : cannotOpen(path, "the document could not be read");
    // Standard output receives the JSON alone, and nothing at all on failure.
    if (read)
        std::fputs(QXMetadataJSON(attributes).c_str(), stdout);
    for (const auto& line : diagnostics)
        std::fprintf(stderr, "plexmora-metadata: %s\n", line.c_str());
    return status;
}
