#include "model/QXIconsStorage.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "utilities/ICO.h"
#include "utilities/QuennixErrors.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* ListFile = "icons_list.plist";
constexpr const char* NameIDsKey = "ID_STORAGE";
constexpr const char* IconsInfoKey = "INFO_STORAGE";
constexpr const char* GroupsListKey = "GROUPS";
constexpr const char* FileNameKey = "ICON_FILE";
constexpr const char* ToolTipKey = "ICON_TOOLTIP";
constexpr const char* CustomKey = "ICON_CUSTOM";
constexpr const char* GroupNameKey = "groupname";
constexpr const char* IconsNameKey = "icons";
constexpr const char* ExclusiveKey = "exclusive";
constexpr const char* CustomGroupKey = "custom";
constexpr const char* RecentsListKey = "qx_recent_icons";
constexpr const char* MaxRecentsKey = "qxmaxrecent";

// A file name stored in a list names a file inside its folder only.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::vector<std::string> stringList(const platform::PropertyValue& value) {
    std::vector<std::string> list;
    for (auto& item : value.arrayValue())
        if (item.isString())
            list.push_back(item.stringValue());
    return list;
}

platform::PropertyValue::Array stringArray(const std::vector<std::string>& list) {
    return platform::PropertyValue::Array(list.begin(), list.end());
}

std::vector<QXIconsStorage::Group> groupList(const platform::PropertyValue& value) {
    std::vector<QXIconsStorage::Group> groups;
    for (auto& item : value.arrayValue()) {
        if (!item.isDictionary() || !item[GroupNameKey].isString())
            continue;
        groups.push_back({item[GroupNameKey].stringValue(), stringList(item[IconsNameKey]),
                          item[ExclusiveKey].boolValue(), item[CustomGroupKey].boolValue()});
    }
    return groups;
}

platform::PropertyValue readList(const std::string& folder) {
    platform::PropertyValue list;
    auto path = (fs::path(folder) / ListFile).string();
    if (fs::exists(path) && !platform::PropertyValue::fromXMLPropertyListFile(path, list))
        platform::log("The icon list " + path + " cannot be read");
    return list;
}

template <typename List> long indexOf(const List& list, const std::string& name) {
    auto found = std::find(list.begin(), list.end(), name);
    return found == list.end() ? -1 : long(found - list.begin());
}

} // namespace

QXIconsStorage::QXIconsStorage() {
    loadStorage();
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        this, QXIconsCustomStorageDidChangeNotification, nullptr, [this](const platform::Notification& notification) {
            if (notification.object != this)
                reloadStorage();
        });
}

QXIconsStorage::~QXIconsStorage() {
    platform::NotificationCenter::defaultCenter().removeObserverWithToken(m_observer);
}

std::string QXIconsStorage::customStoragePath() {
    return (fs::path(platform::FileManager::applicationSupportDirectory()) / "branch_icons").string();
}

std::optional<std::string> QXIconsStorage::standardStoragePath() {
    auto path = fs::path(platform::Bundle::main().resourcePath()) / "branch_icons";
    std::error_code error;
    if (!fs::is_directory(path, error))
        return std::nullopt;
    return path.string();
}

bool QXIconsStorage::canUseAsIcon(const platform::Image& image) {
    return image.size().width <= 512 && image.size().height <= 512;
}

// --- Loading ---

void QXIconsStorage::loadStorage() {
    if (m_loaded)
        return;
    auto folder = standardStoragePath();
    auto list = folder ? readList(*folder) : platform::PropertyValue();
    // Without a standard library the custom icons still load.
    m_names = stringList(list[NameIDsKey]);
    m_groups = groupList(list[GroupsListKey]);
    for (auto& name : m_names) {
        auto& info = list[IconsInfoKey][name];
        m_iconStorage[name] = {
            info[FileNameKey].stringValue(), info[ToolTipKey].stringValue(), false, {}, Mode::Stored};
    }
    m_synonyms.clear();
    platform::PropertyValue synonyms;
    if (folder &&
        platform::PropertyValue::fromXMLPropertyListFile((fs::path(*folder) / "synonyms.plist").string(), synonyms))
        for (auto& [former, current] : synonyms.dictionaryValue())
            if (current.isString())
                m_synonyms[former] = current.stringValue();
    loadCustomStorage();
    applyCustomItems();
    m_loaded = true;
}

void QXIconsStorage::loadCustomStorage() {
    if (m_customLoaded)
        return;
    auto list = readList(customStoragePath());
    m_customGroups = groupList(list[GroupsListKey]);
    for (auto& group : m_customGroups)
        group.custom = true;
    m_customNames = stringList(list[NameIDsKey]);
    for (auto& name : m_customNames) {
        auto& info = list[IconsInfoKey][name];
        m_customStorage[name] = {
            info[FileNameKey].stringValue(), info[ToolTipKey].stringValue(), true, {}, Mode::Stored};
    }
    m_customLoaded = true;
}

void QXIconsStorage::applyCustomItems() {
    m_groups.insert(m_groups.end(), m_customGroups.begin(), m_customGroups.end());
    m_names.insert(m_names.end(), m_customNames.begin(), m_customNames.end());
    for (auto& [name, icon] : m_customStorage) {
        if (icon.mode == Mode::Removed)
            continue;
        auto copy = icon;
        copy.mode = Mode::Stored;
        m_iconStorage[name] = copy;
    }
}

void QXIconsStorage::applyChangesToMainStorage() {
    m_iconStorage.clear();
    m_groups.clear();
    m_names.clear();
    m_loaded = false;
    loadStorage();
    platform::NotificationCenter::defaultCenter().post(QXIconsStorageDidChangeNotification, this);
}

void QXIconsStorage::reloadStorage() {
    m_iconStorage.clear();
    m_groups.clear();
    m_names.clear();
    m_customStorage.clear();
    m_customGroups.clear();
    m_customNames.clear();
    m_loaded = m_customLoaded = false;
    loadStorage();
    platform::NotificationCenter::defaultCenter().post(QXIconsStorageDidReloadNotification, this);
}

// --- Lookups ---

std::vector<std::string> QXIconsStorage::names() {
    return m_names;
}

std::string QXIconsStorage::toolTipForName(const std::string& name) {
    auto* icon = recordForName(name);
    if (!icon)
        return {};
    return platform::Bundle::main().localizedString(icon->toolTip, {}, "icons");
}

bool QXIconsStorage::hasIconForName(const std::string& name) {
    return m_iconStorage.contains(name);
}

std::optional<std::string> QXIconsStorage::synonymForName(const std::string& name) const {
    auto found = m_synonyms.find(name);
    if (found == m_synonyms.end())
        return std::nullopt;
    return found->second;
}

const QXIconsStorage::Icon* QXIconsStorage::recordForName(const std::string& name) {
    if (auto found = m_iconStorage.find(name); found != m_iconStorage.end())
        return &found->second;
    auto current = synonymForName(name);
    if (!current)
        return nullptr;
    auto found = m_iconStorage.find(*current);
    if (found == m_iconStorage.end())
        return nullptr;
    return &(m_iconStorage[name] = found->second);
}

std::string QXIconsStorage::iconFolderFor(const Icon& icon) const {
    if (icon.custom)
        return customStoragePath();
    return standardStoragePath().value_or(std::string());
}

std::optional<platform::Image> QXIconsStorage::iconForName(const std::string& name) {
    auto* record = recordForName(name);
    if (!record)
        return std::nullopt;
    auto& icon = m_iconStorage[name];
    if (icon.image)
        return icon.image;
    auto folder = iconFolderFor(icon);
    if (folder.empty() || !isPlainFileName(icon.file))
        return std::nullopt;
    icon.image = platform::Image::withContentsOfFile((fs::path(folder) / icon.file).string());
    return icon.image;
}

std::vector<platform::Image> QXIconsStorage::iconsForNames(const std::vector<std::string>& names) {
    std::vector<platform::Image> images;
    for (auto& name : names)
        if (auto image = iconForName(name))
            images.push_back(*image);
    return images;
}

std::optional<platform::Data> QXIconsStorage::loadDataIconForFileName(const std::string& name,
                                                                      std::string* type) const {
    auto found = m_iconStorage.find(name);
    if (found == m_iconStorage.end() || !isPlainFileName(found->second.file))
        return std::nullopt;
    auto folder = iconFolderFor(found->second);
    if (folder.empty())
        return std::nullopt;
    auto path = fs::path(folder) / found->second.file;
    platform::Data data;
    if (!platform::Data::readFile(path.string(), data, false, nullptr))
        return std::nullopt;
    if (type) {
        *type = path.extension().string();
        if (!type->empty())
            type->erase(0, 1);
    }
    return data;
}

std::vector<std::string> QXIconsStorage::groups() {
    std::vector<std::string> names;
    for (auto& group : m_groups)
        names.push_back(group.name);
    return names;
}

std::optional<std::vector<std::string>> QXIconsStorage::namesForGroup(const std::string& group) {
    if (group == RecentsName)
        return recents();
    for (auto& record : m_groups)
        if (record.name == group)
            return record.icons;
    return std::nullopt;
}

bool QXIconsStorage::isCustomGroup(const std::string& group) const {
    for (auto& record : m_groups)
        if (record.name == group)
            return record.custom;
    return false;
}

bool QXIconsStorage::isExclusiveGroup(const std::string& group) const {
    for (auto& record : m_groups)
        if (record.name == group)
            return record.exclusive;
    return false;
}

std::string QXIconsStorage::titleForGroup(const std::string& group) const {
    return platform::Bundle::main().localizedString(group, {}, "icon_groups");
}

bool QXIconsStorage::isPresentGroupName(const std::string& name) {
    return indexOf(groups(), name) >= 0;
}

bool QXIconsStorage::isPresentIconName(const std::string& name) const {
    return indexOf(m_names, name) >= 0;
}

bool QXIconsStorage::isCustomIconName(const std::string& name) const {
    return parentGroupForIcon(name) != nullptr;
}

const QXIconsStorage::Group* QXIconsStorage::parentGroupForIcon(const std::string& name) const {
    for (auto& group : m_customGroups)
        if (indexOf(group.icons, name) >= 0)
            return &group;
    return nullptr;
}

const QXIconsStorage::Group* QXIconsStorage::customGroupForName(const std::string& name) const {
    for (auto& group : m_customGroups)
        if (group.name == name)
            return &group;
    return nullptr;
}

// --- Recent icons ---

std::vector<std::string> QXIconsStorage::recents() {
    return stringList(platform::UserDefaults::standardUserDefaults().objectForKey(RecentsListKey));
}

void QXIconsStorage::addToRecent(const std::string& name) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // A maximum below one keeps the newest icon alone.
    long maximum = defaults.objectForKey(MaxRecentsKey).isNumber() ? long(defaults.integerForKey(MaxRecentsKey)) : 9;
    maximum = std::max(maximum, 1L);
    auto list = recents();
    std::erase(list, name);
    if (long(list.size()) >= maximum)
        list.resize(size_t(maximum - 1));
    list.insert(list.begin(), name);
    defaults.setObjectForKey(stringArray(list), RecentsListKey);
    platform::NotificationCenter::defaultCenter().post(QXIconsStorageDidChangeRecentNotification, this);
}

void QXIconsStorage::removeFromRecent(const std::string& name) {
    auto list = recents();
    if (indexOf(list, name) < 0)
        return;
    std::erase(list, name);
    platform::UserDefaults::standardUserDefaults().setObjectForKey(stringArray(list), RecentsListKey);
    platform::NotificationCenter::defaultCenter().post(QXIconsStorageDidChangeRecentNotification, this);
}

// --- Editing ---

bool QXIconsStorage::setExclusiveForGroup(bool exclusive, const std::string& group) {
    for (auto& record : m_customGroups) {
        if (record.name != group)
            continue;
        record.exclusive = exclusive;
        for (auto& merged : m_groups)
            if (merged.custom && merged.name == group) {
                merged.exclusive = exclusive;
                break;
            }
        platform::NotificationCenter::defaultCenter().post(QXIconsStorageDidChangeNotification, this);
        return true;
    }
    return false;
}

bool QXIconsStorage::setNameForGroup(const std::string& name, const std::string& oldName) {
    if (isPresentGroupName(name))
        return false;
    for (auto& group : m_customGroups) {
        if (group.name == oldName) {
            group.name = name;
            applyChangesToMainStorage();
            return true;
        }
    }
    return false;
}

bool QXIconsStorage::setNameForIcon(const std::string& name, const std::string& oldName) {
    if (name.empty() || isPresentIconName(name))
        return false;
    Group* parent = nullptr;
    for (auto& group : m_customGroups)
        if (indexOf(group.icons, oldName) >= 0) {
            parent = &group;
            break;
        }
    if (!parent)
        return false;
    std::replace(parent->icons.begin(), parent->icons.end(), oldName, name);
    std::replace(m_customNames.begin(), m_customNames.end(), oldName, name);
    if (auto found = m_customStorage.find(oldName); found != m_customStorage.end()) {
        auto record = found->second;
        m_customStorage.erase(found);
        m_customStorage[name] = record;
    }
    applyChangesToMainStorage();
    return true;
}

bool QXIconsStorage::addGroupToIndex(const std::string& name, long index) {
    if (name.empty() || isPresentGroupName(name))
        return false;
    Group group{name, {}, false, true};
    if (index < 0 || index > long(m_customGroups.size()))
        m_customGroups.push_back(group);
    else
        m_customGroups.insert(m_customGroups.begin() + index, group);
    applyChangesToMainStorage();
    return true;
}

void QXIconsStorage::markRemoved(const std::string& name) {
    auto record = m_customStorage.find(name);
    if (record == m_customStorage.end())
        return;
    // An image never written has no file to delete.
    if (record->second.mode == Mode::New)
        m_customStorage.erase(record);
    else
        record->second.mode = Mode::Removed;
}

bool QXIconsStorage::removeGroup(const std::string& name) {
    auto found = std::find_if(m_customGroups.begin(), m_customGroups.end(),
                              [&](const Group& group) { return group.name == name; });
    if (found == m_customGroups.end())
        return false;
    for (auto& icon : found->icons) {
        markRemoved(icon);
        std::erase(m_customNames, icon);
    }
    m_customGroups.erase(found);
    applyChangesToMainStorage();
    return true;
}

bool QXIconsStorage::moveGroupAtIndex(long from, long to) {
    long count = long(m_customGroups.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    if (from == to)
        return true;
    auto group = m_customGroups[size_t(from)];
    m_customGroups.erase(m_customGroups.begin() + from);
    m_customGroups.insert(m_customGroups.begin() + to, group);
    applyChangesToMainStorage();
    return true;
}

bool QXIconsStorage::moveIconFromIndex(long from, const std::string& fromGroup, long to, const std::string& toGroup) {
    auto source = std::find_if(m_customGroups.begin(), m_customGroups.end(),
                               [&](const Group& group) { return group.name == fromGroup; });
    auto target = std::find_if(m_customGroups.begin(), m_customGroups.end(),
                               [&](const Group& group) { return group.name == toGroup; });
    if (source == m_customGroups.end() || target == m_customGroups.end())
        return false;
    if (from < 0 || from >= long(source->icons.size()) || to < 0 || to > long(target->icons.size()))
        return false;
    auto name = source->icons[size_t(from)];
    source->icons.erase(source->icons.begin() + from);
    if (source == target && to > from)
        --to;
    target->icons.insert(target->icons.begin() + to, name);
    applyChangesToMainStorage();
    return true;
}

bool QXIconsStorage::removeIconAtIndex(long index, const std::string& group) {
    auto found = std::find_if(m_customGroups.begin(), m_customGroups.end(),
                              [&](const Group& record) { return record.name == group; });
    if (found == m_customGroups.end() || index < 0 || index >= long(found->icons.size()))
        return false;
    auto name = found->icons[size_t(index)];
    found->icons.erase(found->icons.begin() + index);
    std::erase(m_customNames, name);
    markRemoved(name);
    applyChangesToMainStorage();
    return true;
}

bool QXIconsStorage::insertIconToIndex(const std::string& name, long index, const std::string& group) {
    for (auto& record : m_customGroups) {
        if (record.name != group)
            continue;
        if (index < 0 || index > long(record.icons.size()))
            record.icons.push_back(name);
        else
            record.icons.insert(record.icons.begin() + index, name);
        return true;
    }
    return false;
}

std::optional<std::string> QXIconsStorage::addImage(const platform::Image& image, const std::string& preferredName,
                                                    const std::string& group, long index) {
    if (preferredName.empty() || image.size().width <= 0 || image.size().height <= 0 || !customGroupForName(group))
        return std::nullopt;
    auto name = makeUniqueIconName(preferredName);
    insertIconToIndex(name, index, group);
    m_customStorage[name] = {name, name, true, image, Mode::New};
    m_customNames.push_back(name);
    applyChangesToMainStorage();
    return name;
}

std::string QXIconsStorage::makeUniqueGroupName(const std::string& name) {
    auto candidate = name;
    for (long number = 1; isPresentGroupName(candidate); ++number)
        candidate = name + std::to_string(number);
    return candidate;
}

std::string QXIconsStorage::makeUniqueIconName(const std::string& name) const {
    // A name removed but not yet flushed still owns its record.
    auto taken = [this](const std::string& candidate) {
        return isPresentIconName(candidate) || m_customStorage.contains(candidate);
    };
    auto candidate = name;
    for (long number = 1; taken(candidate); ++number)
        candidate = name + std::to_string(number);
    return candidate;
}

// --- Writing ---

bool QXIconsStorage::flushCustomStorage(platform::Error* error) {
    if (!m_customLoaded)
        return true;
    auto folder = customStoragePath();
    platform::Error local;
    if (!platform::FileManager::defaultManager().createDirectory(folder, true, &local)) {
        platform::log("Custom storage has not created. <" + local.localizedDescription() + ">");
        platform::setError(error, local);
        return false;
    }
    // New images first and the list next, so that a failure leaves the stored library whole; removed files
    // go only once the list no longer names them.
    for (auto& [name, icon] : m_customStorage) {
        if (icon.mode != Mode::New || !icon.image)
            continue;
        auto base = fs::path(icon.file).stem().string();
        if (!isPlainFileName(base))
            base = "icon";
        auto file = base + ".ico";
        for (long number = 1; fs::exists(fs::path(folder) / file); ++number)
            file = base + std::to_string(number) + ".ico";
        auto data = ICORepresentation(*icon.image);
        if (data.empty() || !data.writeToFile((fs::path(folder) / file).string(), true, &local)) {
            platform::log("icon " + name + " has not been written");
            platform::setError(error, local.domain.empty()
                                          ? errorWithFailureReason("The icon " + name + " could not be written.")
                                          : local);
            return false;
        }
        icon.file = file;
        icon.mode = Mode::Stored;
        icon.image.reset();
    }
    platform::PropertyValue::Array groups;
    for (auto& group : m_customGroups)
        groups.push_back(platform::PropertyValue::Dictionary{{GroupNameKey, group.name},
                                                             {IconsNameKey, stringArray(group.icons)},
                                                             {ExclusiveKey, group.exclusive},
                                                             {CustomGroupKey, true}});
    platform::PropertyValue::Dictionary info;
    for (auto& [name, icon] : m_customStorage)
        if (icon.mode != Mode::Removed)
            info[name] = platform::PropertyValue::Dictionary{
                {FileNameKey, icon.file}, {ToolTipKey, icon.toolTip}, {CustomKey, true}};
    platform::PropertyValue list(platform::PropertyValue::Dictionary{
        {GroupsListKey, groups}, {NameIDsKey, stringArray(m_customNames)}, {IconsInfoKey, info}});
    if (!list.writeXMLPropertyListFile((fs::path(folder) / ListFile).string(), &local)) {
        platform::log("custom storage has not saved");
        platform::setError(error, local);
        return false;
    }
    for (auto record = m_customStorage.begin(); record != m_customStorage.end();) {
        auto& [name, icon] = *record;
        if (icon.mode != Mode::Removed) {
            ++record;
            continue;
        }
        if (isPlainFileName(icon.file)) {
            auto path = (fs::path(folder) / icon.file).string();
            std::error_code ignored;
            if (!fs::remove(path, ignored))
                platform::log("icon " + path + " is absent");
        }
        removeFromRecent(name);
        record = m_customStorage.erase(record);
    }
    applyChangesToMainStorage();
    platform::NotificationCenter::defaultCenter().post(QXIconsCustomStorageDidChangeNotification, this);
    return true;
}
