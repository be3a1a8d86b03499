#include "ProjectDocument.h"
#include "platform/foundation/Error.h"

#include <cstdio>

// Writes the project example to the given path.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: makeproject OUT\n");
        return 2;
    }
    platform::Error error;
    auto data = projectexample::makeDocument()->zipData(&error);
    if (!data || !data->writeToFile(argv[1], true, &error)) {
        std::fprintf(stderr, "makeproject: cannot save '%s': %s\n", argv[1], error.localizedDescription().c_str());
        return 1;
    }
    return 0;
}
