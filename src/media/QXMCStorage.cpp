/*
 * Builds the media catalog from property lists and packages, answers queries on it and writes the
 * user's changes back. loadData merges the sources by identifier, turns the entries into items,
 * drops user items whose files are gone and fills the recent and favourite folders; queries
 * trigger it on first use through ensureLoaded. Lists of children are worked out from parent
 * identifiers and cached in m_subitemsCache, which has to be purged when an item moves or goes.
 * m_items is accessed under m_itemsMutex, which must not be held while calling methods that lock
 * it themselves. flushStorage stores user items whole, but only the changed attributes of other
 * items.
 */
#include "media/QXMCStorage.h"

#include "media/QXMCCache.h"
#include "media/QXMCFolder.h"
#include "media/QXMCImage.h"
#include "media/QXMCLink.h"
#include "media/QXMCMedia.h"
#include "media/QXMCPackage.h"
#include "media/QXMCSmartFolder.h"
#include "media/QXMCSystemFolder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UUID.h"
#include "platform/text/TextUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using platform::PropertyValue;

namespace {

// Key in m_subitemsCache for the list of items that have no parent.
constexpr const char* RootKey = "Root";

bool storageIsRegularFile(const std::string& path) {
    // The error_code overload turns a missing or unreachable path into false instead of an
    // exception.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool storageIsDirectory(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

PropertyValue readPropertyList(const std::string& path) {
    PropertyValue value;
    // A missing file and one that fails to parse both give an empty value, so callers test the
    // type before use.
    if (!storageIsRegularFile(path) || !PropertyValue::fromXMLPropertyListFile(path, value))
        return {};
    return value;
}

PropertyValue::Dictionary storageReadDictionary(const std::string& path) {
    PropertyValue value = readPropertyList(path);
    // Anything but a dictionary becomes an empty one, so callers can search or loop over the
    // result without further checks.
    return value.isDictionary() ? value.dictionaryValue() : PropertyValue::Dictionary();
}

std::string storageLowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Overrides laid into an entry's "Attributes"; an entry without "Attributes" takes none.
void applyOverrides(PropertyValue::Dictionary& entries, const PropertyValue::Dictionary& overrides) {
    for (const auto& [identifier, attributes] : overrides) {
        auto entry = entries.find(identifier);
        // Overrides for identifiers that are not in entries are skipped, so an override cannot
        // create an entry.
        if (entry == entries.end() || !entry->second.isDictionary() || !attributes.isDictionary())
            continue;
        // This is a copy, as is merged below, so the result has to be stored back at both levels.
        auto dictionary = entry->second.dictionaryValue();
        auto own = dictionary.find("Attributes");
        if (own == dictionary.end() || !own->second.isDictionary())
            continue;
        auto merged = own->second.dictionaryValue();
        // Single keys are replaced and the rest stay: Name A and Keywords k with an override of
        // Name B give Name B and Keywords k.
        for (const auto& [key, value] : attributes.dictionaryValue())
            merged[key] = value;
        dictionary["Attributes"] = merged;
        entry->second = dictionary;
    }
}

std::vector<std::string> packagesInFolder(const std::string& folder) {
    std::vector<std::string> packages;
    std::error_code error;
    // A folder that is missing or can't be read sets error and ends the loop, which leaves the
    // list empty or as far as it got.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= 4 && name.ends_with("qxmc") && storageIsDirectory(it->path().string()))
            packages.push_back(it->path().string());
    }
    return packages;
}

void removeFile(const std::string& path) {
    // Failure is swallowed: callers go on whether or not the file could be removed.
    std::error_code error;
    if (fs::exists(path, error))
        fs::remove(path, error);
}

} // namespace

QXMCStorage::QXMCStorage() = default;

QXMCStorage& QXMCStorage::sharedInstance() {
    // The instance is never deleted, so no destructor runs at exit. Saving depends on
    // applicationWillTerminate.
    static QXMCStorage* storage = new QXMCStorage();
    return *storage;
}

std::string QXMCStorage::uniqueId() {
    return platform::UUID().string();
}

std::string QXMCStorage::pathForUserStorage() {
    return platform::FileManager::applicationSupportDirectory() + "/mmc";
}

std::string QXMCStorage::pathForApplicationStorage() {
    std::string dirs;
    if (const char* value = std::getenv("XDG_DATA_DIRS"); value && *value)
        dirs = value;
    // Only the first directory counts: /opt/share:/usr/share gives /opt/share/plexmora/mmc. An
    // unset variable, an empty first entry or a relative one falls back to /usr/local/share.
    std::string first = dirs.substr(0, dirs.find(':'));
    if (first.empty() || first.front() != '/')
        first = "/usr/local/share";
    return first + "/plexmora/mmc";
}

std::string QXMCStorage::pathForCacheFile(const std::string& name) {
    std::string folder = platform::FileManager::cachesDirectory();
    std::error_code error;
    fs::create_directories(folder, error);
    // An empty name gives the folder itself, which is how cache() asks for it.
    return name.empty() ? folder : folder + "/" + name;
}

std::string QXMCStorage::itemTypeForItem(const QXMCItem& item) {
    // Compares exact types. QXMCSmartFolder derives from QXMCFolder, so a cast would report it as
    // a plain Section. A class not listed here gives an empty string. flushStorage writes these
    // names to content.plist, so stored files depend on them.
    const auto& type = typeid(item);
    if (type == typeid(QXMCFolder))
        return "Section";
    if (type == typeid(QXMCImage))
        return "Image";
    if (type == typeid(QXMCLink))
        return "Link";
    if (type == typeid(QXMCSmartFolder))
        return "SmartSection";
    if (type == typeid(QXMCSystemFolder))
        return "SystemFolder";
    if (type == typeid(QXMCMedia))
        return "Media";
    return {};
}

bool QXMCStorage::isKnownItemType(const std::string& type) {
    // The list has to match the names itemTypeForItem returns, including their case.
    for (const char* known : {"Section", "Image", "Link", "SmartSection", "SystemFolder", "Media"})
        if (type == known)
            return true;
    return false;
}

std::optional<std::vector<std::string>> QXMCStorage::fileTypesForMediaType(const std::string& mediaType) {
    const std::string path = platform::Bundle::main().pathForResource("RefFileTypes", "plist");
    auto types = storageReadDictionary(path);
    auto it = types.find(mediaType);
    // Nothing means the media type is not listed, while an empty vector means it is listed without
    // usable extensions. The file is read again on every call.
    if (it == types.end() || !it->second.isArray())
        return std::nullopt;
    std::vector<std::string> extensions;
    for (const auto& value : it->second.arrayValue())
        if (value.isString())
            extensions.push_back(value.stringValue());
    return extensions;
}

std::string QXMCStorage::extensionsForFileTypes(const std::vector<std::string>& fileTypes) {
    std::string text;
    for (const auto& type : fileTypes)
        text += "*." + type + " ";
    return text;
}

std::vector<std::string> QXMCStorage::fileTypesForExtensions(const std::string& extensions) {
    std::vector<std::string> types;
    size_t start = 0;
    // Splits at spaces and keeps the first occurrence of each extension in lower case: "*.JPG
    // *.tiff; *.jpg" gives jpg and tiff. The <= lets a start equal to the size through, where
    // substr still yields an empty piece.
    while (start <= extensions.size()) {
        size_t end = extensions.find(' ', start);
        std::string piece = storageLowercased(platform::trimmedWhitespaceAndNewlines(
            extensions.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (size_t star = piece.find("*."); star != std::string::npos && star + 2 < piece.size()) {
            std::string rest = piece.substr(star + 2);
            auto punct = [](unsigned char c) { return std::ispunct(c) != 0; };
            // Strips punctuation at both ends only, so tar.gz keeps its inner dot, while "*.*"
            // leaves nothing and is dropped.
            while (!rest.empty() && punct(rest.front()))
                rest.erase(rest.begin());
            while (!rest.empty() && punct(rest.back()))
                rest.pop_back();
            if (!rest.empty() && std::find(types.begin(), types.end(), rest) == types.end())
                types.push_back(rest);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return types;
}

int32_t QXMCStorage::referenceTypeForMediaType(const std::string& mediaType) {
    if (mediaType == "VIDEO")
        return 7;
    if (mediaType == "FLASH")
        return 9;
    if (mediaType == "SOUND")
        return 8;
    if (mediaType == "IMAGE")
        return 6;
    if (mediaType == "TEXT")
        return 5;
    // Names outside the list, such as the OTHER kind from newFileItem, have no reference type. The
    // comparison is case-sensitive.
    return -1;
}

void QXMCStorage::ensureLoaded() {
    if (!m_loaded)
        loadData();
}

// Drops the catalog without writing anything, so changes not yet flushed are lost. The next query
// loads it again from the files.
void QXMCStorage::unload() {
    std::unique_lock lock(m_itemsMutex);
    m_items.clear();
    m_loaded = false;
    m_userAttributes.reset();
    m_subitemsCache.clear();
    m_recent = m_favorites = m_search = nullptr;
}

// Merges whole entries by identifier, and a later source replaces an earlier one: root list,
// application packages, shared packages, user packages, content.plist. Items are created only
// after the merge, and the smart folders are looked up last because they need the finished items.
void QXMCStorage::loadData() {
    {
        // The lock ends with this block, as allItems, itemForId and removeItem lock the same mutex
        // further down.
        std::unique_lock lock(m_itemsMutex);
        m_items.clear();
        m_items.reserve(2000);
    }
    m_subitemsCache.clear();
    // Set before the catalog is filled, because allItems and itemsForParent below call
    // ensureLoaded, which would otherwise start loadData again without end.
    m_loaded = true;
    PropertyValue::Dictionary merged;
    const std::string user = pathForUserStorage();
    auto& bundle = platform::Bundle::main();

    // Root list and its overrides.
    std::string rootPath = user + "/qxmcroot.plist";
    // A root list in the user's folder replaces the bundled one entirely; the two are not merged.
    if (!storageIsRegularFile(rootPath))
        rootPath = bundle.pathForResource("qxmcroot", "plist");
    auto root = storageReadDictionary(rootPath);
    PropertyValue::Dictionary rootItems;
    if (auto it = root.find("Root Items"); it != root.end() && it->second.isDictionary())
        rootItems = it->second.dictionaryValue();
    applyOverrides(rootItems, storageReadDictionary(bundle.pathForResource("qxmcroot_attributes", "plist")));
    for (const auto& [identifier, entry] : rootItems)
        merged[identifier] = entry;
    // Maps a role such as RECENT to the identifier of its folder. The folders themselves are
    // resolved at the end, once the items exist.
    std::map<std::string, std::string> roles;
    if (auto it = root.find("Default Roots"); it != root.end() && it->second.isDictionary())
        for (const auto& [role, identifier] : it->second.dictionaryValue())
            if (identifier.isString())
                roles[role] = identifier.stringValue();

    // Packages: the application's, the shared folder's, the user's.
    std::vector<std::string> packages = packagesInFolder(bundle.resourcePath() + "/mmc");
    for (const auto& folder : {pathForApplicationStorage(), user})
        for (auto& package : packagesInFolder(folder))
            packages.push_back(std::move(package));
    // Remembers which package supplied the entry that won, so that the item is created with that
    // package. It has to change together with merged.
    std::map<std::string, std::shared_ptr<QXMCPackage>> packageOfEntry;
    for (const auto& path : packages) {
        auto package = std::make_shared<QXMCPackage>(path);
        auto content = package->content();
        // Applied before the merge, so a package's localized attributes reach only its own
        // entries.
        applyOverrides(content, package->localizedAttributes());
        for (auto& [identifier, entry] : content) {
            merged[identifier] = entry;
            packageOfEntry[identifier] = package;
        }
    }

    // The user's items.
    const std::string contentPath = user + "/content.plist";
    if (storageIsRegularFile(contentPath))
        for (auto [identifier, entry] : storageReadDictionary(contentPath)) {
            if (!entry.isDictionary())
                continue;
            auto dictionary = entry.dictionaryValue();
            // flushStorage does not write this mark, so it is set on each load.
            dictionary["UserItem"] = true;
            merged[identifier] = dictionary;
            // The entry now comes from the user's file, so the item must not be tied to the
            // package that had the same identifier.
            packageOfEntry.erase(identifier);
        }
    // Overrides already in memory are kept, since they may hold changes that have not been
    // written. unload and resetStorage clear them to force a fresh read.
    if (!m_userAttributes)
        m_userAttributes = storageReadDictionary(user + "/attributes.plist");
    // Comes after all sources are merged, so the user's changed attributes win over those of the
    // root list and the packages.
    applyOverrides(merged, *m_userAttributes);

    for (const auto& [identifier, entry] : merged) {
        if (!entry.isDictionary())
            continue;
        auto found = packageOfEntry.find(identifier);
        auto item = QXMCItem::itemWithIdPlistBundle(identifier, entry.dictionaryValue(),
                                                    found == packageOfEntry.end() ? nullptr : found->second);
        // An entry that yields no item is left out of the catalog. The item is built before the
        // lock is taken.
        if (item) {
            std::unique_lock lock(m_itemsMutex);
            m_items[identifier] = item;
        }
    }

    // Clean-up of what has gone.
    ItemList gone;
    for (const auto& item : allItems()) {
        if (item->isSystemFolder() && item->isUserItem()) {
            auto path = item->filePath();
            if (!path || !storageIsDirectory(*path))
                gone.push_back(item);
        } else if (item->isLink() && !dynamic_cast<QXMCLink&>(*item).representedItem()) {
            // removeItem acts on user items only, so a link without a target that came from a
            // package stays.
            gone.push_back(item);
        } else if (item->isUserItem() && !item->isFolder() && !item->isLink()) {
            auto path = item->filePath();
            std::error_code error;
            // A file item also counts as gone when its path now leads to a directory.
            if (!path || !fs::exists(*path, error) || storageIsDirectory(*path))
                gone.push_back(item);
        }
    }
    for (const auto& item : gone)
        removeItem(item);

    auto smart = [&](const char* role) -> std::shared_ptr<QXMCSmartFolder> {
        auto it = roles.find(role);
        // A role that is missing, or that names something other than a smart folder, gives null.
        // Code using these folders has to allow for that.
        return it == roles.end() ? nullptr : std::dynamic_pointer_cast<QXMCSmartFolder>(itemForId(it->second));
    };
    m_recent = smart("RECENT");
    m_favorites = smart("FAVORITES");
    m_search = smart("SEARCH");
    auto fill = [&](const std::shared_ptr<QXMCSmartFolder>& folder, const std::string& file) {
        if (!folder)
            return;
        folder->removeAllSubitems();
        PropertyValue list = readPropertyList(user + "/" + file);
        if (!list.isArray())
            return;
        // Members keep the order of the file. Identifiers that no longer name an item are skipped
        // and so disappear from the file at the next flush.
        for (const auto& identifier : list.arrayValue())
            if (identifier.isString())
                if (auto item = itemForId(identifier.stringValue()))
                    folder->addSubitem(item);
    };
    // The RECENT folder lives in "favorites.plist" and FAVORITES in "recent.plist": stored files depend on it.
    fill(m_recent, "favorites.plist");
    fill(m_favorites, "recent.plist");
    // Covers every item without a parent, the user's own included.
    for (const auto& item : itemsForParent(nullptr))
        item->setReadOnly(true);
}

QXMCStorage::ItemList QXMCStorage::rootItems() {
    return itemsForParent(nullptr);
}

QXMCStorage::ItemList QXMCStorage::allItems() {
    // Must come before the lock, because loadData takes the same mutex exclusively.
    ensureLoaded();
    std::shared_lock lock(m_itemsMutex);
    // The caller gets its own list, so it can add or remove catalog items while looping over it.
    ItemList items;
    items.reserve(m_items.size());
    for (const auto& [identifier, item] : m_items)
        items.push_back(item);
    return items;
}

QXMCStorage::ItemList QXMCStorage::allLinks() {
    ItemList links;
    for (const auto& item : allItems())
        if (item->isLink())
            links.push_back(item);
    return links;
}

QXMCStorage::ItemList QXMCStorage::allLinksForItem(const QXMCItem& item) {
    ItemList links;
    // Links are found by comparing their Target attribute across the whole catalog; there is no
    // index from an item to its links.
    for (const auto& link : allLinks())
        if (link->stringAttribute("Target") == item.uniqueId())
            links.push_back(link);
    return links;
}

QXMCStorage::ItemList QXMCStorage::userItems() {
    ItemList items;
    // Items without a parent are left out, and flushStorage relies on this list. An item just made
    // by addLinkToFile is therefore stored only once it has been given a parent.
    for (const auto& item : allItems())
        if (item->isUserItem() && item->parent())
            items.push_back(item);
    return items;
}

std::shared_ptr<QXMCItem> QXMCStorage::itemForId(const std::string& identifier) {
    {
        // Once loaded, a shared lock is enough. The block releases it before ensureLoaded, which
        // may need the mutex exclusively.
        std::shared_lock lock(m_itemsMutex);
        if (m_loaded) {
            auto it = m_items.find(identifier);
            return it == m_items.end() ? nullptr : it->second;
        }
    }
    ensureLoaded();
    std::shared_lock lock(m_itemsMutex);
    auto it = m_items.find(identifier);
    return it == m_items.end() ? nullptr : it->second;
}

// Collects the children by scanning all items for a matching parent identifier; a null parent asks
// for items that have none. The sorted list is then served from the cache until it is purged, so a
// change of parent or of sort order shows only after purgeCacheForItem.
QXMCStorage::ItemList QXMCStorage::itemsForParent(const QXMCItem* parent) {
    ensureLoaded();
    const std::string key = parent ? parent->uniqueId() : RootKey;
    if (auto it = m_subitemsCache.find(key); it != m_subitemsCache.end())
        return it->second;
    ItemList children;
    for (const auto& item : allItems()) {
        auto parentId = item->parentId();
        if (parent ? parentId == parent->uniqueId() : !parentId)
            children.push_back(item);
    }
    std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
        int order = a->compare(*b);
        // Items that compare equal are ordered by identifier, so the result does not depend on the
        // order in m_items.
        return order != 0 ? order < 0 : a->uniqueId() < b->uniqueId();
    });
    m_subitemsCache[key] = children;
    return children;
}

bool QXMCStorage::hasFolderInItem(const QXMCItem& item) {
    if (!item.isFolder())
        return false;
    // Looks at direct children only, not at deeper levels.
    for (const auto& child : itemsForParent(&item))
        if (child->isFolder())
            return true;
    return false;
}

std::shared_ptr<QXMCSmartFolder> QXMCStorage::recentFolder() {
    ensureLoaded();
    return m_recent;
}

std::shared_ptr<QXMCSmartFolder> QXMCStorage::favoritesFolder() {
    ensureLoaded();
    return m_favorites;
}

std::shared_ptr<QXMCSmartFolder> QXMCStorage::searchFolder() {
    ensureLoaded();
    return m_search;
}

bool QXMCStorage::inFavorites(const QXMCItem& item) {
    auto folder = favoritesFolder();
    return folder && folder->containsItem(item);
}

std::optional<platform::Image> QXMCStorage::iconForIconKey(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    // Held while the image loads, so two threads cannot load the same icon at once.
    std::lock_guard lock(m_iconsMutex);
    auto it = m_iconsCache.find(name);
    if (it != m_iconsCache.end())
        return it->second;
    auto image = platform::Image::named(name);
    // A name without an image is not remembered, so the next call tries to load it again.
    if (image)
        m_iconsCache[name] = image;
    return image;
}

std::optional<platform::Image> QXMCStorage::iconForItem(const QXMCItem& item) {
    if (!item.isFolder())
        return std::nullopt;
    // A folder takes the icon of its parent if there is one, and the general clip-art icon
    // otherwise. Items that are not folders get none.
    if (auto parent = item.parent())
        if (auto icon = parent->icon())
            return icon;
    return iconForIconKey("mmcatalog_clipart");
}

std::optional<platform::Image> QXMCStorage::altIconForItem(const QXMCItem& item) {
    if (!item.isFolder())
        return std::nullopt;
    if (auto parent = item.parent())
        if (auto icon = parent->altIcon())
            return icon;
    return iconForIconKey("mmcatalog_clipart_open");
}

void QXMCStorage::addItem(const std::shared_ptr<QXMCItem>& item) {
    if (!item)
        return;
    // Loading has to come first: loadData empties m_items, so an item stored before it would be
    // lost.
    ensureLoaded();
    std::unique_lock lock(m_itemsMutex);
    m_items[item->uniqueId()] = item;
}

std::shared_ptr<QXMCFolder> QXMCStorage::addGroup() {
    auto folder = std::make_shared<QXMCFolder>(uniqueId(), Dictionary(), std::nullopt, nullptr);
    addItem(folder);
    return folder;
}

std::shared_ptr<QXMCSystemFolder> QXMCStorage::addLinkToFolder(const std::string& path) {
    if (path.empty())
        return nullptr;
    Dictionary attributes{{"FileName", path}, {"Name", fs::path(path).filename().string()}};
    auto folder = std::make_shared<QXMCSystemFolder>(uniqueId(), attributes, std::nullopt, nullptr);
    // Without this mark flushStorage would not store the folder and removeItem would refuse to
    // remove it. The path itself is not checked here; loadData drops the folder if its directory
    // is gone.
    folder->setUserItem(true);
    addItem(folder);
    return folder;
}

// Picks the class by extension: one listed under IMAGE gives a QXMCImage, anything else a
// QXMCMedia whose MediaFileType is the first of SOUND, VIDEO and FLASH that lists it, or OTHER.
// The item is not in the catalog until the caller adds it.
std::shared_ptr<QXMCItem> QXMCStorage::newFileItem(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    auto inList = [&](const char* type) {
        auto types = fileTypesForMediaType(type);
        return types && std::find(types->begin(), types->end(), extension) != types->end();
    };
    Dictionary attributes{{"FileName", path}, {"Name", fs::path(path).filename().string()}};
    if (!extension.empty() && inList("IMAGE"))
        return std::make_shared<QXMCImage>(uniqueId(), attributes, std::nullopt, nullptr);
    std::string kind = "OTHER";
    for (const char* type : {"SOUND", "VIDEO", "FLASH"})
        if (!extension.empty() && inList(type)) {
            kind = type;
            break;
        }
    attributes["MediaFileType"] = kind;
    return std::make_shared<QXMCMedia>(uniqueId(), attributes, std::nullopt, nullptr);
}

std::shared_ptr<QXMCItem> QXMCStorage::addLinkToFile(const std::string& path) {
    std::error_code error;
    if (path.empty() || !fs::exists(path, error) || storageIsDirectory(path))
        return nullptr;
    auto item = newFileItem(path);
    item->setUserItem(true);
    addItem(item);
    return item;
}

std::shared_ptr<QXMCItem> QXMCStorage::addLinkToItem(const std::shared_ptr<QXMCItem>& item) {
    if (!item)
        return nullptr;
    auto target = item;
    // Linking to a link points at the item behind it, so chains do not build up. If that item
    // can't be found, the new link targets the given link.
    if (auto* link = dynamic_cast<QXMCLink*>(item.get()))
        if (auto represented = link->representedItem())
            target = represented;
    auto link =
        std::make_shared<QXMCLink>(uniqueId(), Dictionary{{"Target", target->uniqueId()}}, std::nullopt, nullptr);
    link->setUserItem(true);
    addItem(link);
    return link;
}

void QXMCStorage::purgeCacheForItem(const std::optional<std::string>& identifier) {
    if (!identifier || identifier->empty()) {
        m_subitemsCache.clear();
        return;
    }
    // Matches by prefix, so purging A1 also drops a list cached for A12. Dropping too much only
    // costs a new scan in itemsForParent.
    std::erase_if(m_subitemsCache, [&](const auto& entry) { return entry.first.starts_with(*identifier); });
}

void QXMCStorage::purgeCacheForItemAndParent(const QXMCItem& item) {
    purgeCacheForItem(item.uniqueId());
    auto parent = item.parentId();
    purgeCacheForItem(parent ? *parent : std::string(RootKey));
}

// Removes a user item together with its contents and the user's links to it; other items are left
// untouched. The links go while the item is still in the catalog, each through this same method.
void QXMCStorage::removeItem(const std::shared_ptr<QXMCItem>& item) {
    if (!item || !item->isUserItem())
        return;
    // Holds the item until the end, since the reference passed in may belong to a list that is
    // emptied on the way.
    auto keep = item;
    auto parent = item->parentId();
    purgeCacheForItem(parent ? *parent : std::string(RootKey));
    if (auto* folder = dynamic_cast<QXMCFolder*>(item.get()); folder && item->isFolder())
        folder->removeAllSubitems();
    removeAllLinksToItem(*item);
    {
        std::unique_lock lock(m_itemsMutex);
        m_items.erase(item->uniqueId());
    }
    // Both folders can still be null here, because loadData removes missing items before it looks
    // the folders up.
    if (m_recent)
        m_recent->removeSubitem(item);
    if (m_favorites)
        m_favorites->removeSubitem(item);
    purgeCacheForItem(item->uniqueId());
}

void QXMCStorage::removeAllLinksToItem(const QXMCItem& item) {
    for (const auto& link : allLinksForItem(item))
        removeItem(link);
}

void QXMCStorage::postSmartFoldersChanged() {
    platform::NotificationCenter::defaultCenter().post(QXMCSmartFoldersDidChangeNotification);
}

namespace {

std::shared_ptr<QXMCItem> targetOf(const std::shared_ptr<QXMCItem>& item) {
    if (auto* link = dynamic_cast<QXMCLink*>(item.get()))
        if (auto represented = link->representedItem())
            return represented;
    return item;
}

} // namespace

void QXMCStorage::changeMembership(const std::shared_ptr<QXMCSmartFolder>& folder,
                                   const std::shared_ptr<QXMCItem>& item, bool add) {
    // Returns when the folder already is in the wanted state, so an item is not added twice and no
    // notification goes out without a change. A null folder, left by a missing role, is ignored
    // too.
    if (!folder || !item || folder->containsItem(*item) == add)
        return;
    if (add)
        folder->addSubitem(item);
    else
        folder->removeSubitem(item);
    postSmartFoldersChanged();
}

void QXMCStorage::addToRecent(const std::shared_ptr<QXMCItem>& item) {
    changeMembership(recentFolder(), item, true);
}

void QXMCStorage::removeFromRecent(const std::shared_ptr<QXMCItem>& item) {
    changeMembership(recentFolder(), item, false);
}

void QXMCStorage::addToFavorites(const std::shared_ptr<QXMCItem>& item) {
    // The target is stored in place of a link, so an item and the links to it share one entry.
    changeMembership(favoritesFolder(), item ? targetOf(item) : nullptr, true);
}

void QXMCStorage::removeFromFavorites(const std::shared_ptr<QXMCItem>& item) {
    changeMembership(favoritesFolder(), item, false);
}

void QXMCStorage::addToSearchFolder(const std::shared_ptr<QXMCItem>& item) {
    changeMembership(searchFolder(), item ? targetOf(item) : nullptr, true);
}

void QXMCStorage::removeFromSearchFolder(const std::shared_ptr<QXMCItem>& item) {
    changeMembership(searchFolder(), item, false);
}

void QXMCStorage::cleanSearchFolder() {
    if (auto folder = searchFolder())
        folder->removeAllSubitems();
    postSmartFoldersChanged();
}

void QXMCStorage::resetUserSection() {
    // Deletes only the stored file. The user items in memory stay until the next load, and a flush
    // before that writes them again.
    removeFile(pathForUserStorage() + "/content.plist");
}

void QXMCStorage::flushStorage() {
    // Without a loaded catalog there is nothing to store, and going on would replace the user's
    // files with empty ones.
    if (!m_loaded)
        return;
    const std::string user = pathForUserStorage();
    std::error_code error;
    fs::create_directories(user, error);
    auto writeIds = [&](const std::shared_ptr<QXMCSmartFolder>& folder, const std::string& file) {
        // The old file goes first, so a folder that has become empty leaves no outdated list
        // behind.
        removeFile(user + "/" + file);
        if (!folder || folder->subitems().empty())
            return;
        PropertyValue::Array identifiers;
        for (const auto& member : folder->subitems())
            identifiers.push_back(member->uniqueId());
        PropertyValue(identifiers).writeXMLPropertyListFile(user + "/" + file);
    };
    // The file names are crossed here just as in loadData, and the two places have to stay in
    // step.
    writeIds(m_recent, "favorites.plist");
    writeIds(m_favorites, "recent.plist");
    removeFile(user + "/attributes.plist");
    if (m_userAttributes && !m_userAttributes->empty())
        PropertyValue(*m_userAttributes).writeXMLPropertyListFile(user + "/attributes.plist");
    Dictionary content;
    for (const auto& item : userItems()) {
        // Holds what loadData needs to rebuild the item: attributes, type name and, below, the
        // parent.
        Dictionary entry{{"Attributes", item->attributes()}, {"Type", itemTypeForItem(*item)}};
        if (auto parent = item->parentId())
            entry["Parent"] = *parent;
        content[item->uniqueId()] = entry;
    }
    removeFile(user + "/content.plist");
    if (!content.empty())
        PropertyValue(content).writeXMLPropertyListFile(user + "/content.plist");
}

void QXMCStorage::resetStorage() {
    // Runs before the deletions, since the files it writes would otherwise bring the old state
    // back. The user's packages and root list are not touched.
    flushStorage();
    const std::string user = pathForUserStorage();
    for (const char* file : {"favorites.plist", "recent.plist", "attributes.plist"})
        removeFile(user + "/" + file);
    resetUserSection();
    // Has to happen before loadData, which would otherwise apply the overrides still in memory.
    m_userAttributes.reset();
    m_subitemsCache.clear();
    loadData();
    platform::NotificationCenter::defaultCenter().post(QXMCStorageDidChangeNotification);
}

void QXMCStorage::applicationWillTerminate() {
    flushStorage();
    // Tested directly instead of through cache(), which would create a cache just to close it.
    if (m_mmcCache) {
        m_mmcCache->optimize();
        m_mmcCache->close();
    }
}

void QXMCStorage::notifiedOfItemPropertyChangeValue(const QXMCItem& item, const std::string& key,
                                                    const PropertyValue& value) {
    // User items are stored whole by flushStorage. For other items only the changed attributes are
    // recorded, to be laid over the supplied ones at the next load.
    if (item.isUserItem())
        return;
    // Reads the stored overrides before the first change, so that the next flush does not write
    // the new one alone.
    if (!m_userAttributes)
        m_userAttributes = storageReadDictionary(pathForUserStorage() + "/attributes.plist");
    auto& entry = (*m_userAttributes)[item.uniqueId()];
    Dictionary attributes = entry.isDictionary() ? entry.dictionaryValue() : Dictionary();
    attributes[key] = value;
    entry = attributes;
}

void QXMCStorage::notifiedOfItemChangeParentTo(const QXMCItem& item, const std::optional<std::string>& oldParent,
                                               const std::optional<std::string>& newParent) {
    // Three lists may be outdated: the item's own children, those of the old parent and those of
    // the new one. A missing parent stands for the root list.
    purgeCacheForItem(item.uniqueId());
    purgeCacheForItem(oldParent ? *oldParent : std::string(RootKey));
    purgeCacheForItem(newParent ? *newParent : std::string(RootKey));
}

std::shared_ptr<QXMCStorage::SearchContext>
QXMCStorage::searchContextWithKeyword(const std::string& keyword, const std::optional<ItemList>& items) {
    if (keyword.empty())
        return nullptr;
    auto context = std::make_shared<SearchContext>();
    context->keyword = keyword;
    // Searches the given list, even an empty one, and the whole catalog only when no list is
    // given. The items are fixed at this point, so later additions are not found.
    context->items = items ? *items : allItems();
    return context;
}

std::shared_ptr<QXMCItem> QXMCStorage::searchNextForContext(SearchContext& context) {
    const std::string keyword = storageLowercased(context.keyword);
    while (context.next < context.items.size()) {
        // Moves on before testing, so the next call continues after the last hit. With the keyword
        // cat and the items Cat, Dog and Wildcat, the first call returns Cat with next at 1, the
        // second Wildcat with next at 3, and the third null.
        auto item = context.items[context.next++];
        if (item->isFolder())
            continue;
        // Matches part of the name or of the Keywords attribute, ignoring case.
        if (storageLowercased(item->name()).find(keyword) != std::string::npos ||
            storageLowercased(item->stringAttribute("Keywords")).find(keyword) != std::string::npos)
            return item;
    }
    return nullptr;
}

QXMCCache& QXMCStorage::cache() {
    // Created on first use, and only once even when several threads ask at the same time.
    std::call_once(m_cacheOnce, [this] { m_mmcCache = std::make_unique<QXMCCache>(pathForCacheFile("")); });
    return *m_mmcCache;
}

void QXMCStorage::saveInCacheObject(const platform::Image& image, const std::string& key, int schema) {
    cache().saveInCacheObject(image, key, schema);
}

std::optional<platform::Image> QXMCStorage::cachedObjectForKey(const std::string& key) {
    return cache().cachedObjectForKey(key);
}
