/*
 * Builds and serves the catalogue of templates. The first sharedStorage() call loads the packs,
 * then scans the user's folders into a dynamic category and puts "All" in front of the list. Items
 * live in one map keyed by file path, while categories hold only paths, so a change to one usually
 * needs the matching change to the other. updateDynamicItems() can run again at any time to rescan
 * the user's folders without reloading the packs, and it posts a notification when the list is
 * complete.
 */
#include "shell/QXTemplateStorage.h"

#include "document/QXDocument.h"
#include "model/QXTemplatePack.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/QXPreferences.h"
#include "shell/QXTemplateFolder.h"
#include "shell/QXTemplateItem.h"
#include "utilities/HSZipArchive.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::unique_ptr<QXTemplateStorage>& sharedStorageSlot() {
    static std::unique_ptr<QXTemplateStorage> storage;
    return storage;
}

std::string storageLowered(std::string text) {
    for (auto& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Looks at the entry itself and not at a link's target, so a symbolic link to a file gives false.
// A missing path gives false too, without an exception.
bool isPlainFile(const fs::path& path) {
    std::error_code code;
    return fs::is_regular_file(fs::symlink_status(path, code));
}

std::string allTitle() {
    return platform::localizedString("All");
}

} // namespace

QXTemplateStorage& QXTemplateStorage::sharedStorage() {
    auto& slot = sharedStorageSlot();
    if (!slot) {
        // The slot is filled before load() runs, because load() ends in a notification: an
        // observer that calls sharedStorage() then gets this instance instead of starting a second
        // load.
        slot.reset(new QXTemplateStorage());
        slot->load();
    }
    return *slot;
}

// Ends the life of the shared instance, and with it references from sharedStorage() and the
// storage pointer that its categories keep. The next sharedStorage() call loads everything again.
void QXTemplateStorage::reset() {
    sharedStorageSlot().reset();
}

bool QXTemplateStorage::isSupportedType(const std::string& path) {
    static const char* const extensions[] = {".qxp", ".qxd", ".zvd", ".zvdx", ".zvtx"};
    // Only the last suffix counts, with its dot: "Plan.QXD" gives ".qxd" and matches, while
    // "plan.qxd.bak" gives ".bak" and does not.
    const std::string extension = storageLowered(fs::path(path).extension().string());
    return std::any_of(std::begin(extensions), std::end(extensions), [&](const char* e) { return extension == e; });
}

std::optional<platform::Image> QXTemplateStorage::previewImageForPath(const std::string& path) {
    // An image beside the file wins over one inside it: for "/t/Map.qxp" this tries "/t/Map.jpg",
    // then "/t/Map.png". One that cannot be read falls through to the next source, and at the end
    // to the stock image.
    for (const char* extension : {".jpg", ".png"}) {
        fs::path beside = fs::path(path).replace_extension(extension);
        if (isPlainFile(beside))
            if (auto image = platform::Image::withContentsOfFile(beside.string()))
                return image;
    }
    if (auto archive = HSZipArchive::withFilePath(path))
        for (const char* entry : {"preview.png", "preview.jpg", "preview"})
            if (auto data = archive->dataByPath(entry))
                if (auto image = platform::Image::withData(*data))
                    return image;
    return platform::Image::named("qx_qxd");
}

std::vector<std::string> QXTemplateStorage::userTemplateFolders() {
    std::vector<std::string> folders{QXPreferences::userTemplatesFolder()};
    const std::string saved = QXDocument::userTemplatesFolder();
    std::error_code code;
    // equivalent() compares the directories on disk, so two spellings of one folder are listed
    // once. If the comparison fails, as for a folder that does not exist, it returns false and the
    // saved folder is added as well.
    if (!saved.empty() && (folders.front().empty() || !fs::equivalent(folders.front(), saved, code)))
        folders.push_back(saved);
    folders.erase(std::remove(folders.begin(), folders.end(), std::string()), folders.end());
    return folders;
}

void QXTemplateStorage::load() {
    m_items.clear();
    m_categories.clear();
    m_dynamics.clear();
    m_packProblems.clear();
    // Bundled packs go first so that their categories precede those of installed packs;
    // defaultTemplateItem() falls back on the category right after "All", which makes this order
    // matter.
    for (const auto& path : QXTemplatePack::bundledPackPaths())
        loadPack(path);
    for (const auto& path : QXTemplatePack::installedPackPaths())
        loadPack(path);
    updateDynamicItems();
}

void QXTemplateStorage::loadPack(const std::string& path) {
    platform::Error error;
    auto pack = QXTemplatePack::withFilePath(path, &error);
    std::string folder = pack ? pack->resourceFolder(&error) : std::string();
    // A pack that cannot be opened and one without a resource folder both end up here with an
    // empty string. The error is kept and the remaining packs still load.
    if (folder.empty()) {
        m_packProblems.push_back(error);
        return;
    }
    const auto& plist = pack->propertyList();
    const auto& templates = plist.at("Templates").dictionaryValue();
    // Maps the pack's template ids to file paths. Categories name their members by id, so a
    // template skipped below also disappears from them, and ids of other packs are not mixed in.
    std::map<std::string, std::string> loaded;
    for (const auto& [id, value] : templates) {
        if (!value.isDictionary() || !value["FileName"].isString())
            continue;
        const std::string& fileName = value["FileName"].stringValue();
        const fs::path file = fs::path(folder) / fileName;
        // The file name is checked like the pack's entries: nothing outside the unpacked folder is opened.
        if (fileName.empty() || fileName.front() == '/' || fileName.find("..") != std::string::npos ||
            !isPlainFile(file))
            continue;
        auto record = value.dictionaryValue();
        record["AbsolutePath"] = platform::PropertyValue(file.string());
        auto item = std::make_shared<QXTemplateItem>(record);
        item->setFilePath(file.string());
        m_items[file.string()] = item;
        loaded[id] = file.string();
    }
    auto categories = plist.find("Categories");
    if (categories == plist.end() || !categories->second.isDictionary())
        return;
    std::vector<std::string> ids;
    for (const auto& [id, value] : categories->second.dictionaryValue())
        ids.push_back(id);
    // Orders by id, not by the displayed name, ignoring case and following the collation of the
    // current C locale. Ids that compare equal, such as "maps" and "Maps", keep the order in which
    // they were collected.
    std::stable_sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
        return std::strcoll(storageLowered(a).c_str(), storageLowered(b).c_str()) < 0;
    });
    for (const auto& id : ids) {
        const auto& category = categories->second.dictionaryValue().at(id);
        if (!category.isDictionary())
            continue;
        std::vector<std::string> paths;
        if (category["Templates"].isArray())
            for (const auto& member : category["Templates"].arrayValue())
                if (member.isString())
                    if (auto found = loaded.find(member.stringValue()); found != loaded.end())
                        paths.push_back(found->second);
        const std::string title = category["Name"].isString() ? category["Name"].stringValue() : id;
        m_categories.push_back(std::make_shared<QXTemplateFolder>(*this, title, paths));
    }
}

// Adds the folder's own template files to both the paths and m_items; subfolders are not entered.
// An unreadable folder leaves both unchanged.
void QXTemplateStorage::addUserTemplates(const std::string& folder, std::vector<std::string>& paths) {
    auto names = platform::FileManager::defaultManager().contentsOfDirectory(folder);
    if (!names)
        return;
    for (const auto& name : *names) {
        const fs::path path = fs::path(folder) / name;
        if (!isSupportedType(name) || !isPlainFile(path))
            continue;
        // A path already listed keeps its item, and with it the preview that item has loaded, so a
        // rescan creates items for new files only.
        if (std::find(paths.begin(), paths.end(), path.string()) != paths.end())
            continue;
        platform::PropertyValue::Dictionary record{{"FileName", platform::PropertyValue(name)},
                                                   {"Name", platform::PropertyValue(path.stem().string())}};
        auto item = std::make_shared<QXTemplateItem>(record);
        item->setFilePath(path.string());
        item->setUserItem(true);
        m_items[path.string()] = item;
        paths.push_back(path.string());
    }
}

void QXTemplateStorage::loadUserFolders() {
    std::vector<std::string> paths;
    for (const auto& folder : userTemplateFolders()) {
        std::error_code code;
        if (fs::is_directory(folder, code))
            addUserTemplates(folder, paths);
    }
    // Without templates no category is made and m_dynamics stays empty, so the next
    // updateDynamicItems() comes back here and tries again.
    if (paths.empty())
        return;
    auto category = std::make_shared<QXTemplateFolder>(*this, platform::localizedString("User templates"), paths);
    category->setMarker(true);
    m_categories.push_back(category);
    // Both lists share the same object, so new paths set during a rescan show up in m_categories
    // without replacing the category.
    m_dynamics.push_back(category);
}

void QXTemplateStorage::updateDynamicItems() {
    if (m_dynamics.empty()) {
        loadUserFolders();
    } else {
        for (const auto& category : m_dynamics) {
            auto paths = category->pathes();
            // Folders of the known templates are scanned again even if the preferences no longer
            // name them. Each parent is taken once: "/t/a.qxp" and "/t/b.qxp" give just "/t".
            std::vector<std::string> folders;
            for (const auto& path : paths) {
                std::string parent = fs::path(path).parent_path().string();
                if (std::find(folders.begin(), folders.end(), parent) == folders.end())
                    folders.push_back(parent);
            }
            // The configured folders are looked at too, so templates saved into a folder that had none yet
            // appear as well.
            for (const auto& folder : userTemplateFolders())
                if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                    folders.push_back(folder);
            std::vector<std::string> kept;
            for (const auto& path : paths) {
                if (isPlainFile(path))
                    kept.push_back(path);
                else
                    m_items.erase(path);
            }
            for (const auto& folder : folders)
                addUserTemplates(folder, kept);
            // The category stays even when no path is left; later rescans still look at the
            // configured folders and can fill it again.
            category->setPathes(kept);
        }
    }
    // Also after the first scan, so a "User templates" category made later is under "All" at once.
    rebuildFrontCategories();
    platform::NotificationCenter::defaultCenter().post(QXTemplateStorageStateDidChangeNotificationName, this);
}

void QXTemplateStorage::rebuildFrontCategories() {
    // The previous "All" is recognised by its title and removed first, otherwise it would become a
    // sub-category of the new one.
    if (!m_categories.empty() && m_categories.front()->title() == allTitle())
        m_categories.erase(m_categories.begin());
    std::shared_ptr<QXTemplateFolder> basic;
    if (!m_categories.empty() && m_categories.front()->title() == platform::localizedString("Basic")) {
        basic = m_categories.front();
        m_categories.erase(m_categories.begin());
    }
    if (basic)
        m_categories.insert(m_categories.begin(), basic);
    // Takes a copy of the list before "All" itself is inserted, so it holds just the real
    // categories. A category added later is under "All" only after another rebuild.
    auto all = std::make_shared<QXTemplateFolder>(*this, allTitle(), m_categories);
    all->setMarker(true);
    m_categories.insert(m_categories.begin(), all);
}

std::shared_ptr<QXTemplateFolder> QXTemplateStorage::categoriesAtIndex(size_t index) const {
    return index < m_categories.size() ? m_categories[index] : nullptr;
}

std::shared_ptr<QXTemplateItem> QXTemplateStorage::itemAtPath(const std::string& path) const {
    auto found = m_items.find(path);
    return found == m_items.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<QXTemplateItem>> QXTemplateStorage::itemsForCategoryIndexes(
    const std::set<size_t>& indexes, std::vector<std::pair<size_t, size_t>>* ranges, std::set<size_t>* used) const {
    std::set<size_t> chosen = indexes;
    // A single index whose category has sub-categories is replaced by their positions: with two
    // categories under "All", {0} becomes {1, 2}. With several indexes nothing is expanded, and
    // "All" then adds an empty range because it has no paths.
    if (chosen.size() == 1)
        if (auto category = categoriesAtIndex(*chosen.begin()); category && category->numberOfFolders() > 0) {
            chosen.clear();
            for (const auto& folder : category->folders())
                for (size_t index = 0; index < m_categories.size(); ++index)
                    if (m_categories[index] == folder)
                        chosen.insert(index);
        }
    std::vector<std::shared_ptr<QXTemplateItem>> result;
    if (ranges)
        ranges->clear();
    for (size_t index : chosen) {
        if (index >= m_categories.size())
            continue;
        // Each range is (start, count) in the result. Categories of 3 and 2 different items give
        // (0, 3) and (3, 2); if one item of the second is already in the first, it is not repeated
        // and the second range is (3, 1).
        const size_t start = result.size();
        for (const auto& item : m_categories[index]->items())
            if (std::find(result.begin(), result.end(), item) == result.end())
                result.push_back(item);
        if (ranges)
            ranges->emplace_back(start, result.size() - start);
    }
    if (used)
        *used = chosen;
    return result;
}

std::shared_ptr<QXTemplateItem> QXTemplateStorage::defaultTemplateItem() const {
    // The preferred template counts only while some category lists its path; otherwise the first
    // item of the category after "All" is used. The result is null when there is no such category
    // or it is empty.
    const std::string path = QXPreferences::defaultUserTemplate();
    if (!path.empty())
        for (const auto& category : m_categories)
            for (const auto& item : category->items())
                if (item->filePath() == path)
                    return item;
    if (m_categories.size() < 2)
        return nullptr;
    auto items = m_categories[1]->items();
    return items.empty() ? nullptr : items.front();
}

bool QXTemplateStorage::isDynamicFolder(const QXTemplateFolder& folder) const {
    // Compares addresses, not titles, so a pack category that is also called "User templates" is
    // not taken for dynamic.
    return std::any_of(m_dynamics.begin(), m_dynamics.end(), [&](const auto& d) { return d.get() == &folder; });
}

void QXTemplateStorage::setMode(int64_t mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    // For the shared instance reset() destroys this very object, so no member may be used after it
    // and callers must fetch sharedStorage() again. Setting the same mode returns earlier and
    // keeps the loaded templates.
    if (sharedStorageSlot().get() == this)
        reset();
}
