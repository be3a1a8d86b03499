#include "utilities/HSZipArchive.h"

#include "platform/foundation/Log.h"

#include <filesystem>

namespace {

// A relative name none of whose components is "..", so that joining it to a folder stays inside it.
bool staysInsideFolder(const std::string& name) {
    std::filesystem::path path(name);
    if (name.empty() || path.is_absolute())
        return false;
    for (const auto& component : path)
        if (component == "..")
            return false;
    return true;
}

} // namespace

void HSZipArchive::copyFilesToFolder(const std::string& folder) const {
    for (const auto& item : m_archiveItems) {
        if (!staysInsideFolder(item->name())) {
            platform::logf("ZipFile: Entry '%s' leads outside the folder; not copied.", item->name().c_str());
            continue;
        }
        std::string target = (std::filesystem::path(folder) / item->name()).string();
        if (item->name().back() == '/') {
            std::error_code ignored;
            std::filesystem::create_directories(target, ignored);
            continue;
        }
        if (auto contents = decompress(*item))
            contents->writeToFile(target, false);
    }
}
