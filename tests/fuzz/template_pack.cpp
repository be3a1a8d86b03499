// A template pack as a user installs it: checked whole, then its files unpacked into a private cache folder.
// Nothing may escape as an exception, and nothing may be written outside that folder.
#include "FuzzSupport.h"
#include "shell/QXTemplatePack.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    static const std::string cache = [] {
        char folder[] = "/tmp/plexmora-fuzz-cache-XXXXXX";
        const char* made = ::mkdtemp(folder);
        std::string path = made ? made : "/tmp";
        ::setenv("XDG_CACHE_HOME", path.c_str(), 1);
        return path;
    }();
    char path[] = "/tmp/plexmora-fuzz-XXXXXX.pack";
    const int fd = ::mkstemps(path, 5);
    if (fd < 0)
        return 0;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written)
        if (auto pack = QXTemplatePack::withFilePath(path)) {
            pack->name();
            pack->propertyList();
            pack->resourceFolder();
        }
    std::remove(path);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cache, error))
        std::filesystem::remove_all(entry.path(), error);
    return 0;
}
