#include "ProjectDocument.h"
#include "exporting/QXMapPreview.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"

#include <cstdio>

// Writes the project example, with the preview and thumbnail a window would save, to the given path.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: makeproject OUT\n");
        return 2;
    }
    platform::Error error;
    // Saved planned, as a window leaves a project it opened.
    auto document = projectexample::makeDocument();
    document->updateTaskDependencies();
    platform::RunLoop::main().runUntilIdle();
    QXMapPreview::storePreviewImages(*document);
    auto data = document->zipData(&error);
    if (!data || !data->writeToFile(argv[1], true, &error)) {
        std::fprintf(stderr, "makeproject: cannot save '%s': %s\n", argv[1], error.localizedDescription().c_str());
        return 1;
    }
    return 0;
}
