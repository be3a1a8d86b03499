#include "utilities/ExtendedFileCreation.h"

#include <filesystem>

namespace {

bool isRealDirectory(platform::FileManager& manager, const std::string& path) {
    auto attributes = manager.attributesOfItem(path);
    return attributes && attributes->type == platform::FileAttributes::Type::Directory;
}

} // namespace

bool createPathComponentsForPath(platform::FileManager& manager, const std::string& path) {
    std::filesystem::path prefix;
    for (const auto& component : std::filesystem::path(path)) {
        if (component.empty())
            continue;
        prefix /= component;
        if (!manager.fileExists(prefix.string()) && !manager.createDirectory(prefix.string(), true))
            return false;
    }
    return true;
}

bool recursiveCopyPathToPath(platform::FileManager& manager, const std::string& from, const std::string& to) {
    if (!manager.attributesOfItem(from))
        return false;
    if (!isRealDirectory(manager, from))
        return manager.copyItem(from, to);
    if (!manager.fileExists(to) && !manager.createDirectory(to, false))
        return false;
    auto names = manager.contentsOfDirectory(from);
    if (!names)
        return false;
    for (const std::string& name : *names) {
        if (!recursiveCopyPathToPath(manager, from + "/" + name, to + "/" + name))
            return false;
    }
    return true;
}

bool recursiveRemoveFileAtPath(platform::FileManager& manager, const std::string& path) {
    if (!manager.attributesOfItem(path))
        return true;
    if (isRealDirectory(manager, path)) {
        auto names = manager.contentsOfDirectory(path);
        if (!names)
            return false;
        for (const std::string& name : *names) {
            if (!recursiveRemoveFileAtPath(manager, path + "/" + name))
                return false;
        }
    }
    return manager.removeItem(path);
}
