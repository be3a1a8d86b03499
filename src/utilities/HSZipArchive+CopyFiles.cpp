#include "utilities/HSZipArchive.h"

#include "platform/foundation/Log.h"

#include <algorithm>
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

// The folder, once its links are followed, holds the path once its existing links are followed: a link
// already in the folder cannot lead a write out of it.
bool resolvesInside(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::error_code code;
    const auto resolved = std::filesystem::weakly_canonical(path, code);
    if (code)
        return false;
    auto [end, ignored] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return end == root.end();
}

} // namespace

void HSZipArchive::copyFilesToFolder(const std::string& folder) const {
    settle();
    std::error_code code;
    const auto root = std::filesystem::weakly_canonical(folder, code);
    if (code)
        return;
    for (const auto& item : m_archiveItems) {
        const std::filesystem::path target = root / item->name();
        if (!staysInsideFolder(item->name()) || !resolvesInside(root, target.parent_path())) {
            platform::logf("ZipFile: Entry '%s' leads outside the folder; not copied.", item->name().c_str());
            continue;
        }
        // The folders an entry needs are made even where the archive has no entry for them.
        std::filesystem::create_directories(item->name().back() == '/' ? target : target.parent_path(), code);
        if (item->name().back() == '/' || !resolvesInside(root, target))
            continue;
        if (auto contents = decompress(*item))
            contents->writeToFile(target.string(), false);
    }
}
