#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Image.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

class QXMCCache;
class QXMCFolder;
class QXMCItem;
class QXMCSmartFolder;
class QXMCSystemFolder;

// Posted (no object) after every change of a smart folder's members, and after a reset reloaded the catalog.
inline constexpr const char* QXMCSmartFoldersDidChangeNotification = "QXMCSmartFoldersDidChange";
inline constexpr const char* QXMCStorageDidChangeNotification = "QXMCStorageDidChange";

// The one media catalog of the application: packages of the application's resources ("mmc/*.qxmc", root list
// "qxmcroot.plist"), of the shared folder ($XDG_DATA_DIRS' first entry + "plexmora/mmc") and of the user's folder
// ($XDG_DATA_HOME/plexmora/mmc), later ones overriding earlier ones item by item, then the user's own items and
// changes. Loaded on first use; the user's part is written back by flushStorage (at termination and on reset).
// Items, the child lists and the smart folders change on the main thread only; the worker threads look items up
// by id and step searches, which the item index's lock makes safe.
class QXMCStorage {
public:
    using Dictionary = platform::PropertyValue::Dictionary;
    using ItemList = std::vector<std::shared_ptr<QXMCItem>>;

    static QXMCStorage& sharedInstance();
    // Installs the storage as the model's and the views' media library (QXMediaLibraryGlue).
    static void installGlue();

    static std::string uniqueId();
    static std::string pathForUserStorage();
    static std::string pathForApplicationStorage();
    // The application's cache folder plus the name; the folder is made when missing.
    static std::string pathForCacheFile(const std::string& name);
    static std::string itemTypeForItem(const QXMCItem& item);
    static bool isKnownItemType(const std::string& type);
    static std::optional<std::vector<std::string>> fileTypesForMediaType(const std::string& mediaType);
    static std::string extensionsForFileTypes(const std::vector<std::string>& fileTypes);
    static std::vector<std::string> fileTypesForExtensions(const std::string& extensions);
    static int32_t referenceTypeForMediaType(const std::string& mediaType);

    void loadData();
    ItemList rootItems();
    ItemList allItems();
    ItemList allLinks();
    ItemList allLinksForItem(const QXMCItem& item);
    ItemList userItems();
    std::shared_ptr<QXMCItem> itemForId(const std::string& identifier);
    // Sorted children, cached; null lists the root items.
    ItemList itemsForParent(const QXMCItem* parent);
    bool hasFolderInItem(const QXMCItem& item);
    std::shared_ptr<QXMCSmartFolder> recentFolder();
    std::shared_ptr<QXMCSmartFolder> favoritesFolder();
    std::shared_ptr<QXMCSmartFolder> searchFolder();
    bool inFavorites(const QXMCItem& item);
    std::optional<platform::Image> iconForIconKey(const std::string& name);
    std::optional<platform::Image> iconForItem(const QXMCItem& item);
    std::optional<platform::Image> altIconForItem(const QXMCItem& item);

    void addItem(const std::shared_ptr<QXMCItem>& item);
    std::shared_ptr<QXMCFolder> addGroup();
    std::shared_ptr<QXMCSystemFolder> addLinkToFolder(const std::string& path);
    std::shared_ptr<QXMCItem> addLinkToFile(const std::string& path);
    std::shared_ptr<QXMCItem> addLinkToItem(const std::shared_ptr<QXMCItem>& item);
    void removeItem(const std::shared_ptr<QXMCItem>& item);
    void removeAllLinksToItem(const QXMCItem& item);
    void addToRecent(const std::shared_ptr<QXMCItem>& item);
    void removeFromRecent(const std::shared_ptr<QXMCItem>& item);
    void addToFavorites(const std::shared_ptr<QXMCItem>& item);
    void removeFromFavorites(const std::shared_ptr<QXMCItem>& item);
    void addToSearchFolder(const std::shared_ptr<QXMCItem>& item);
    void removeFromSearchFolder(const std::shared_ptr<QXMCItem>& item);
    void cleanSearchFolder();
    void resetUserSection();
    void resetStorage();
    void flushStorage();
    // Flushes and empties the thumbnail cache.
    void applicationWillTerminate();
    // Forgets everything in memory (tests that change the folders between loads).
    void unload();

    void notifiedOfItemPropertyChangeValue(const QXMCItem& item, const std::string& key,
                                           const platform::PropertyValue& value);
    void notifiedOfItemChangeParentTo(const QXMCItem& item, const std::optional<std::string>& oldParent,
                                      const std::optional<std::string>& newParent);

    // A step-wise search; null for an empty keyword. Without items the whole catalog is searched.
    struct SearchContext {
        std::string keyword;
        ItemList items;
        size_t next = 0;
    };
    std::shared_ptr<SearchContext> searchContextWithKeyword(const std::string& keyword,
                                                            const std::optional<ItemList>& items = std::nullopt);
    // The next non-folder whose name or "Keywords" holds the keyword, ignoring case; null when exhausted. Safe on
    // a worker thread.
    std::shared_ptr<QXMCItem> searchNextForContext(SearchContext& context);

    void saveInCacheObject(const platform::Image& image, const std::string& key, int schema = 0);
    std::optional<platform::Image> cachedObjectForKey(const std::string& key);
    QXMCCache& cache();

    // Windows-edition clip-art paths (components such as mmc, 01.Clipart, 05.Animals, cat.png): the matching
    // picture's file or its "mmc:" reference. No separator means a backslash.
    std::optional<std::string> systemPathFromWindowsPath(const std::string& path,
                                                         const std::optional<std::string>& separator = std::nullopt);
    std::optional<std::string> mmcPathFromWindowsPath(const std::string& path,
                                                      const std::optional<std::string>& separator = std::nullopt);
    static std::shared_ptr<QXMCItem> mmcImageItemWithPath(const ItemList& items, const std::string& relativePath);

    QXMCStorage(const QXMCStorage&) = delete;
    QXMCStorage& operator=(const QXMCStorage&) = delete;

private:
    QXMCStorage();
    void ensureLoaded();
    void purgeCacheForItem(const std::optional<std::string>& identifier);
    void purgeCacheForItemAndParent(const QXMCItem& item);
    void postSmartFoldersChanged();
    void changeMembership(const std::shared_ptr<QXMCSmartFolder>& folder, const std::shared_ptr<QXMCItem>& item,
                          bool add);
    std::shared_ptr<QXMCItem> imageItemForWindowsPath(const std::string& path, const std::optional<std::string>& sep);
    std::shared_ptr<QXMCItem> newFileItem(const std::string& path);

    bool m_loaded = false;
    std::unordered_map<std::string, std::shared_ptr<QXMCItem>> m_items;
    mutable std::shared_mutex m_itemsMutex;
    std::optional<Dictionary> m_userAttributes;
    std::map<std::string, ItemList> m_subitemsCache;
    std::map<std::string, std::optional<platform::Image>> m_iconsCache;
    std::mutex m_iconsMutex;
    std::unique_ptr<QXMCCache> m_mmcCache;
    std::once_flag m_cacheOnce;
    std::shared_ptr<QXMCSmartFolder> m_recent, m_favorites, m_search;
};
