#include "converter/zvdx/ZV3Packager.h"
#include "core/CLAutoreleasePool.h"
#include "core/CLFileWrapper.h"

#include <cstdio>

// Writes the cross-platform export template, as the converter's packager builds it, to the given path.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: makezvdxtemplate OUT\n");
        return 2;
    }
    CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
    const bool written = ZV3Packager::blankPackage()->writeToFileAtomicallyUpdateFilenames(argv[1], true, false);
    pool->release();
    if (!written) {
        std::fprintf(stderr, "makezvdxtemplate: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
