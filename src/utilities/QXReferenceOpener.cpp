#include "utilities/QXReferenceOpener.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Workspace.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::string localized(const std::string& key) {
    return platform::Bundle::main().localizedString(key, {});
}

void inform(const std::string& message, const std::string& detail) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(message);
    alert->setInformativeText(detail);
    alert->addButtonWithTitle(localized("OK"));
    alert->runModal();
}

bool userAgreesToOpen(const std::string& path) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(
        platform::format(localized("Open \u201c%s\u201d?").c_str(), fs::path(path).filename().string().c_str()));
    alert->setInformativeText(platform::format(
        localized("The document links to this file. It opens in the program your desktop chooses for it:\n%s").c_str(),
        path.c_str()));
    alert->addButtonWithTitle(localized("Open"));
    alert->addButtonWithTitle(localized("Cancel"));
    return alert->runModal() == platform::AlertFirstButtonReturn;
}

} // namespace

QXReferenceOpener::Result QXReferenceOpener::openFile(const std::string& path) {
    std::error_code error;
    if (path.empty() || !fs::exists(path, error)) {
        inform(localized("AttachedFileNotFoundTitle"),
               platform::format(localized("AttachedFileNotFoundMsg").c_str(), path.c_str()));
        return Result::Missing;
    }
    if (isExecutableFile(path)) {
        inform(localized("This file is a program and is not opened."), path);
        return Result::Refused;
    }
    if (!userAgreesToOpen(path))
        return Result::Declined;
    if (platform::Workspace::shared().openURL(fileURL(path)))
        return Result::Opened;
    inform(localized("ApplicationNotFoundTitle"),
           platform::format(localized("ApplicationNotFoundMsg").c_str(), path.c_str()));
    return Result::Nothing;
}

QXReferenceOpener::Result QXReferenceOpener::openURL(const std::string& url, const std::string& titleKey,
                                                     const std::string& messageKey) {
    auto& workspace = platform::Workspace::shared();
    if (workspace.openURL(url))
        return Result::Opened;
    const std::string message =
        !messageKey.empty() ? messageKey : workspace.hasOpener() ? "URLNotOpenedMsg" : "URLOpenerMissingMsg";
    inform(localized(titleKey.empty() ? "URLNotOpenedTitle" : titleKey),
           platform::format(localized(message).c_str(), url.c_str()));
    return Result::Nothing;
}

QXReferenceOpener::Result QXReferenceOpener::openFolder(const std::string& path) {
    std::error_code error;
    if (path.empty() || !fs::is_directory(path, error)) {
        inform(localized("FolderNotFoundTitle"), path);
        return Result::Missing;
    }
    return openURL(fileURL(path));
}

std::string QXReferenceOpener::fileURL(const std::string& path) {
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c))
            url += char(c);
        else
            url += platform::format("%%%02X", c);
    }
    return url;
}

bool QXReferenceOpener::isExecutableFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode))
        return false;
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return true;
    std::string extension = fs::path(path).extension().string();
    for (auto& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".desktop" || extension == ".appimage";
}

std::string QXReferenceOpener::sanitizedFileName(const std::string& name) {
    std::string leaf = fs::path(name).filename().string();
    if (leaf.empty() || leaf == "." || leaf == "..")
        return "attachment";
    return leaf;
}

std::string QXReferenceOpener::privateCopiesRoot() {
    return (fs::path(platform::FileManager::cachesDirectory()) / "Opened").string();
}

std::string QXReferenceOpener::privateCopyFolder(const std::string& name) {
    const fs::path root = privateCopiesRoot();
    const fs::path folder = root / sanitizedFileName(name);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return {};
    fs::permissions(root, fs::perms::owner_all, error);
    fs::permissions(folder, fs::perms::owner_all, error);
    return error ? std::string() : folder.string();
}

std::string QXReferenceOpener::writePrivateCopy(const platform::Data& data, const std::string& folder,
                                                const std::string& name) {
    if (folder.empty())
        return {};
    const std::string path = (fs::path(folder) / sanitizedFileName(name)).string();
    if (!data.writeToFile(path, true))
        return {};
    std::error_code error;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, error);
    return error ? std::string() : path;
}

void QXReferenceOpener::removePrivateCopies(std::optional<std::chrono::seconds> olderThan) {
    const fs::path root = privateCopiesRoot();
    std::error_code error;
    if (!olderThan) {
        fs::remove_all(root, error);
        return;
    }
    const auto limit = fs::file_time_type::clock::now() - *olderThan;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        // A folder is as old as the newest copy in it: a copy being edited keeps its folder.
        auto newest = it->last_write_time(error);
        if (error)
            continue;
        if (it->is_directory(error))
            for (fs::recursive_directory_iterator inner(it->path(), error), last; !error && inner != last;
                 inner.increment(error))
                if (auto time = inner->last_write_time(error); !error && time > newest)
                    newest = time;
        error.clear();
        if (newest < limit)
            fs::remove_all(it->path(), error);
        error.clear();
    }
}
