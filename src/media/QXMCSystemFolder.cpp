/*
 * Keeps a catalog folder in step with a directory on disk, with a linked child for a matching file
 * and, when recursive, for a sub-directory. Asking for the children, or whether they include a
 * folder, runs a reload if the folder is not marked loaded; that drops children whose path is
 * gone, then links the entries not yet known. Once marked, the folder answers from the catalog
 * alone until it is reloaded or unmarked. The settings and the mark are item attributes, while the
 * reload guard is a plain member.
 */
#include "media/QXMCSystemFolder.h"

#include "media/QXMCStorage.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using platform::PropertyValue;

namespace {

// With the error_code form a path that cannot be examined counts as no directory instead of
// throwing.
bool isSystemDirectory(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool isFile(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error) && !fs::is_directory(path, error);
}

// A directory that is (through a link) the folder itself or one of the folders above it: reading it would not end.
bool systemFolderLoops(const std::string& path, const std::string& parent) {
    // Links are resolved first: for the folder /a/b, an entry /a/b/up linking to /a resolves to
    // /a, which the walk /a/b, /a meets. A path that cannot be resolved also counts as a loop, so
    // the caller skips it.
    std::error_code error;
    const fs::path target = fs::canonical(path, error);
    if (error)
        return true;
    for (fs::path above = fs::canonical(parent, error); !error && !above.empty(); above = above.parent_path()) {
        if (above == target)
            return true;
        // The parent of the root is the root itself, so without this stop the walk would not end.
        if (above == above.root_path())
            break;
    }
    return false;
}

} // namespace

std::vector<std::string> QXMCSystemFolder::filterTypes() const {
    std::vector<std::string> types;
    if (auto value = attribute("FileTypes"); value && value->isArray())
        for (const auto& type : value->arrayValue())
            if (type.isString())
                types.push_back(type.stringValue());
    return types;
}

void QXMCSystemFolder::setFilterTypes(const std::vector<std::string>& types) {
    PropertyValue::Array array(types.begin(), types.end());
    setAttributeValue("FileTypes", array);
}

bool QXMCSystemFolder::isRecursiveLoading() const {
    auto value = attribute("Recursive");
    return value && value->isNumber() && value->boolValue();
}

void QXMCSystemFolder::setRecursiveLoading(bool recursive) {
    setAttributeValue("Recursive", recursive);
}

bool QXMCSystemFolder::isLoaded() const {
    auto value = attribute("LoadedSubs");
    return value && value->isNumber() && value->boolValue();
}

void QXMCSystemFolder::setLoaded(bool loaded) {
    setAttributeValue("LoadedSubs", loaded);
}

std::vector<std::shared_ptr<QXMCItem>> QXMCSystemFolder::subitems() {
    if (!isLoaded())
        reloadSubitems();
    return QXMCFolder::subitems();
}

bool QXMCSystemFolder::hasFolderInSubitems() {
    if (!isLoaded())
        reloadSubitems();
    return QXMCFolder::hasFolderInSubitems();
}

void QXMCSystemFolder::reloadSubitems() {
    // A call that comes back here while the reload runs, for instance through subitems() before
    // the mark is set, ends at once.
    if (m_reloading)
        return;
    m_reloading = true;
    const bool recursive = isRecursiveLoading();
    // Runs over a list of its own, since removeSubitem changes the children during the loop.
    for (const auto& child : std::vector(storage().itemsForParent(this))) {
        const auto path = child->filePath();
        bool keep;
        if (child->isFolder())
            keep = recursive && path && isSystemDirectory(*path);
        else
            keep = path && isFile(*path);
        if (!keep) {
            removeSubitem(child);
            continue;
        }
        if (auto* folder = dynamic_cast<QXMCSystemFolder*>(child.get()))
            folder->reloadSubitems();
    }
    // Gathered after the removals, so a path whose child was just dropped can be linked afresh.
    std::set<std::string> known;
    for (const auto& child : storage().itemsForParent(this))
        if (auto path = child->filePath())
            known.insert(*path);

    const auto types = filterTypes();
    std::vector<std::string> entries;
    std::error_code error;
    if (auto own = filePath())
        for (fs::directory_iterator it(*own, error), end; !error && it != end; it.increment(error))
            entries.push_back(it->path().string());
    for (const auto& path : entries) {
        if (known.count(path))
            continue;
        if (recursive && isSystemDirectory(path)) {
            if (systemFolderLoops(path, filePath().value_or(std::string())))
                continue;
            auto folder = storage().addLinkToFolder(path);
            if (!folder)
                continue;
            // The filter and the recursion must be set before the sub-folder's own reload, which
            // reads them.
            folder->setReadOnly(true);
            folder->setRecursiveLoading(true);
            folder->setFilterTypes(types);
            addSubitem(folder);
            folder->setAttributeValue("Icon", "mmcatalog_linkedfolder");
            // The sub-folder lists its files now, so that the folder shows every file below it at once.
            folder->reloadSubitems();
        } else if (!types.empty() && isFile(path)) {
            const std::string extension = fs::path(path).extension().string();
            // "photo.png" is looked up as "png"; a name without an extension, or ending in a bare
            // dot, is skipped.
            if (extension.size() < 2 || std::find(types.begin(), types.end(), extension.substr(1)) == types.end())
                continue;
            if (auto item = storage().addLinkToFile(path))
                addSubitem(item);
        }
    }
    setLoaded(true);
    m_reloading = false;
}
