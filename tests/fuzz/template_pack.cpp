// A template pack as a user installs it: checked whole, then its files unpacked into a private cache folder.
// Nothing may escape as an exception, and nothing may be written outside that folder.
#include "FuzzSupport.h"
#include "model/QXTemplatePack.h"

#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (fuzz::workFolder().empty())
        return 0;
    static const std::string cache = [] {
        const std::string path = fuzz::workFolder() + "/cache";
        std::filesystem::create_directory(path);
        ::setenv("XDG_CACHE_HOME", path.c_str(), 1);
        return path;
    }();
    const std::string path = fuzz::workFolder() + "/input.pack";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
    std::remove(path.c_str());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cache, error))
        std::filesystem::remove_all(entry.path(), error);
    return 0;
}
