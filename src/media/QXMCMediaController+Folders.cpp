// Folders of the file system connected to the media library, and the monitors that keep them current.
#include "media/QXMCFolder.h"
#include "media/QXMCMediaController.h"
#include "media/QXMCOutlineView.h"
#include "media/QXMCSystemFolder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DirectoryMonitor.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"

#include <algorithm>
#include <cctype>
#include <set>

using platform::UserDefaults;

namespace {

// These keys hand the panel's choices over to the methods that connect or modify a folder:
// takeFilterChoices stores them, and readFilter reads them back.
constexpr const char* UseCustomFilterKey = "QXMCUserConnectFolderUseCustomFilter";
constexpr const char* FilterKey = "QXMCUserConnectFolderFilter";
constexpr const char* FilterExtensionsKey = "QXMCUserConnectFolderFilterExtensions";
constexpr const char* RecursiveKey = "QXMCUserConnectFolderRecursive";
// The index in this table is the tag used throughout, and FilterTitles must keep the same order:
// tag 1 is SOUND and shows as "Sounds". Tag 5, OTHER, is the custom filter, whose file types come
// from the extensions text instead of from the kind.
const char* const MediaKinds[] = {"IMAGE", "SOUND", "VIDEO", "FLASH", "TEXT", "OTHER"};
const char* const FilterTitles[] = {"Images", "Sounds", "Videos", "Animations", "Texts", "Extensions"};
constexpr const char* FilterChoice = "filter";
constexpr const char* ExtensionsChoice = "extensions";
constexpr const char* RecursiveChoice = "recursive";

} // namespace

// A missing or unknown kind gives 0, the tag of IMAGE, so the caller can't tell it from a real
// IMAGE. "VIDEO" matches on the third pass and gives 2.
int64_t QXMCMediaController::tagForMediaType(const std::optional<std::string>& type) {
    for (int64_t tag = 0; tag < 6; ++tag)
        if (type && *type == MediaKinds[tag])
            return tag;
    return 0;
}

std::string QXMCMediaController::mediaTypeForTag(int64_t tag) {
    return tag >= 0 && tag < 6 ? MediaKinds[tag] : "OTHER";
}

bool QXMCMediaController::connectFolderUseCustomFilter() const {
    return UserDefaults::standardUserDefaults().boolForKey(UseCustomFilterKey);
}

void QXMCMediaController::setConnectFolderUseCustomFilter(bool on) {
    UserDefaults::standardUserDefaults().setBoolForKey(on, UseCustomFilterKey);
}

int64_t QXMCMediaController::connectFolderFilter() const {
    return UserDefaults::standardUserDefaults().integerForKey(FilterKey);
}

void QXMCMediaController::setConnectFolderFilter(int64_t tag) {
    UserDefaults::standardUserDefaults().setIntegerForKey(tag, FilterKey);
}

std::string QXMCMediaController::connectFolderFilterExtensions() const {
    return UserDefaults::standardUserDefaults().stringForKey(FilterExtensionsKey);
}

void QXMCMediaController::setConnectFolderFilterExtensions(const std::string& extensions) {
    UserDefaults::standardUserDefaults().setObjectForKey(extensions, FilterExtensionsKey);
}

bool QXMCMediaController::connectFolderRecursive() const {
    return UserDefaults::standardUserDefaults().boolForKey(RecursiveKey);
}

void QXMCMediaController::setConnectFolderRecursive(bool on) {
    UserDefaults::standardUserDefaults().setBoolForKey(on, RecursiveKey);
}

// The media kind and the file types the accessory settings give; nothing when they give no file types.
std::optional<std::pair<std::string, std::vector<std::string>>> QXMCMediaController::readFilter() {
    int64_t tag;
    std::vector<std::string> types;
    if (connectFolderUseCustomFilter()) {
        tag = 5;
        types = QXMCStorage::fileTypesForExtensions(connectFolderFilterExtensions());
    } else {
        tag = connectFolderFilter();
        types = QXMCStorage::fileTypesForMediaType(mediaTypeForTag(tag)).value_or(std::vector<std::string>());
    }
    // No file types means no usable filter; connectToFolder and modifyFolder then stop before they
    // create or change a folder.
    if (types.empty())
        return std::nullopt;
    return std::pair{mediaTypeForTag(tag), types};
}

// The folder panel's settings, from the stored ones: the kind of filter, the extensions of the custom filter (the
// stored ones first, then each known extension) and the sub-folders.
void QXMCMediaController::addFilterChoices(platform::OpenPanel& panel) const {
    platform::SavePanel::Choice filter{FilterChoice, platform::localizedString("Filter:"), {}, {}};
    for (int64_t tag = 0; tag < 6; ++tag)
        filter.options.emplace_back(std::to_string(tag), platform::localizedString(FilterTitles[tag]));
    // The custom filter shows as option 5. Otherwise the stored kind is held to 0 to 4, so a stray
    // 7 selects option 4 and not the custom one.
    filter.selected = std::to_string(connectFolderUseCustomFilter() ? 5 : std::clamp<int64_t>(connectFolderFilter(), 0, 4));
    platform::SavePanel::Choice extensions{ExtensionsChoice, platform::localizedString("Extensions:"), {}, {}};
    // Leaves out empty texts and ones already offered, so a stored "*.png" isn't listed a second
    // time when the known types reach it.
    auto offer = [&extensions](const std::string& text) {
        if (!text.empty() && std::none_of(extensions.options.begin(), extensions.options.end(),
                                          [&](const auto& option) { return option.first == text; }))
            extensions.options.emplace_back(text, text);
    };
    // Offered first because the front option is the one preselected below. Trimming comes before
    // the comparison, so blanks around the stored text don't make a second entry.
    const std::string stored = platform::trimmedWhitespaceAndNewlines(connectFolderFilterExtensions());
    offer(stored);
    for (int64_t tag = 0; tag < 5; ++tag)
        for (const auto& type : QXMCStorage::fileTypesForMediaType(MediaKinds[tag]).value_or(std::vector<std::string>()))
            offer("*." + type);
    extensions.selected = extensions.options.empty() ? std::string() : extensions.options.front().first;
    extensions.editable = true;
    panel.addChoice(std::move(filter));
    panel.addChoice(std::move(extensions));
    panel.addChoice({RecursiveChoice, platform::localizedString("Include sub-folders"), {}, connectFolderRecursive() ? "true" : "false"});
}

// The settings chosen in the panel become the stored ones.
void QXMCMediaController::takeFilterChoices(const platform::OpenPanel& panel) {
    const std::string filter = panel.selectedChoice(FilterChoice);
    // The options are named by their tag as text, so "3" is tag 3. An answer that is empty or
    // doesn't start with a digit falls back to the stored kind, which also keeps std::stoll from
    // throwing on text without a number.
    const int64_t tag = filter.empty() || !std::isdigit(static_cast<unsigned char>(filter.front()))
                            ? connectFolderFilter()
                            : std::stoll(filter);
    // Only the setting that belongs to the chosen kind is written: a custom filter leaves the
    // stored kind as it was, and the other kinds leave the stored extensions for the next panel.
    setConnectFolderUseCustomFilter(tag == 5);
    if (tag == 5)
        setConnectFolderFilterExtensions(panel.selectedChoice(ExtensionsChoice));
    else
        setConnectFolderFilter(tag);
    setConnectFolderRecursive(panel.selectedChoice(RecursiveChoice) == "true");
}

// Runs the panel modally and gives the chosen path, or nothing on cancel or an empty choice. The
// choices are stored only after OK, so a caller that wants them must call readFilter after this,
// not before.
std::optional<std::string> QXMCMediaController::chooseFolder(const std::optional<std::string>& start) {
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    if (start)
        panel->setDirectoryURL(*start);
    addFilterChoices(*panel);
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return std::nullopt;
    takeFilterChoices(*panel);
    const std::string chosen = panel->URLs().front();
    // Remembers the parent of the chosen folder: "/home/pics/cats" is stored as "/home/pics".
    UserDefaults::standardUserDefaults().setObjectForKey(chosen.substr(0, chosen.find_last_of('/')),
                                                         "QXLastResourceFolder");
    return chosen;
}

void QXMCMediaController::connectToFolder(const std::shared_ptr<QXMCItem>& parent) {
    auto path = chooseFolder(std::nullopt);
    auto* folder = dynamic_cast<QXMCFolder*>(parent.get());
    if (!path || !folder || !parent->isFolder())
        return;
    auto filter = readFilter();
    if (!filter)
        return;
    auto connected = m_storage.addLinkToFolder(*path);
    if (!connected)
        return;
    // The filter and the recursion are in place before reloadSubitems runs further down, and the
    // media kind is stored so that modifyFolder can later show the same choice.
    connected->setFilterTypes(filter->second);
    connected->setRecursiveLoading(connectFolderRecursive());
    folder->addSubitem(connected);
    connected->setAttributeValue("Icon", "mmcatalog_sysfolder");
    connected->setAttributeValue("IconAlt", "mmcatalog_sysfolder_open");
    connected->setAttributeValue("MediaFileType", filter->first);
    connected->reloadSubitems();
    // The outline must be reloaded first: selectCategory looks for the row of the new folder and
    // gives up when there is none.
    update();
    selectCategory(connected);
}

void QXMCMediaController::modifyFolder(const std::shared_ptr<QXMCItem>& item) {
    auto folder = std::dynamic_pointer_cast<QXMCSystemFolder>(item);
    if (!folder)
        return;
    // The panel builds its choices from the stored settings, so the folder's own filter and
    // recursion are copied into them before it opens.
    const int64_t tag = tagForMediaType(folder->stringAttribute("MediaFileType"));
    if (tag == 5) {
        setConnectFolderUseCustomFilter(true);
        setConnectFolderFilter(0);
        if (!folder->filterTypes().empty())
            setConnectFolderFilterExtensions(QXMCStorage::extensionsForFileTypes(folder->filterTypes()));
    } else {
        setConnectFolderUseCustomFilter(false);
        setConnectFolderFilter(tag);
    }
    setConnectFolderRecursive(folder->isRecursiveLoading());
    auto path = chooseFolder(folder->filePath());
    if (!path)
        return;
    auto filter = readFilter();
    if (!filter)
        return;
    const bool recursive = connectFolderRecursive();
    bool changed = recursive != folder->isRecursiveLoading() || *path != folder->filePath().value_or("") ||
                   filter->first != folder->stringAttribute("MediaFileType");
    // The types need comparing only for a custom filter, since two custom filters share the kind
    // OTHER. The order doesn't count: png, jpg against jpg, png is unchanged, while png, gif
    // against them is a change because gif isn't known.
    if (!changed && connectFolderUseCustomFilter() && folder->stringAttribute("MediaFileType") == "OTHER") {
        auto old = folder->filterTypes();
        std::set<std::string> known(old.begin(), old.end());
        changed = filter->second.size() != old.size() ||
                  std::any_of(filter->second.begin(), filter->second.end(),
                              [&](const std::string& type) { return !known.count(type); });
    }
    if (!changed)
        return;
    folder->setFilePath(*path);
    folder->setFilterTypes(filter->second);
    folder->setRecursiveLoading(recursive);
    // The entries read with the old path or filter go before the reload, which then starts from
    // the new path and types.
    folder->removeAllSubitems();
    folder->setAttributeValue("MediaFileType", filter->first);
    folder->reloadSubitems();
    update();
}

void QXMCMediaController::refreshFolder(const std::shared_ptr<QXMCItem>& item) {
    if (auto folder = std::dynamic_pointer_cast<QXMCSystemFolder>(item); folder && folder->isUserItem())
        folder->reloadSubitems();
    update();
}

void QXMCMediaController::disconnectFolder(const std::shared_ptr<QXMCItem>& item) {
    if (item && item->isFolder() && !item->isReadOnly())
        m_storage.removeItem(item);
    update();
}

// Called by a directory monitor with the id, not the folder, because the folder may have been
// removed in the meantime; the lookup then gives nothing. A folder not yet loaded is left unread.
void QXMCMediaController::connectedFolderChanged(const std::string& itemId) {
    auto folder = std::dynamic_pointer_cast<QXMCSystemFolder>(m_storage.itemForId(itemId));
    if (!folder || !folder->isLoaded())
        return;
    folder->reloadSubitems();
    update();
}

// One monitor per connected folder that has been read; changes on disk re-read that folder.
void QXMCMediaController::watchConnectedFolders() {
    // The list is built anew and replaces m_monitors at the end, so this controller lets go of the
    // monitors of folders that are gone or have a new path.
    std::vector<std::shared_ptr<platform::DirectoryMonitor>> monitors;
    for (const auto& item : m_storage.allItems()) {
        auto folder = std::dynamic_pointer_cast<QXMCSystemFolder>(item);
        auto path = folder ? folder->filePath() : std::nullopt;
        if (!folder || !path || !folder->isLoaded())
            continue;
        // A monitor for the same path is carried over. This matters because a change reported by a
        // monitor leads back here through connectedFolderChanged and update.
        auto existing = std::find_if(m_monitors.begin(), m_monitors.end(),
                                     [&](const auto& monitor) { return monitor->path() == *path; });
        if (existing != m_monitors.end()) {
            monitors.push_back(*existing);
            continue;
        }
        // The callback may come after the controller is destroyed, so it tests the flag before it
        // touches this. It captures the id so that it doesn't keep the folder alive.
        std::weak_ptr<bool> alive = m_alive;
        const std::string identifier = folder->uniqueId();
        if (auto monitor = platform::DirectoryMonitor::withPath(*path, [this, alive, identifier] {
                if (auto flag = alive.lock(); flag && *flag)
                    connectedFolderChanged(identifier);
            }))
            monitors.push_back(std::move(monitor));
    }
    m_monitors = std::move(monitors);
}
