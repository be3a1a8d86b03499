/*
 * Checks whether the folders of some files can be read and, when one cannot, runs a modal window
 * listing them. The entry points fill m_folders, a map from folder to files; updateAccess derives
 * m_blocked from it, and showIfNeeded runs the window only when that set is not empty. The
 * outline's items are addresses of the strings inside m_folders, keys for folders and vector
 * elements for files, so the map must not be regrouped while the outline still uses them. The
 * buttons act through their tags: a negative one checks again, the others end the modal run.
 */
#include "shell/QXFileAccessController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TextField.h"

#include <filesystem>
#include <unistd.h>

using platform::Rect;

namespace {

constexpr double Width = 560, Height = 340;

// Each value replaces the first "%@" still left, so the order of the values matters: "Press %@ in
// %@" with "A" and "B" becomes "Press A in B". Values beyond the last placeholder are dropped.
std::string replacingPlaceholders(std::string text, const std::vector<std::string>& values) {
    for (const auto& value : values)
        if (auto at = text.find("%@"); at != std::string::npos)
            text.replace(at, 2, value);
    return text;
}

std::string defaultDescription() {
    return replacingPlaceholders(platform::localizedString("GrantAccessDescription"),
                                 {platform::localizedString("Check Again"), "Plexmora"});
}

} // namespace

QXFileAccessController::QXFileAccessController() = default;

QXFileAccessController::~QXFileAccessController() {
    // The outline was given plain pointers to this controller and is shared with its scroll view,
    // so it may live longer; both pointers are cleared before the controller goes.
    if (m_outline) {
        m_outline->setOutlineDataSource(nullptr);
        m_outline->setOutlineDelegate(nullptr);
    }
}

std::string QXFileAccessController::description() const {
    return m_description.empty() ? defaultDescription() : m_description;
}

// Before the window exists the text is only stored, and makeWindow picks it up through
// description(). An empty string brings the default text back.
void QXFileAccessController::setDescription(const std::string& description) {
    m_description = description;
    if (m_descriptionText)
        m_descriptionText->setStringValue(this->description());
}

void QXFileAccessController::setResources(const std::vector<std::string>& files) {
    // The same list again keeps the grouping, and with it the string addresses that serve as
    // outline items.
    if (files == m_resources && !m_folders.empty())
        return;
    m_resources = files;
    m_folders.clear();
    for (const auto& file : files)
        m_folders[std::filesystem::path(file).parent_path().string()].push_back(file);
    // A folder whose path begins with another's is listed under the other (a plain prefix test on the text).
    std::vector<std::string> work;
    // The folder names are copied because the loops below erase entries from m_folders, which must
    // not happen while iterating over it.
    for (const auto& [folder, contents] : m_folders)
        work.push_back(folder);
    for (const auto& outer : work) {
        if (!m_folders.count(outer))
            continue;
        std::vector<std::string> others;
        for (const auto& [folder, contents] : m_folders)
            if (folder != outer)
                others.push_back(folder);
        // With "/home/u" and "/home/u/maps", the files of the second are appended to the first and
        // the second's entry is erased. The counts are checked again for each pair, since an
        // earlier merge may have removed either folder and operator[] would create it anew, empty.
        for (const auto& other : others) {
            if (!m_folders.count(outer) || !m_folders.count(other))
                continue;
            if (other.starts_with(outer)) {
                auto& into = m_folders[outer];
                into.insert(into.end(), m_folders[other].begin(), m_folders[other].end());
                m_folders.erase(other);
            } else if (outer.starts_with(other)) {
                auto& into = m_folders[other];
                into.insert(into.end(), m_folders[outer].begin(), m_folders[outer].end());
                m_folders.erase(outer);
            }
        }
    }
}

// Rebuilds the blocked set from the disk without touching m_folders. Listing a folder needs read
// permission and reaching its files needs search permission, so both are asked for. A folder that
// does not exist, or whose existence cannot be determined, does not count as blocked.
void QXFileAccessController::updateAccess() {
    m_blocked.clear();
    for (const auto& [folder, contents] : m_folders) {
        std::error_code error;
        if (std::filesystem::exists(folder, error) && ::access(folder.c_str(), R_OK | X_OK) != 0)
            m_blocked.insert(folder);
    }
}

int64_t QXFileAccessController::showModalPaneIfNeedForFolders(const std::set<std::string>& folders) {
    m_resources.clear();
    m_folders.clear();
    // Indexing alone creates the entry, with an empty file list. Nested folders are not merged on
    // this path, so each gets its own row.
    for (const auto& folder : folders)
        m_folders[folder];
    return showIfNeeded();
}

int64_t QXFileAccessController::showModalPaneIfNeedForResources(const std::vector<std::string>& files) {
    setResources(files);
    return showIfNeeded();
}

// Returns 1 at once when nothing is blocked, without building the window. Otherwise the result is
// 1 for Continue, even if folders are still unreadable, and 0 for any other end of the modal run.
int64_t QXFileAccessController::showIfNeeded() {
    updateAccess();
    if (m_blocked.empty())
        return 1;
    auto shown = window();
    shown->center();
    outline().reloadData();
    // The item must be the address of the map's own key, the same pointer child() hands out; a
    // copy of the string would not be recognised as a folder.
    for (const auto& [folder, contents] : m_folders)
        outline().expandItem(const_cast<std::string*>(&folder));
    shown->makeKeyAndOrderFront();
    const int64_t code = platform::Application::shared().runModalForWindow(*shown);
    shown->orderOut();
    return code == 1 ? 1 : 0;
}

void QXFileAccessController::action(int64_t tag) {
    platform::Application::shared().stopModalWithCode(tag);
}

platform::OutlineView& QXFileAccessController::outline() {
    // m_outline is created in makeWindow, so the window is asked for before it is dereferenced.
    window();
    return *m_outline;
}

platform::Button& QXFileAccessController::checkButton() {
    window();
    return *m_checkButton;
}

// Builds the window from the bottom up in a 560 by 340 area: buttons from y 16 to 44, the list
// from 64 to 274, the description from 276 to 324. The two columns take 380 and 140 of the list's
// 528 points.
std::shared_ptr<platform::Window> QXFileAccessController::makeWindow() {
    using platform::View;
    auto panel = std::make_shared<platform::Panel>(Rect(0, 0, Width, Height), platform::Window::Titled);
    panel->setTitle(platform::localizedString("Folder Access"));
    auto content = panel->contentView();
    m_descriptionText = platform::TextField::labelWithString(description());
    m_descriptionText->setFrame(Rect(16, Height - 64, Width - 32, 48));
    content->addSubview(m_descriptionText);

    m_outline = std::make_shared<platform::OutlineView>(Rect(0, 0, Width - 32, Height - 130));
    auto path = std::make_shared<platform::TableColumn>("qxpath", Width - 180);
    path->setTitle(platform::localizedString("Folder"));
    path->setEditable(false);
    auto readable = std::make_shared<platform::TableColumn>("qxchoose", 140);
    readable->setTitle(platform::localizedString("Access"));
    readable->setEditable(false);
    m_outline->addTableColumn(path);
    m_outline->addTableColumn(readable);
    m_outline->setOutlineTableColumn(path.get());
    m_outline->setOutlineDataSource(this);
    m_outline->setOutlineDelegate(this);
    auto scroll = std::make_shared<platform::ScrollView>(Rect(16, 64, Width - 32, Height - 130));
    scroll->setDocumentView(m_outline);
    content->addSubview(scroll);

    // The buttons' target is a shared pointer to this controller, so the controller must already
    // be owned by one when the window is built.
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    auto addButton = [&](const char* title, int64_t tag, double x) {
        auto button = platform::Button::buttonWithTitle(platform::localizedString(title), "accessAction:");
        button->setTag(tag);
        button->setTarget(self);
        button->setFrame(Rect(x, 16, 110, 28));
        content->addSubview(button);
        return button;
    };
    m_checkButton = addButton("Check Again", -1, 16);
    // Cancel spans x 318 to 428 and Continue 434 to 544, which leaves the same margin of 16 at the
    // right as at the left.
    addButton("Cancel", 0, Width - 242);
    auto proceed = addButton("Continue", 1, Width - 126);
    proceed->setKeyEquivalent("\r");
    setActionHandler("accessAction:", [this](platform::UserInterfaceItem* sender) {
        // Check Again has tag -1 and keeps the window open. Tags 0 and 1 become the modal result,
        // and a missing sender counts as Cancel.
        if (!sender || sender->tag() >= 0) {
            action(sender ? sender->tag() : 0);
            return;
        }
        // Only m_blocked changes here, so the items the outline already holds stay valid across
        // the reload.
        updateAccess();
        m_outline->reloadData();
    });
    return panel;
}

// Tells folders from files by address, not by text. A file's item, or null, matches no key and
// gives null, which the other outline methods take as "not a folder".
const std::string* QXFileAccessController::folderOfItem(platform::OutlineItem item) const {
    for (const auto& [folder, contents] : m_folders)
        if (item == &folder)
            return &folder;
    return nullptr;
}

// A null item stands for the root, whose children are the folders; files have no children.
int64_t QXFileAccessController::numberOfChildrenOfItem(platform::OutlineView&, platform::OutlineItem item) {
    if (!item)
        return int64_t(m_folders.size());
    const std::string* folder = folderOfItem(item);
    return folder ? int64_t(m_folders.at(*folder).size()) : 0;
}

platform::OutlineItem QXFileAccessController::child(platform::OutlineView&, int64_t index, platform::OutlineItem item) {
    if (index < 0)
        return nullptr;
    if (!item) {
        auto it = m_folders.begin();
        // The index is capped at the size, since advancing past the end is undefined: with 2
        // folders, index 5 stops at end() and gives null.
        std::advance(it, std::min<int64_t>(index, int64_t(m_folders.size())));
        return it == m_folders.end() ? nullptr : const_cast<std::string*>(&it->first);
    }
    const std::string* folder = folderOfItem(item);
    if (!folder)
        throw platform::InternalInconsistencyException("Invalid parameter not satisfying: the item is a folder");
    auto& contents = m_folders.at(*folder);
    return size_t(index) < contents.size() ? &contents[size_t(index)] : nullptr;
}

bool QXFileAccessController::isItemExpandable(platform::OutlineView&, platform::OutlineItem item) {
    const std::string* folder = folderOfItem(item);
    // A folder given without files, as showModalPaneIfNeedForFolders does, has nothing to expand.
    return folder && !m_folders.at(*folder).empty();
}

platform::PropertyValue QXFileAccessController::objectValueForTableColumnByItem(platform::OutlineView&,
                                                                                platform::TableColumn& column,
                                                                                platform::OutlineItem item) {
    if (!item)
        return {};
    const std::string* folder = folderOfItem(item);
    // An item that is no folder is an element of a file list, hence the cast. Folders show their
    // full path and files only their name: "/home/u/maps/a.txt" appears as "a.txt".
    if (column.identifier() == "qxpath")
        return platform::PropertyValue(folder ? *folder
                                              : std::filesystem::path(*static_cast<std::string*>(item)).filename().string());
    // Access is tested per folder, so file rows leave the second column empty.
    if (!folder)
        return {};
    return platform::PropertyValue(platform::localizedString(m_blocked.count(*folder) ? "Not readable" : "Accessible"));
}

bool QXFileAccessController::shouldSelectItem(platform::OutlineView&, platform::OutlineItem item) {
    return folderOfItem(item) != nullptr;
}
