#include "StyleMapDocument.h"

#include <cstdio>

// Writes the sample map that style files are opened on.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: makestylemap OUT\n");
        return 2;
    }
    platform::Error error;
    auto data = stylemap::packageData(&error);
    if (!data || !data->writeToFile(argv[1], true, &error)) {
        std::fprintf(stderr, "makestylemap: cannot save '%s': %s\n", argv[1], error.localizedDescription().c_str());
        return 1;
    }
    return 0;
}
