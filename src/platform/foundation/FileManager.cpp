#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDirectories.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* ApplicationFolder = "plexmora";

bool fail(Error* error, const std::error_code& code, const std::string& what, const std::string& path) {
    setError(error, posixError(code.value(), what, path));
    return false;
}

bool exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// A copy or move needs a source and must not replace anything.
bool canTransfer(const std::string& from, const std::string& to, const std::string& what, Error* error) {
    if (!exists(from)) {
        setError(error, posixError(ENOENT, what, from));
        return false;
    }
    if (exists(to)) {
        setError(error, posixError(EEXIST, what + " to", to));
        return false;
    }
    return true;
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

std::string userFolderPath(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // The XDG rules ignore relative values.
    fs::path base = value && value[0] == '/' ? fs::path(value) : fs::path(homeDirectory()) / fallback;
    return (base / ApplicationFolder).string();
}

std::string userFolder(const char* variable, const char* fallback) {
    std::string path = userFolderPath(variable, fallback);
    Error error;
    if (!FileManager::defaultManager().createDirectory(path, true, &error))
        log("Cannot create the folder " + path + ": " + error.localizedDescription());
    return path;
}

} // namespace

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

bool FileManager::fileExists(const std::string& path, bool* isDirectory) const {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

bool FileManager::createDirectory(const std::string& path, bool withIntermediateDirectories, Error* error) const {
    if (path.empty()) {
        setError(error, posixError(ENOENT, "Cannot create the folder", path));
        return false;
    }
    std::error_code code;
    if (withIntermediateDirectories) {
        fs::create_directories(path, code);
    } else if (::mkdir(path.c_str(), 0777) != 0) {
        code = std::error_code(errno, std::generic_category());
    }
    if (!code)
        return true;
    bool isDirectory = false;
    if (fileExists(path, &isDirectory) && isDirectory)
        return true;
    return fail(error, code, "Cannot create the folder", path);
}

bool FileManager::removeItem(const std::string& path, Error* error) const {
    if (!exists(path)) {
        setError(error, posixError(ENOENT, "Cannot remove", path));
        return false;
    }
    // remove_all removes a symbolic link itself and never descends through one.
    std::error_code code;
    fs::remove_all(path, code);
    return code ? fail(error, code, "Cannot remove", path) : true;
}

bool FileManager::copyItem(const std::string& from, const std::string& to, Error* error) const {
    if (!canTransfer(from, to, "Cannot copy", error))
        return false;
    std::error_code code;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    return code ? fail(error, code, "Cannot copy to", to) : true;
}

bool FileManager::moveItem(const std::string& from, const std::string& to, Error* error) const {
    if (!canTransfer(from, to, "Cannot move", error))
        return false;
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return fail(error, std::error_code(errno, std::generic_category()), "Cannot move to", to);
    if (!copyItem(from, to, error))
        return false;
    return removeItem(from, error);
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path, Error* error) const {
    std::error_code code;
    std::vector<std::string> names;
    for (fs::directory_iterator it(path, code), end; !code && it != end; it.increment(code))
        names.push_back(it->path().filename().string());
    if (code) {
        fail(error, code, "Cannot list the folder", path);
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<FileAttributes> FileManager::attributesOfItem(const std::string& path, Error* error) const {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        setError(error, posixError(errno, "Cannot read the attributes of", path));
        return std::nullopt;
    }
    FileAttributes attributes;
    if (S_ISREG(info.st_mode))
        attributes.type = FileAttributes::Type::Regular;
    else if (S_ISDIR(info.st_mode))
        attributes.type = FileAttributes::Type::Directory;
    else if (S_ISLNK(info.st_mode))
        attributes.type = FileAttributes::Type::SymbolicLink;
    attributes.size = static_cast<uint64_t>(info.st_size);
    attributes.modificationDate = Date::fromTimeIntervalSince1970(static_cast<double>(info.st_mtim.tv_sec) +
                                                                  static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
    return attributes;
}

std::string FileManager::applicationSupportDirectory() {
    return userFolder("XDG_DATA_HOME", ".local/share");
}

std::string FileManager::cachesDirectory() {
    return userFolder("XDG_CACHE_HOME", ".cache");
}

std::string FileManager::preferencesDirectory() {
    return userFolder("XDG_CONFIG_HOME", ".config");
}

std::string FileManager::applicationSupportPath() {
    return userFolderPath("XDG_DATA_HOME", ".local/share");
}

std::string FileManager::preferencesPath() {
    return userFolderPath("XDG_CONFIG_HOME", ".config");
}

std::string userDirectory(const std::string& name, const std::string& fallback) {
    const std::string variable = "XDG_" + name + "_DIR", home = homeDirectory();
    // A line of the file reads XDG_MUSIC_DIR="$HOME/Music" or holds an absolute path in the quotes.
    auto expanded = [&](std::string value) -> std::string {
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        return value.size() > 1 && value[0] == '/' ? value : std::string();
    };
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path file =
        (config && config[0] == '/' ? fs::path(config) : fs::path(home) / ".config") / "user-dirs.dirs";
    std::ifstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(variable + "=\"", 0) != 0)
            continue;
        const size_t start = variable.size() + 2, end = line.find('"', start);
        if (end != std::string::npos)
            if (auto path = expanded(line.substr(start, end - start)); !path.empty())
                return path;
    }
    if (const char* value = std::getenv(variable.c_str()); value && value[0] == '/')
        return value;
    return (fs::path(home) / fallback).string();
}

std::string documentsDirectory() {
    return userDirectory("DOCUMENTS", "Documents");
}

std::string chooserStartDirectory() {
    std::error_code ignored;
    const std::string documents = documentsDirectory();
    return fs::is_directory(documents, ignored) ? documents : homeDirectory();
}

} // namespace platform
