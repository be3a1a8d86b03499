// Context menus, validation, the clipboard, favourites, categories and the drop rules of the media library.
#include "media/QXMCContextMenu.h"
#include "media/QXMCFolder.h"
#include "media/QXMCLink.h"
#include "media/QXMCMediaController.h"
#include "media/QXMCOutlineView.h"
#include "media/QXMCPictureGalleryView.h"
#include "media/QXMCSmartFolder.h"
#include "media/QXMCSystemFolder.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Window.h"

using platform::Pasteboard;
using platform::UserDefaults;

namespace {

std::string editingLocalized(const std::string& key) {
    return platform::Bundle::main().localizedString(key);
}

// True for a folder that is itself a system folder. A link to one answers isFolder() but not
// isSystemFolder(), so it does not pass.
bool isLinkedFolder(const std::shared_ptr<QXMCItem>& item) {
    return item && item->isFolder() && item->isSystemFolder();
}

} // namespace

// Builds a menu whose titles are localization keys; a null action marks a separator. The entries
// get no target or represented object here; menuForItem adds both to its copies.
std::shared_ptr<platform::Menu>
QXMCMediaController::menuTemplate(const std::vector<std::pair<const char*, const char*>>& entries) {
    auto menu = std::make_shared<platform::Menu>("");
    for (const auto& [title, action] : entries) {
        if (!action) {
            menu->addItem(platform::MenuItem::separatorItem());
            continue;
        }
        menu->addItemWithTitle(editingLocalized(title), action);
    }
    return menu;
}

// Makes the templates that menuForItem chooses from. Before this runs, the controller must be
// owned by a shared_ptr, as shared_from_this() needs it, and the outline must exist.
void QXMCMediaController::buildMenus() {
    m_cmRecent = menuTemplate({{"Copy", "copy:"},
                               {"Add to Favorites", "addToFavorites:"},
                               {"-", nullptr},
                               {"Remove from Recent", "removeFromRecent:"}});
    m_cmFavorites =
        menuTemplate({{"Copy", "copy:"}, {"-", nullptr}, {"Remove from Favorites", "removeFromFavorites:"}});
    m_cmPackages = menuTemplate({{"New Category", "createCategory:"},
                                 {"Add File...", "addElement:"},
                                 {"Connect Folder...", "connectToFolder:"},
                                 {"Paste", "paste:"}});
    m_cmPackageItem = menuTemplate({{"Copy", "copy:"}, {"Add to Favorites", "addToFavorites:"}});
    m_cmLinkFolder = menuTemplate({{"Refresh Folder", "refreshFolder:"},
                                   {"Change Folder...", "modifyFolder:"},
                                   {"-", nullptr},
                                   {"Disconnect Folder", "disconnectFolder:"}});
    m_cmUserCategory = menuTemplate({{"New Category", "createCategory:"},
                                     {"Rename Category", "renameCategory:"},
                                     {"Delete Category", "deleteCategory:"},
                                     {"-", nullptr},
                                     {"Add File...", "addElement:"},
                                     {"Connect Folder...", "connectToFolder:"},
                                     {"Paste", "paste:"}});
    m_cmUserItem = menuTemplate({{"Copy", "copy:"},
                                 {"Cut", "cut:"},
                                 {"Delete", "delete:"},
                                 {"-", nullptr},
                                 {"Add to Favorites", "addToFavorites:"}});
    auto outlineMenu = menuTemplate({{"Reset Media Library...", "resetCatalog:"}});
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    // This menu goes to the outline as it is, not copied through menuForItem, so its target is set
    // here.
    outlineMenu->itemAtIndex(0)->setTarget(self);
    m_mediaOutline->setOwnMenu(outlineMenu);
}

// The selected category, together with whether the item is a folder, decides the menu: user
// categories, the smart roles and the rest each have their own. Null means that there is no menu
// to show, as for folders in roles 1 to 3.
std::shared_ptr<platform::Menu> QXMCMediaController::menuForItem(const std::shared_ptr<QXMCItem>& item) {
    auto category = firstCategory();
    if (!item || !category)
        return nullptr;
    std::shared_ptr<platform::Menu> menu;
    const bool folder = item->isFolder();
    // User categories are settled before the roles are looked at. A linked folder is also a
    // folder, so it has to be tested before the plain case, or it would get the category menu.
    if (category->isUserItem())
        menu = isLinkedFolder(item) ? m_cmLinkFolder : folder ? m_cmUserCategory : m_cmUserItem;
    else if (isSmartRole(category, 1))
        menu = folder ? nullptr : m_cmRecent;
    else if (isSmartRole(category, 2))
        menu = folder ? nullptr : m_cmFavorites;
    else if (isSmartRole(category, 3))
        menu = folder ? nullptr : m_cmPackageItem;
    else
        menu = folder ? m_cmPackages : m_cmPackageItem;
    if (!menu)
        return nullptr;
    // The templates are shared, so the item is bound to a fresh copy. The entry carries the id,
    // not a pointer: representedItem() looks it up again when the entry is validated or chosen,
    // and the menu does not keep a removed item alive.
    auto copy = std::make_shared<platform::Menu>(menu->title());
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    for (const auto& entry : menu->itemArray()) {
        auto itemCopy = entry->copy();
        itemCopy->setRepresentedObject(item->uniqueId());
        if (!itemCopy->isSeparatorItem())
            itemCopy->setTarget(self);
        copy->addItem(itemCopy);
    }
    return copy;
}

std::shared_ptr<platform::Menu> QXMCMediaController::outlineViewContextMenuForItem(platform::OutlineItem item) {
    return menuForItem(sharedItem(item));
}

std::shared_ptr<QXMCItem> QXMCMediaController::representedItem(const platform::MenuItem* item) const {
    if (!item || !item->representedObject().isString())
        return nullptr;
    return m_storage.itemForId(item->representedObject().stringValue());
}

// Decides whether an entry is enabled, and for "searchType:" also sets its tick. The editing
// commands test the item whose id the entry carries and are disabled without one; "paste:" looks
// at the selected category and the pasteboard instead.
bool QXMCMediaController::validateMenuItem(platform::MenuItem& menuItem) {
    const std::string& action = menuItem.action();
    auto item = representedItem(&menuItem);
    if (action == "searchType:") {
        std::optional<std::string> stored;
        if (m_document) {
            auto& options = m_document->userInterfaceOptions();
            if (auto it = options.find("QXSearchMediaArea"); it != options.end() && it->second.isString())
                stored = it->second.stringValue();
        }
        // With a represented item the tick shows that the stored area is its name; an entry
        // without one is ticked while nothing is stored, which includes having no document.
        const bool on = item ? stored == item->name() : !stored;
        menuItem.setState(on ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
        return true;
    }
    if (action == "copy:")
        return item && !item->isFolder();
    if (action == "paste:") {
        auto category = firstCategory();
        if (!category || isSmartRole(category, 1))
            return false;
        auto& pasteboard = Pasteboard::generalPasteboard();
        // The item type takes precedence, as in paste(): once it is on the pasteboard, file names
        // beside it are not considered, even if the id leads to no usable item.
        if (pasteboard.availableTypeFromArray({QXMCItemPboardType})) {
            auto pasted = m_storage.itemForId(pasteboard.stringForType(QXMCItemPboardType).value_or(""));
            return pasted && !pasted->isFolder();
        }
        return pasteboard.availableTypeFromArray({platform::PasteboardTypeFileNames}).has_value();
    }
    if (action == "delete:" || action == "cut:")
        return item && !item->isFolder() && item->isUserItem() && !item->isReadOnly();
    if (action == "addElement:")
        return item && item->isFolder();
    // A read-only user item is accepted only if it has no parent, so categories and connected
    // folders can still be added at the top level.
    if (action == "createCategory:" || action == "connectToFolder:")
        return item && item->isUserItem() && (!item->isReadOnly() || !item->parentId());
    if (action == "deleteCategory:" || action == "renameCategory:")
        return item && !item->isReadOnly() && item->isUserItem();
    if (action == "refreshFolder:" || action == "disconnectFolder:" || action == "modifyFolder:")
        return item && item->isFolder() && !item->isReadOnly() && item->isUserItem() && isLinkedFolder(item);
    return action.empty() || respondsToAction(action);
}

// The clipboard.

bool QXMCMediaController::writeItemToPasteboard(const std::shared_ptr<QXMCItem>& item, Pasteboard& pasteboard) {
    if (!item)
        return false;
    auto self = std::dynamic_pointer_cast<platform::PasteboardOwner>(shared_from_this());
    // The picture is loaded before the types are declared, so TIFF is offered only when there is
    // data for it. The id written below lets paste() and the drops find the same item again.
    std::optional<platform::Image> picture = item->isImage() ? item->image() : std::nullopt;
    if (picture) {
        pasteboard.declareTypes({platform::PasteboardTypeTIFF, QXMCItemPboardType, QXMCItemNamePboardType}, self);
        pasteboard.setDataForType(picture->tiffRepresentation(), platform::PasteboardTypeTIFF);
    } else {
        pasteboard.declareTypes({QXMCItemPboardType, QXMCItemNamePboardType}, self);
    }
    pasteboard.setStringForType(item->uniqueId(), QXMCItemPboardType);
    pasteboard.setStringForType(item->name(), QXMCItemNamePboardType);
    return true;
}

void QXMCMediaController::copy(platform::MenuItem* menuItem) {
    std::shared_ptr<QXMCItem> item;
    // The selection wins over the menu's item, and of several selected items only the last is
    // copied; the pasteboard holds one item.
    auto items = selectedItems();
    if (!items.empty())
        item = items.back();
    else
        item = representedItem(menuItem);
    writeItemToPasteboard(item, Pasteboard::generalPasteboard());
}

void QXMCMediaController::cut(platform::MenuItem* menuItem) {
    copy(menuItem);
    deleteItems();
}

void QXMCMediaController::deleteItems() {
    for (const auto& item : selectedItems())
        m_storage.removeItem(item);
    update();
}

// Puts a new link to the item into the category; the item itself stays where it is. A category
// that is not a QXMCFolder object, such as a link to a folder, is ignored.
void QXMCMediaController::linkItemInto(const std::shared_ptr<QXMCItem>& item,
                                       const std::shared_ptr<QXMCItem>& category) {
    auto* folder = dynamic_cast<QXMCFolder*>(category.get());
    if (!folder)
        return;
    if (isSmartRole(category, 2)) {
        m_storage.addToFavorites(item);
        return;
    }
    auto link = m_storage.addLinkToItem(item);
    if (!link)
        return;
    folder->addSubitem(link);
    // addSubitem() returns nothing, so the parent id is compared to learn whether the link was
    // taken.
    if (link->parentId() != category->uniqueId())
        m_storage.removeItem(link); // the category already had a link to that item
}

// A null category fails the cast and is ignored, which acceptDrop relies on. Paths for which the
// storage returns no item are skipped, and the others are still added.
void QXMCMediaController::addFilesTo(const std::vector<std::string>& paths, const std::shared_ptr<QXMCItem>& category) {
    auto* folder = dynamic_cast<QXMCFolder*>(category.get());
    if (!folder)
        return;
    for (const auto& path : paths)
        if (auto item = m_storage.addLinkToFile(path))
            folder->addSubitem(item);
}

// Tests again what validateMenuItem tested, because the category or the pasteboard may have
// changed since then. A pasted item becomes a link in the category; an unusable item or pasteboard
// returns before update().
void QXMCMediaController::paste() {
    auto category = firstCategory();
    if (!category || isSmartRole(category, 1))
        return;
    auto& pasteboard = Pasteboard::generalPasteboard();
    if (pasteboard.availableTypeFromArray({QXMCItemPboardType})) {
        auto item = m_storage.itemForId(pasteboard.stringForType(QXMCItemPboardType).value_or(""));
        if (!item || item->isFolder())
            return;
        linkItemInto(item, category);
    } else if (pasteboard.availableTypeFromArray({platform::PasteboardTypeFileNames})) {
        addFilesTo(pasteboard.fileNames(), category);
    } else {
        return;
    }
    update();
}

// Favourites and recent items.

void QXMCMediaController::addToFavorites() {
    for (const auto& item : selectedItems())
        m_storage.addToFavorites(item);
}

void QXMCMediaController::removeFromFavorites() {
    for (const auto& item : selectedItems())
        m_storage.removeFromFavorites(item);
}

void QXMCMediaController::removeFromRecent() {
    for (const auto& item : selectedItems())
        m_storage.removeFromRecent(item);
}

void QXMCMediaController::toggleFavorite(bool on) {
    if (on)
        addToFavorites();
    else
        removeFromFavorites();
}

bool QXMCMediaController::isSelectedFavorite() {
    // Of several selected items the last one answers, the same one that copy() takes.
    auto items = selectedItems();
    return !items.empty() && m_storage.inFavorites(*items.back());
}

// Fetching a picture here counts as using it: the item is added to the recent ones, but only after
// its picture has loaded, so a failed load adds nothing.
std::optional<platform::Image> QXMCMediaController::imageForActiveItemIndex(size_t index) {
    auto item = activeItemAtIndex(index);
    if (!item || !item->isImage())
        return std::nullopt;
    auto picture = item->image();
    if (picture)
        m_storage.addToRecent(item);
    return picture;
}

// Categories.

std::shared_ptr<QXMCItem> QXMCMediaController::createCategory(const std::shared_ptr<QXMCItem>& category) {
    auto* parent = dynamic_cast<QXMCFolder*>(category.get());
    if (!parent || !category->isUserItem())
        return nullptr;
    auto group = m_storage.addGroup();
    // validateMenuItem asks for this flag before it enables renaming, deleting or subcategories.
    group->setUserItem(true);
    // The new category looks like its parent: icon keys the parent has are copied, and missing
    // ones are left unset.
    for (const char* key : {"Icon", "IconAlt"})
        if (auto value = category->attribute(key))
            group->setAttributeValue(key, *value);
    group->setAttributeValue("Name", editingLocalized("untitled"));
    parent->addSubitem(group);
    if (m_mediaOutline) {
        // The order matters: the reload makes the outline see the new group, the expansion gives
        // it a row, and only then can rowForItem find it. A negative row means that it is not on
        // show, and nothing is selected.
        m_mediaOutline->reloadData();
        m_mediaOutline->expandItem(category.get());
        if (int64_t row = m_mediaOutline->rowForItem(group.get()); row >= 0)
            m_mediaOutline->selectRowIndexes({row}, false);
    }
    return group;
}

void QXMCMediaController::deleteCategory() {
    for (const auto& category : activeCategories())
        m_storage.removeItem(category);
    update();
}

// Only opens the name for editing in the outline's first column; no name is changed here. A folder
// without a row, for example inside a collapsed parent, is left alone.
void QXMCMediaController::renameCategory(const std::shared_ptr<QXMCItem>& folder) {
    if (!folder || !folder->isFolder() || !m_mediaOutline)
        return;
    if (int64_t row = m_mediaOutline->rowForItem(folder.get()); row >= 0)
        m_mediaOutline->editColumnRow(0, row, nullptr, true);
}

void QXMCMediaController::addElement(const std::shared_ptr<QXMCItem>& category) {
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setMessage(editingLocalized("Select File"));
    auto& defaults = UserDefaults::standardUserDefaults();
    bool isDirectory = false;
    const std::string last = defaults.stringForKey("QXLastResourceFolder");
    // The remembered folder is used only if it still exists and is a directory, since it may have
    // been moved or deleted in the meantime.
    if (!last.empty() && platform::FileManager::defaultManager().fileExists(last, &isDirectory) && isDirectory)
        panel->setDirectoryURL(last);
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return;
    const std::string chosen = panel->URLs().back();
    // Keeps the part before the last slash: "/Pictures/cat.png" stores "/Pictures". A file
    // directly under the root stores an empty string, which the test above treats as no folder.
    defaults.setObjectForKey(chosen.substr(0, chosen.find_last_of('/')), "QXLastResourceFolder");
    auto* folder = dynamic_cast<QXMCFolder*>(category.get());
    if (!folder)
        return;
    if (auto item = m_storage.addLinkToFile(chosen)) {
        folder->addSubitem(item);
        update();
    }
}

// Drags out of the gallery: the picture's data is made when a receiver asks for it.

void QXMCMediaController::gridImageViewPasteboardProvideDataForType(QXGridImageView& grid, Pasteboard& pasteboard,
                                                                    const std::string& type) {
    if (type != platform::PasteboardTypeTIFF || grid.selectedIndexes().empty())
        return;
    // Only the first selected index supplies data. The request also puts the item among the recent
    // ones, through imageForActiveItemIndex.
    if (auto picture = imageForActiveItemIndex(*grid.selectedIndexes().begin()))
        pasteboard.setDataForType(picture->tiffRepresentation(), platform::PasteboardTypeTIFF);
}

// writeItemToPasteboard fills each type it declares at once, so nothing is left to provide later.
void QXMCMediaController::pasteboardProvideDataForType(Pasteboard&, const std::string&) {}

// Drops on the outline.

uint64_t QXMCMediaController::validateDrop(platform::OutlineView& outline, platform::DraggingInfo& info,
                                           platform::OutlineItem proposed, int64_t childIndex) {
    auto target = sharedItem(proposed);
    // Only drops on an item itself are taken, not between rows: a child index of -1 means on the
    // item. Roles 1 and 3 take no drops.
    if (!target || childIndex != -1 || isSmartRole(target, 1) || isSmartRole(target, 3))
        return platform::DragOperationNone;
    auto& pasteboard = info.draggingPasteboard();
    if (info.draggingSource() == m_mediaView.get()) {
        if (!pasteboard.availableTypeFromArray({QXMCItemPboardType}))
            return platform::DragOperationNone;
        auto item = m_storage.itemForId(pasteboard.stringForType(QXMCItemPboardType).value_or(""));
        if (!item || item->isFolder() || item->parentId() == target->uniqueId())
            return platform::DragOperationNone;
        // A dragged link is judged by what it stands for as well: its target must exist, be no
        // folder and not be filed in the drop target already.
        if (auto* link = dynamic_cast<QXMCLink*>(item.get())) {
            auto represented = link->representedItem();
            if (!represented || represented->isFolder() || represented->parentId() == target->uniqueId())
                return platform::DragOperationNone;
        }
        outline.setDropRowDropOperation(outline.rowForItem(proposed), platform::TableViewDropOperation::On);
        return isSmartRole(target, 2) ? platform::DragOperationGeneric : platform::DragOperationLink;
    }
    // From here on the drag comes from outside the gallery and must bring files, which neither
    // role 2 nor a user's linked folder accepts.
    if (isSmartRole(target, 2) || (isLinkedFolder(target) && target->isUserItem()))
        return platform::DragOperationNone;
    if (!pasteboard.availableTypeFromArray({platform::PasteboardTypeFileNames}))
        return platform::DragOperationNone;
    outline.setDropRowDropOperation(outline.rowForItem(proposed), platform::TableViewDropOperation::On);
    return platform::DragOperationLink;
}

// Chooses by the kind of pasteboard, not by the source of the drag. The child index is ignored
// because validateDrop admits only -1.
bool QXMCMediaController::acceptDrop(platform::OutlineView& outline, platform::DraggingInfo& info,
                                     platform::OutlineItem proposed, int64_t) {
    auto target = sharedItem(proposed);
    auto& pasteboard = info.draggingPasteboard();
    if (pasteboard.availableTypeFromArray({QXMCItemPboardType})) {
        if (&outline != m_mediaOutline.get())
            return false;
        auto item = m_storage.itemForId(pasteboard.stringForType(QXMCItemPboardType).value_or(""));
        if (item && target && target->isFolder())
            linkItemInto(item, target);
        update();
        return true;
    }
    // File drops need a source that permits linking, matching the operation validateDrop returned.
    // Item drops skip this test, as validateDrop may answer Generic for them.
    if (!(info.draggingSourceOperationMask() & platform::DragOperationLink) ||
        !pasteboard.availableTypeFromArray({platform::PasteboardTypeFileNames}))
        return false;
    addFilesTo(pasteboard.fileNames(), target);
    update();
    return true;
}

// Drops on the gallery (the grid itself refuses its own drags).

uint64_t QXMCMediaController::gridImageViewValidateDropProposedIndex(QXGridImageView&, platform::DraggingInfo& info,
                                                                     size_t) {
    // The drop goes to the first selected category whatever the proposed index, under the same
    // rules as files dropped on its outline row.
    auto category = firstCategory();
    if (!category || isSmartRole(category, 1) || isSmartRole(category, 3))
        return platform::DragOperationNone;
    if (isSmartRole(category, 2) || (isLinkedFolder(category) && category->isUserItem()))
        return platform::DragOperationNone;
    if (!info.draggingPasteboard().availableTypeFromArray({platform::PasteboardTypeFileNames}))
        return platform::DragOperationNone;
    if (int64_t row = m_mediaOutline->rowForItem(category.get()); row >= 0)
        m_mediaOutline->setDropRowDropOperation(row, platform::TableViewDropOperation::On);
    return platform::DragOperationLink;
}

bool QXMCMediaController::gridImageViewAcceptDropIndex(QXGridImageView&, platform::DraggingInfo& info, size_t) {
    auto category = firstCategory();
    auto& pasteboard = info.draggingPasteboard();
    // A pasteboard with an item id is refused even if it also has file names: catalog items are
    // filed by drops on the outline, not here.
    if (pasteboard.availableTypeFromArray({QXMCItemPboardType}) || !category)
        return false;
    if (!(info.draggingSourceOperationMask() & platform::DragOperationLink) ||
        !pasteboard.availableTypeFromArray({platform::PasteboardTypeFileNames}))
        return false;
    addFilesTo(pasteboard.fileNames(), category);
    update();
    return true;
}
