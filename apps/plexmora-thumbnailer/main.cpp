// plexmora-thumbnailer -s SIZE FILE OUT.png: the thumbnail of a document, SIZE pixels square.
// plexmora-thumbnailer -p FILE OUT.png: the document's preview at its full size.
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "plugins/QuickLookGenerator.h"
#include "utilities/QXFileRecognition.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr long kMaximumSize = 4096;

int usage() {
    std::fprintf(stderr, "usage: plexmora-thumbnailer -s SIZE FILE OUT.png\n"
                         "       plexmora-thumbnailer -p FILE OUT.png\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string option = argc > 1 ? argv[1] : "";
    const bool preview = option == "-p";
    if ((preview && argc != 4) || (!preview && (option != "-s" || argc != 5)))
        return usage();
    long size = 0;
    if (!preview) {
        char* end = nullptr;
        size = std::strtol(argv[2], &end, 10);
        if (*argv[2] == '\0' || *end != '\0' || size < 1 || size > kMaximumSize) {
            std::fprintf(stderr, "plexmora-thumbnailer: the size must be 1 to %ld pixels\n", kMaximumSize);
            return 2;
        }
    }
    const std::string input = argv[argc - 2], output = argv[argc - 1];

    // Told apart as every program tells a file apart: only Plexmora documents hold a picture.
    platform::Data data;
    platform::Error error;
    if (!platform::Data::readFile(input, data, true, &error)) {
        std::fprintf(stderr, "plexmora-thumbnailer: cannot open '%s': %s\n", input.c_str(),
                     (error.failureReason.empty() ? error.localizedDescription() : error.failureReason).c_str());
        return 1;
    }
    if (const auto recognition = QXFileRecognition::ofData(data); !recognition.isPlexmoraDocument()) {
        std::fprintf(stderr, "plexmora-thumbnailer: cannot open '%s': %s\n", input.c_str(),
                     recognition.notPlexmoraDocumentReason().c_str());
        return 1;
    }
    data = {};
    // The thumbnail is drawn at twice the size asked for, so ask for half.
    auto bitmap = preview ? GeneratePreviewForURL(input) : GenerateThumbnailForURL(input, {size / 2.0, size / 2.0});
    if (!bitmap) {
        std::fprintf(stderr, "plexmora-thumbnailer: no picture in '%s'\n", input.c_str());
        return 1;
    }
    if (!platform::Image::encode(*bitmap, platform::Image::FileType::PNG).writeToFile(output, true, &error)) {
        std::fprintf(stderr, "plexmora-thumbnailer: cannot write '%s': %s\n", output.c_str(),
                     error.localizedDescription().c_str());
        return 1;
    }
    return 0;
}
