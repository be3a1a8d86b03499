/*
 * Copies the folders and files named by a document's property dictionary into a work folder on
 * disk. copyFolders() walks the name list and sends each usable entry one of two ways:
 * copySelectedFolder() mirrors a whole directory, copyFiles() writes single files from embedded
 * data or from disk. Both go through createFolder() before writing and ask the delegate about
 * missing sources. Failures land in m_reason, where a later one replaces an earlier one; m_stopped
 * and m_skipAll carry the user's answers across folders until the next walk resets them.
 */
#include "importexport/QXAdditionalFoldersCopier.h"

#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

#include <filesystem>

namespace fs = std::filesystem;
using platform::PropertyValue;

namespace {

const PropertyValue* member(const PropertyValue::Dictionary& info, const std::string& key) {
    auto found = info.find(key);
    return found == info.end() ? nullptr : &found->second;
}

// The format with its "%@" replaced by the text.
std::string filled(const std::string& format, const std::string& text) {
    // Only the first "%@" is replaced and the inserted text is not searched again, so a path that
    // itself contains "%@" stays as it is.
    std::string result = format;
    if (size_t at = result.find("%@"); at != std::string::npos)
        result.replace(at, 2, text);
    return result;
}

std::string copierLastComponent(const std::string& path) {
    std::string trimmed = path;
    // "/a/b//" is cut to "/a/b" and gives "b". A lone "/" keeps its one character and gives an
    // empty name, which copyFiles() then refuses.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

QXAdditionalFoldersCopier::Answer askNotFound(const std::string& title, bool offerSkipAll) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(title);
    alert->setInformativeText(platform::localizedString("Do you want to continue export anyway?"));
    alert->addButtonWithTitle("Continue");
    if (offerSkipAll)
        alert->addButtonWithTitle("Skip All Warnings");
    alert->addButtonWithTitle(platform::localizedString("Cancel"));
    const int64_t answer = alert->runModal();
    // Return codes follow the order in which the buttons were added. Without the skip button the
    // second code belongs to Cancel, so it counts as SkipAll only when that button was offered.
    if (answer == platform::AlertFirstButtonReturn)
        return QXAdditionalFoldersCopier::Answer::Continue;
    if (offerSkipAll && answer == platform::AlertFirstButtonReturn + 1)
        return QXAdditionalFoldersCopier::Answer::SkipAll;
    return QXAdditionalFoldersCopier::Answer::Cancel;
}

} // namespace

QXAdditionalFoldersCopier::Answer QXAdditionalFoldersCopier::Delegate::folderNotFound(const std::string& path) {
    return askNotFound(filled(platform::localizedString("Folder %@ not found."), path), false);
}

QXAdditionalFoldersCopier::Answer QXAdditionalFoldersCopier::Delegate::fileNotFound(const std::string& path,
                                                                                    bool offerSkipAll) {
    return askNotFound(filled(platform::localizedString("File %@ not found."), path), offerSkipAll);
}

bool QXAdditionalFoldersCopier::isSafeRelativeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    // "a/b" passes, "a//b" fails on its empty middle, and "a/" fails because the round after the
    // slash finds an empty component.
    for (;;) {
        size_t slash = name.find('/', start);
        std::string component = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

bool QXAdditionalFoldersCopier::isSafeFolderKey(const std::string& key) {
    return key.empty() || isSafeRelativeName(key);
}

bool QXAdditionalFoldersCopier::createFolder(const std::string& name) {
    std::error_code error;
    const fs::path folder = fs::path(m_workFolder) / name;
    // The key is tested first, so the disk is not touched for a refused name. A link already
    // standing under this name is refused too, since files written below it would land where it
    // points.
    if (!isSafeFolderKey(name) || fs::is_symlink(folder, error)) {
        m_reason = filled("Failed to create directory %@", name);
        return false;
    }
    // A directory that already exists is no error, so copyFiles() can call this for each file.
    // symlink_status looks at the entry itself, not at what a link points to.
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(fs::symlink_status(folder, error))) {
        m_reason = filled("Failed to create directory %@", name);
        return false;
    }
    return true;
}

std::string QXAdditionalFoldersCopier::copyFolders(const PropertyValue::Dictionary& folders) {
    m_reason.clear();
    m_skipAll = false;
    m_stopped = false;
    const PropertyValue* list = member(folders, QXDocumentNode::QXAdditionalFoldersListKey);
    if (!list || !list->isArray())
        return {};
    for (const PropertyValue& entry : list->arrayValue()) {
        if (!entry.isString())
            continue;
        const std::string& name = entry.stringValue();
        const PropertyValue* info = member(folders, name);
        if (!info || !info->isDictionary())
            continue;
        const PropertyValue* selected = member(info->dictionaryValue(), "selected");
        // The two branches end the walk differently. A false from copySelectedFolder() ends it,
        // while a failure in copyFiles() gives up only that folder and the next one is still
        // tried, unless m_stopped was set.
        if (selected && selected->isNumber() && selected->boolValue()) {
            if (!copySelectedFolder(name, info->dictionaryValue()))
                break;
        } else {
            copyFiles(name, info->dictionaryValue());
            if (m_stopped)
                break;
        }
        if (m_delegate.isCancelled())
            break;
    }
    return m_reason;
}

bool QXAdditionalFoldersCopier::copySelectedFolder(const std::string& name, const PropertyValue::Dictionary& info) {
    const PropertyValue* pathValue = member(info, "path");
    const std::string path = pathValue && pathValue->isString() ? pathValue->stringValue() : std::string();
    if (!m_delegate.willCopy(path))
        return false;
    // The target is made before the source is checked, so a missing source that the user accepts
    // still leaves an empty folder behind.
    if (!createFolder(name))
        return false;
    std::error_code error;
    if (path.empty() || !fs::is_directory(path, error)) {
        if (m_delegate.folderNotFound(path) == Answer::Cancel) {
            m_reason = "Cancelled by user";
            return false;
        }
        return true;
    }
    // Each unreadable item is logged and passed over; links stay links (and are never followed out).
    std::string root = path;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    // A directory is visited before its entries, so its target exists when its files are copied. A
    // failure of the walk itself sets error and ends the whole copy, while itemError concerns one
    // item only.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path target = fs::path(m_workFolder) / name / it->path().lexically_relative(root);
        std::error_code itemError;
        // The link test comes first because is_directory() follows links and would turn a link to
        // a directory into a real, empty one.
        if (it->is_symlink(itemError))
            fs::copy_symlink(it->path(), target, itemError);
        else if (it->is_directory(itemError))
            fs::create_directories(target, itemError);
        else
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, itemError);
        if (itemError)
            platform::log(itemError.message() + ": " + it->path().string());
    }
    if (error) {
        m_reason = filled("Failed to copy files from directory %@", path);
        return false;
    }
    return true;
}

void QXAdditionalFoldersCopier::copyFiles(const std::string& name, const PropertyValue::Dictionary& info) {
    const PropertyValue* files = member(info, "files");
    if (!files || !files->isArray())
        return;
    const PropertyValue* datas = member(info, "datas");
    for (const PropertyValue& file : files->arrayValue()) {
        if (!file.isString() || file.stringValue().starts_with("local:"))
            continue;
        const std::string& path = file.stringValue();
        if (!m_delegate.willCopy(path)) {
            m_stopped = true;
            return;
        }
        if (!createFolder(name))
            return;
        const std::string fileName = copierLastComponent(path);
        if (!isSafeRelativeName(fileName)) {
            m_reason = filled("Failed to copy file %@", path);
            return;
        }
        const std::string target = (fs::path(m_workFolder) / name / fileName).string();
        // Embedded data is keyed by the path exactly as listed and wins over the file on disk. A
        // value of another type is ignored and the disk is tried.
        const PropertyValue* data = datas && datas->isDictionary() ? member(datas->dictionaryValue(), path) : nullptr;
        std::error_code error;
        if (data && data->isData()) {
            if (!data->dataValue().writeToFile(target, true)) {
                m_reason = filled("Failed to write file %@", path);
                return;
            }
        } else if (fs::exists(path, error) && !fs::is_directory(path, error)) {
            if (!fs::copy_file(path, target, fs::copy_options::overwrite_existing, error) || error) {
                m_reason = filled("Failed to copy file %@", path);
                return;
            }
        } else if (!m_skipAll) {
            // Also reached when the path is a directory. Continue leaves out this file only;
            // SkipAll silences the question for the remaining files of this walk in later folders
            // too, but not the one about missing folders.
            Answer answer = m_delegate.fileNotFound(path, m_offerSkipAll);
            if (answer == Answer::Cancel) {
                // Cancel ends the whole walk: no further question follows it.
                m_reason = "Cancelled by user";
                m_stopped = true;
                return;
            }
            if (answer == Answer::SkipAll)
                m_skipAll = true;
        }
    }
}
