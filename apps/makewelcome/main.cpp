#include "WelcomeDocument.h"
#include "exporting/QXMapPreview.h"
#include "platform/foundation/Error.h"

#include <cstdio>

// Writes the welcome document, with the preview and thumbnail a window would save, to the given path.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: makewelcome OUT\n");
        return 2;
    }
    platform::Error error;
    auto document = welcome::makeDocument();
    QXMapPreview::storePreviewImages(*document);
    auto data = document->zipData(&error);
    if (!data || !data->writeToFile(argv[1], true, &error)) {
        std::fprintf(stderr, "makewelcome: cannot save '%s': %s\n", argv[1], error.localizedDescription().c_str());
        return 1;
    }
    return 0;
}
