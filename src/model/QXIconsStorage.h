#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char QXIconsStorageDidChangeNotification[] = "QXIconsStorageDidChangeNotification";
inline constexpr const char QXIconsStorageDidReloadNotification[] = "QXIconsStorageDidReloadedNotification";
inline constexpr const char QXIconsStorageDidChangeRecentNotification[] = "QXIconsStorageDidChangeRecentNotification";
inline constexpr const char QXIconsCustomStorageDidChangeNotification[] = "QXIconsCustomStorageDidChangeNotification";

// The icon library: the standard icons of the resources ("branch_icons" with "icons_list.plist" and
// "synonyms.plist") merged with the user's custom icons ("branch_icons" in the application-support folder).
// Edits of the custom part stay in memory until flushCustomStorage writes them; a flush makes every other
// storage of the process reload. Main thread only.
class QXIconsStorage {
public:
    // Group names that stand for the recent icons and, in a document's storage, the document's icons.
    static constexpr const char* RecentsName = "recent";
    static constexpr const char* DocumentGroupName = "document";

    struct Group {
        std::string name;
        std::vector<std::string> icons;
        bool exclusive = false;
        bool custom = false;
    };
    enum class Mode { Stored, New, Removed };
    struct Icon {
        std::string file;
        std::string toolTip;
        bool custom = false;
        std::optional<platform::Image> image;
        Mode mode = Mode::Stored;
    };

    QXIconsStorage();
    virtual ~QXIconsStorage();
    QXIconsStorage(const QXIconsStorage&) = delete;
    QXIconsStorage& operator=(const QXIconsStorage&) = delete;

    // The user's folder, and the resources' folder (none when it is not a folder).
    static std::string customStoragePath();
    static std::optional<std::string> standardStoragePath();

    static platform::Size iconSize() { return {16, 16}; }
    // At most 512 by 512 points.
    static bool canUseAsIcon(const platform::Image& image);

    virtual std::vector<std::string> names();
    virtual std::string toolTipForName(const std::string& name);
    // Former names do not count.
    virtual bool hasIconForName(const std::string& name);
    std::optional<std::string> synonymForName(const std::string& name) const;
    // Loaded from its file on first use (a former name resolves through the synonyms).
    virtual std::optional<platform::Image> iconForName(const std::string& name);
    // Names without an image are left out.
    std::vector<platform::Image> iconsForNames(const std::vector<std::string>& names);
    // The bytes of the icon's file and its extension; none for an unknown name or a missing file.
    std::optional<platform::Data> loadDataIconForFileName(const std::string& name, std::string* type = nullptr) const;

    // The group names in order (empty before the library is loaded).
    virtual std::vector<std::string> groups();
    // "recent" gives the recent icons; none for an unknown group.
    virtual std::optional<std::vector<std::string>> namesForGroup(const std::string& group);
    virtual bool isCustomGroup(const std::string& group) const;
    virtual bool isExclusiveGroup(const std::string& group) const;
    std::string titleForGroup(const std::string& group) const;

    // Recent icons, most recent first ("qx_recent_icons", at most "qxmaxrecent", 9 when unset).
    static std::vector<std::string> recents();
    void addToRecent(const std::string& name);
    void removeFromRecent(const std::string& name);

    bool isPresentGroupName(const std::string& name);
    bool isPresentIconName(const std::string& name) const;
    bool isCustomIconName(const std::string& name) const;
    // The first custom group that lists the icon.
    const Group* parentGroupForIcon(const std::string& name) const;
    const std::vector<Group>& customGroups() const { return m_customGroups; }
    const Group* customGroupForName(const std::string& name) const;
    // The custom records, with unsaved edits.
    const std::map<std::string, Icon>& customStorage() const { return m_customStorage; }

    // --- Editing the custom library; each answers whether it was done. ---
    bool setExclusiveForGroup(bool exclusive, const std::string& group);
    bool setNameForGroup(const std::string& name, const std::string& oldName);
    bool setNameForIcon(const std::string& name, const std::string& oldName);
    // An index outside the list appends.
    bool addGroupToIndex(const std::string& name, long index);
    bool addGroup(const std::string& name) { return addGroupToIndex(name, -1); }
    bool removeGroup(const std::string& name);
    bool moveGroupAtIndex(long from, long to);
    bool moveIconFromIndex(long from, const std::string& fromGroup, long to, const std::string& toGroup);
    bool removeIconAtIndex(long index, const std::string& group);
    bool insertIconToIndex(const std::string& name, long index, const std::string& group);
    // The unique name the image was added under; none without an image, a name or a custom group.
    std::optional<std::string> addImage(const platform::Image& image, const std::string& preferredName,
                                        const std::string& group, long index = -1);
    std::string makeUniqueGroupName(const std::string& name);
    std::string makeUniqueIconName(const std::string& name) const;

    // --- Persistence ---
    void loadStorage();
    void loadCustomStorage();
    void reloadStorage();
    // Writes new images as ICO files, deletes removed ones and writes the custom list. False with the
    // reason when the folder or the list cannot be written (the edits then stay in memory).
    bool flushCustomStorage(platform::Error* error = nullptr);

protected:
    const Icon* recordForName(const std::string& name);

private:
    void markRemoved(const std::string& name);
    void applyCustomItems();
    void applyChangesToMainStorage();
    std::string iconFolderFor(const Icon& icon) const;

    bool m_loaded = false;
    std::map<std::string, Icon> m_iconStorage;
    std::vector<Group> m_groups;
    std::vector<std::string> m_names;
    std::map<std::string, std::string> m_synonyms;
    bool m_customLoaded = false;
    std::map<std::string, Icon> m_customStorage;
    std::vector<Group> m_customGroups;
    std::vector<std::string> m_customNames;
    platform::NotificationCenter::Token m_observer{};
};
