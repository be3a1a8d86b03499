#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What attributesOfItem reports about a path (the path itself, not what a symbolic link points to).
struct FileAttributes {
    enum class Type { Regular, Directory, SymbolicLink, Other };
    Type type = Type::Other;
    uint64_t size = 0;
    Date modificationDate;
};

// File-system operations with the platform's error reporting, and the per-user folders. Failures return
// false or nothing and fill an Error of the POSIX domain whose code is the errno value.
class FileManager {
public:
    static FileManager& defaultManager();

    // Follows symbolic links, like the platform's test.
    bool fileExists(const std::string& path, bool* isDirectory = nullptr) const;
    // An existing folder is success; an existing file is not.
    bool createDirectory(const std::string& path, bool withIntermediateDirectories = true,
                         Error* error = nullptr) const;
    // Removes a file, a symbolic link (never what it points to) or a folder with everything in it.
    bool removeItem(const std::string& path, Error* error = nullptr) const;
    // Copies a file or a folder tree; symbolic links are copied as links. Fails when `to` exists.
    bool copyItem(const std::string& from, const std::string& to, Error* error = nullptr) const;
    // Renames, or copies and removes across file systems. Fails when `to` exists.
    bool moveItem(const std::string& from, const std::string& to, Error* error = nullptr) const;
    // The names in a folder, sorted.
    std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path, Error* error = nullptr) const;
    std::optional<FileAttributes> attributesOfItem(const std::string& path, Error* error = nullptr) const;

    // The application's per-user folders, created when missing: $XDG_DATA_HOME/plexmora,
    // $XDG_CACHE_HOME/plexmora and $XDG_CONFIG_HOME/plexmora, each variable defaulting (when unset or not
    // absolute) to ~/.local/share, ~/.cache and ~/.config.
    static std::string applicationSupportDirectory();
    static std::string cachesDirectory();
    static std::string preferencesDirectory();
    // The same folders' paths for readers, without creating them.
    static std::string applicationSupportPath();
    static std::string preferencesPath();

private:
    FileManager() = default;
};

} // namespace platform
