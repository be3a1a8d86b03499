#include "inspectors/QXReferenceOpener.h"

#include "inspectors/QXInspectedWindow.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Workspace.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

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
    alert->setMessageText(platform::format(localized("Open \u201c%s\u201d?").c_str(),
                                           std::filesystem::path(path).filename().string().c_str()));
    alert->setInformativeText(platform::format(
        localized("The document links to this file. It opens in the program your desktop chooses for it:\n%s").c_str(),
        path.c_str()));
    alert->addButtonWithTitle(localized("Open"));
    alert->addButtonWithTitle(localized("Cancel"));
    return alert->runModal() == platform::AlertFirstButtonReturn;
}

// A packed file is handed over as a private copy that cannot be run.
std::string privateCopy(const platform::Data& data, const std::string& name) {
    std::error_code error;
    const auto folder =
        std::filesystem::path(platform::FileManager::cachesDirectory()) / "Opened" / platform::UUID().string();
    std::filesystem::create_directories(folder, error);
    if (error)
        return {};
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    std::string leaf = std::filesystem::path(name).filename().string();
    if (leaf.empty() || leaf == "." || leaf == "..")
        leaf = "attachment";
    const auto path = folder / leaf;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.bytes()), std::streamsize(data.length()));
    if (!out)
        return {};
    out.close();
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
    return path.string();
}

} // namespace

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
    std::string extension = std::filesystem::path(path).extension().string();
    for (auto& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".desktop" || extension == ".appimage";
}

QXReferenceOpener::Result QXReferenceOpener::execute(QXReferenceNode& reference, QXInspectedWindow* window) {
    if (reference.type() == QXReferenceTextNote) {
        if (window && !window->isTextNoteVisible())
            window->toggleTextEditor();
        return Result::ShownNote;
    }
    const std::string& target = reference.targetRef();
    switch (reference.targetLocation()) {
    case QXTargetURL:
    case QXTargetMail:
        return platform::Workspace::shared().openURL(target) ? Result::Opened : Result::Nothing;
    case QXTargetFile:
    case QXTargetMMC:
    case QXTargetLocal: {
        std::string path;
        if (reference.targetLocation() == QXTargetLocal) {
            auto data = reference.targetData();
            if (!data) {
                inform(localized("The file cannot be found."), target);
                return Result::Missing;
            }
            path = privateCopy(*data, reference.targetReferenceId());
            if (path.empty())
                return Result::Nothing;
        } else {
            auto value = reference.targetValue();
            auto* text = std::get_if<std::string>(&value);
            path = text ? reference.locateFileWithPath(*text) : std::string();
            std::error_code error;
            if (path.empty() || !std::filesystem::exists(path, error)) {
                inform(localized("The file cannot be found."), path.empty() ? target : path);
                return Result::Missing;
            }
        }
        if (isExecutableFile(path)) {
            inform(localized("This file is a program and is not opened."), path);
            return Result::Refused;
        }
        if (!userAgreesToOpen(path))
            return Result::Declined;
        return platform::Workspace::shared().openURL(fileURL(path)) ? Result::Opened : Result::Nothing;
    }
    default:
        return Result::Nothing;
    }
}
