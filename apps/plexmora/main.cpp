#include "plexmora/Version.h"

#include <cstdio>
#include <cstring>

namespace {

void printUsage(FILE* out) {
    std::fprintf(out, "Usage: plexmora [--help] [--version]\n"
                      "\n"
                      "  --help      show this help\n"
                      "  --version   show the version\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", PLEXMORA_NAME, PLEXMORA_VERSION);
        return 0;
    }
    if (argc < 2)
        std::fprintf(stderr, "plexmora: no document given; opening documents is not available yet\n");
    else
        std::fprintf(stderr, "plexmora: unrecognised argument '%s'\n", argv[1]);
    printUsage(stderr);
    return 2;
}
