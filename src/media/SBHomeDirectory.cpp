/*
 * Finds the user's home directory in the system's account record and builds the Library, Documents
 * and tilde paths on it. When the lookup fails, these come back as nullopt.
 */
#include "media/SBHomeDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

// Leading slashes are dropped so the join has just one: "/home/a" and "/Music" give
// "/home/a/Music". An empty remainder returns the base unchanged.
std::string appendingComponent(const std::string& base, std::string component) {
    while (!component.empty() && component.front() == '/')
        component.erase(component.begin());
    if (component.empty())
        return base;
    return base.ends_with('/') ? base + component : base + "/" + component;
}

} // namespace

std::optional<std::string> SB_HomeDirectory() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    // The entry's strings live in the local buffer, so the path is copied out before it goes.
    return std::string(found->pw_dir);
}

std::optional<std::string> SB_LibraryDirectory() {
    auto home = SB_HomeDirectory();
    return home ? std::optional(appendingComponent(*home, "Library")) : std::nullopt;
}

std::optional<std::string> SB_DocumentsDirectory() {
    auto home = SB_HomeDirectory();
    return home ? std::optional(appendingComponent(*home, "Documents")) : std::nullopt;
}

std::optional<std::string> SB_stringByExpandingTildeInPath(const std::string& path) {
    if (!path.starts_with('~'))
        return path;
    auto home = SB_HomeDirectory();
    if (!home)
        return std::nullopt;
    return appendingComponent(*home, path.substr(1));
}
